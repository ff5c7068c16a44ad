// The table of remembered choices: which IDs it takes, what marks it
// changed, and its capacity: past 65,536 IDs the one seen longest ago makes
// room, checked against a plain list kept in the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "config/player_memory.h"
#include "player_memory_support.h"

namespace {

using player_test::TableLines;

constexpr RememberedChoice kOnShow = {true, true};
constexpr RememberedChoice kOffHide = {false, false};

std::string SteamId(uint32_t n) {
    char id[32];
    snprintf(id, sizeof(id), "STEAM_0:%u:%u", n & 1u, n >> 1);
    return id;
}

std::vector<std::string> IdsOldestFirst() {
    std::vector<std::string> ids;
    EachRememberedChoice(
        [](void* context, const char* authId, const RememberedChoice&) {
            static_cast<std::vector<std::string>*>(context)->push_back(authId);
        },
        &ids);
    return ids;
}

class PlayerMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ReleasePlayerMemory(); }
    void TearDown() override { ReleasePlayerMemory(); }
};

struct IdCase {
    const char* id;
    bool rememberable;
};

TEST(RememberableAuthId, NamesOnePlayerOnly) {
    const std::string longest(63, 'x');
    const std::string tooLong(64, 'x');
    const IdCase cases[] = {
        {"STEAM_0:1:2345678", true},
        {"VALVE_0:1:2345678", true},
        {"STEAM_1:0:1", true},
        {"76561197960265728", true},
        {longest.c_str(), true},
        {"steam_id_lan", true},  // engines write the shared IDs in capitals only
        {nullptr, false},
        {"", false},
        {tooLong.c_str(), false},
        {"STEAM_ID_LAN", false},
        {"STEAM_ID_PENDING", false},
        {"VALVE_ID_LAN", false},
        {"VALVE_ID_PENDING", false},
        {"HLTV", false},
        {"BOT", false},
        {"#STEAM_0:1:2", false},    // the file's comment mark
        {"STEAM 0:1:2", false},     // a blank would split the file's line
        {"STEAM_0:1:2\t", false},
        {"STEAM_0:1:2\n", false},
        {"STEAM_0:1:\xC3\xA9", false},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "(null)");
        EXPECT_EQ(c.rememberable, IsRememberableAuthId(c.id));
    }
}

TEST_F(PlayerMemoryTest, RecallsWhatWasRememberedAndIgnoresSharedIds) {
    RememberedChoice choice = kOnShow;
    EXPECT_FALSE(RecallChoice("STEAM_0:1:1", &choice));
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", kOffHide));
    ASSERT_TRUE(RememberChoice("STEAM_ID_LAN", kOffHide));
    ASSERT_TRUE(RememberChoice("BOT", kOffHide));
    EXPECT_TRUE(RecallChoice("STEAM_0:1:1", &choice));
    EXPECT_EQ(kOffHide, choice);
    EXPECT_FALSE(RecallChoice("STEAM_ID_LAN", &choice));
    EXPECT_FALSE(RecallChoice("steam_0:1:1", &choice));  // IDs are exact
    EXPECT_EQ(1u, RememberedCount());
}

TEST_F(PlayerMemoryTest, IsChangedByNewIdsAndNewChoicesOnly) {
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", kOnShow));
    ASSERT_TRUE(RememberChoice("STEAM_0:1:2", kOnShow));
    EXPECT_TRUE(PlayerMemoryChanged());
    MarkPlayerMemorySaved();

    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", kOnShow));
    ASSERT_TRUE(RememberChoice("BOT", kOffHide));
    EXPECT_FALSE(PlayerMemoryChanged()) << "the same choice again, or a shared ID, is no change";
    // Seen again: the newest now, though nothing changed.
    EXPECT_EQ((std::vector<std::string>{"STEAM_0:1:2", "STEAM_0:1:1"}), IdsOldestFirst());

    ASSERT_TRUE(RememberChoice("STEAM_0:1:2", RememberedChoice{true, false}));
    EXPECT_TRUE(PlayerMemoryChanged());
    MarkPlayerMemorySaved();

    ForgetAllChoices();
    EXPECT_TRUE(PlayerMemoryChanged());
    EXPECT_EQ(0u, RememberedCount());
    EXPECT_TRUE(IdsOldestFirst().empty());
    MarkPlayerMemorySaved();
    ForgetAllChoices();
    EXPECT_FALSE(PlayerMemoryChanged()) << "forgetting nothing";
    RememberedChoice choice;
    EXPECT_FALSE(RecallChoice("STEAM_0:1:1", &choice));
}

TEST_F(PlayerMemoryTest, PastItsCapacityDropsTheIdSeenLongestAgo) {
    for (uint32_t n = 0; n < kPlayerMemoryCapacity; ++n)
        ASSERT_TRUE(RememberChoice(SteamId(n).c_str(), kOnShow));
    EXPECT_EQ(kPlayerMemoryCapacity, RememberedCount());
    // The first one comes back: the second is now the one seen longest ago.
    ASSERT_TRUE(RememberChoice(SteamId(0).c_str(), kOnShow));
    ASSERT_TRUE(RememberChoice(SteamId(kPlayerMemoryCapacity).c_str(), kOffHide));
    EXPECT_EQ(kPlayerMemoryCapacity, RememberedCount());
    EXPECT_TRUE(IsRemembered(SteamId(0).c_str()));
    EXPECT_FALSE(IsRemembered(SteamId(1).c_str()));
    EXPECT_TRUE(IsRemembered(SteamId(2).c_str()));
    RememberedChoice choice = kOnShow;
    EXPECT_TRUE(RecallChoice(SteamId(kPlayerMemoryCapacity).c_str(), &choice));
    EXPECT_EQ(kOffHide, choice);
}

// The plain rule: a list from the oldest to the newest, searched from end
// to end, the front dropped when it is too long; a read of a file marks
// what it names and, after it, drops what it did not name unless a choice
// made since the last save holds it.
class PlainMemory {
public:
    explicit PlainMemory(size_t capacity) : capacity_(capacity) {}

    void Remember(const std::string& id, RememberedChoice choice, bool fromFile) {
        Entry entry{id, choice, !fromFile, fromFile};
        auto found = where_.find(id);
        if (found != where_.end()) {
            entry = *found->second;
            if (!(fromFile && entry.unsaved) && entry.choice != choice) {
                entry.choice = choice;
                entry.unsaved = entry.unsaved || !fromFile;
            }
            entry.marked = entry.marked || fromFile;
            order_.erase(found->second);
        } else if (order_.size() == capacity_) {
            where_.erase(order_.front().id);
            order_.pop_front();
        }
        order_.push_back(entry);
        where_[id] = std::prev(order_.end());
    }
    void StartRead() {
        for (Entry& e : order_)
            e.marked = false;
    }
    void ForgetUnmarked() {
        for (auto it = order_.begin(); it != order_.end();) {
            if (!it->marked && !it->unsaved) {
                where_.erase(it->id);
                it = order_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void Saved() {
        for (Entry& e : order_)
            e.unsaved = false;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Entry& e : order_)
            lines.push_back(e.id + (e.choice.laserAllowed ? " on" : " off") + (e.choice.showLasers ? " show" : " hide"));
        return lines;
    }

private:
    struct Entry {
        std::string id;
        RememberedChoice choice;
        bool unsaved;
        bool marked;
    };
    size_t capacity_;
    std::list<Entry> order_;
    std::map<std::string, std::list<Entry>::iterator> where_;
};

TEST_F(PlayerMemoryTest, AgreesWithAPlainListOverRandomVisitsAndReads) {
    // Fewer IDs than the table holds at first, then more, so that drops,
    // returns, entries given up and taken again and chains that lose a
    // member in their middle all happen many times.
    PlainMemory plain(kPlayerMemoryCapacity);
    std::mt19937 random(19);
    for (const uint32_t population : {kPlayerMemoryCapacity / 8, kPlayerMemoryCapacity + kPlayerMemoryCapacity / 2}) {
        SCOPED_TRACE(population);
        std::uniform_int_distribution<uint32_t> pick(0, population - 1);
        for (int round = 0; round < 6; ++round) {
            // Players come and go ...
            for (int visit = 0; visit < 30000; ++visit) {
                const std::string id = SteamId(pick(random));
                const RememberedChoice choice = {(random() & 1u) != 0, (random() & 2u) != 0};
                ASSERT_TRUE(RememberChoice(id.c_str(), choice));
                plain.Remember(id, choice, false);
            }
            if (round % 3 == 1) {
                MarkPlayerMemorySaved();
                plain.Saved();
            }
            // ... and a file names some of them.
            StartMarking();
            plain.StartRead();
            for (int line = 0; line < 20000; ++line) {
                const std::string id = SteamId(pick(random));
                if (IsMarked(id.c_str()))
                    continue;  // a duplicate line
                const RememberedChoice choice = {(random() & 1u) != 0, (random() & 2u) != 0};
                ASSERT_TRUE(RememberMarked(id.c_str(), choice));
                plain.Remember(id, choice, true);
            }
            ForgetUnmarked();
            plain.ForgetUnmarked();
            ASSERT_EQ(plain.Lines(), TableLines()) << "round " << round;
            ASSERT_EQ(plain.Lines().size(), RememberedCount());
        }
    }
    // Every listed ID is found through its chain.
    for (const std::string& line : plain.Lines())
        ASSERT_TRUE(IsRemembered(line.substr(0, line.find(' ')).c_str())) << line;
}

}  // namespace
