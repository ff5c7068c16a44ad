/*
 * Checks how the mod handlers decide who is a teammate and who may show a laser, together with
 * IsUsableSlot, PlayerModel, SideOf and TeamsAllied. Player(k, team, model) rewrites the entity
 * behind slot k and returns that slot, which is then passed to a handler built on the stack.
 * Counter-Strike and capture the flag derive sides from the model name, while the other team mods
 * compare team numbers. Team Fortress also reads the global g_TeamAllies, which the fixture zeroes
 * before each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mod_test_support.h"

namespace {

using mod_test::ModFixture;

class SlotChecks : public ModFixture {};

TEST_F(SlotChecks, UsableSlotNeedsAnActiveSlotWithAnEntityThatIsNotTheWorld) {
    EXPECT_TRUE(IsUsableSlot(Player(1)));
    EXPECT_FALSE(IsUsableSlot(nullptr));
    EXPECT_FALSE(IsUsableSlot(WorldSlot()));

    // Each of the next two slots breaks one condition only: this one keeps its entity, the other
    // stays active.
    PlayerSlot* inactive = Player(2);
    inactive->active = false;
    EXPECT_FALSE(IsUsableSlot(inactive));

    PlayerSlot* empty = Player(3);
    empty->edict = nullptr;
    EXPECT_FALSE(IsUsableSlot(empty));
}

TEST_F(SlotChecks, PlayerModelIsEmptyWhenMissingOrUnusable) {
    EXPECT_STREQ("gign", PlayerModel(Player(1, 1, "gign")));

    Player(2, 1, "leet");
    engine.info[Entity(2)].hasModel = false;  // the engine answers null
    EXPECT_STREQ("", PlayerModel(Player(2)));

    Player(3, 1, "leet");
    engine.info[Entity(3)].hasBuffer = false;
    EXPECT_STREQ("", PlayerModel(Player(3)));

    // The entity does have the model "leet", so the empty answer comes from the slot check alone.
    PlayerSlot* inactive = Player(4, 1, "leet");
    inactive->active = false;
    EXPECT_STREQ("", PlayerModel(inactive));
    EXPECT_STREQ("", PlayerModel(nullptr));
}

struct SideCase {
    const char* model;
    int side;
};

// Side 0 means unknown and is the answer below two letters. In the rows a leading t, l or a gives
// side 2, while g needs its second letter: "gu" is 2, "gi" and "gs" are 1. Case counts, so
// "Arctic" misses the a and falls to side 1, as other names such as "vip" do.
TEST(CounterStrikeSides, FromTheModelsFirstLetters) {
    const SideCase cases[] = {
        {nullptr, 0},  {"", 0},         {"g", 0},      {"a", 0},       // too short to tell
        {"terror", 2}, {"leet", 2},     {"arctic", 2}, {"guerilla", 2},
        {"urban", 1},  {"gsg9", 1},     {"sas", 1},    {"gign", 1},
        {"gu", 2},     {"gi", 1},       {"ar", 2},     {"ur", 1},
        {"Arctic", 1}, {"Guerilla", 1}, {"vip", 1},    {"ab", 2},
    };
    // The failure message replaces a null model with a text, since streaming a null char pointer
    // is undefined.
    for (const SideCase& c : cases)
        EXPECT_EQ(c.side, CMOD_CounterStrike::SideOf(c.model)) << (c.model ? c.model : "(null)");
}

// One letter is enough here: c and o give side 1, any other letter in the rows side 2. Case counts
// again, so "Otis" is side 2.
TEST(CaptureTheFlagSides, FromTheModelsFirstLetter) {
    const SideCase cases[] = {
        {nullptr, 0}, {"", 0}, {"c", 1}, {"cl_suit", 1}, {"otis", 1}, {"barney", 2}, {"gina", 2}, {"Otis", 2},
    };
    for (const SideCase& c : cases)
        EXPECT_EQ(c.side, CMOD_OP4CTF::SideOf(c.model)) << (c.model ? c.model : "(null)");
}

struct PairCase {
    const char* first;
    const char* second;
    bool teammates;
};

class SideHandlers : public ModFixture {
protected:
    // Both players get team 0, so only the models can decide. They need two different slots,
    // because a second Player call on the same slot would overwrite the first model.
    void ExpectPairs(CBaseMODHandler& handler, const PairCase* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const PairCase& c = cases[i];
            EXPECT_EQ(c.teammates, handler.IsTeammate(Player(1, 0, c.first), Player(2, 0, c.second)))
                << c.first << " / " << c.second;
        }
    }
};

// An unknown side matches every side: "x" is too short to tell, so it is a teammate of "terror".
// "Arctic" and "arctic" differ, being sides 1 and 2.
TEST_F(SideHandlers, CounterStrikeTeammates) {
    const PairCase cases[] = {
        {"guerilla", "arctic", true}, {"gign", "urban", true},    {"guerilla", "gign", false},
        {"terror", "sas", false},     {"x", "terror", true},      {"", "gign", true},
        {"gign", "", true},           {"Arctic", "arctic", false}, {"Arctic", "urban", true},
    };
    CMOD_CounterStrike handler;
    ExpectPairs(handler, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(SideHandlers, CaptureTheFlagTeammates) {
    const PairCase cases[] = {
        {"cl_suit", "otis", true}, {"cl_suit", "barney", false}, {"barney", "gina", true},
        {"", "barney", true},      {"otis", "", true},
    };
    CMOD_OP4CTF handler;
    ExpectPairs(handler, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(SideHandlers, UnusableSlotsAreNobodysTeammateEvenWithUnknownSides) {
    CMOD_CounterStrike cs;
    CMOD_OP4CTF ctf;
    PlayerSlot* known = Player(1, 0, "gign");
    // The empty model gives side 0, which would match anyone, so only the slot check can make the
    // answers below false.
    PlayerSlot* inactive = Player(2, 0, "");
    inactive->active = false;
    // The casts give the list elements one common type; without them the braced list has no type
    // to deduce.
    for (CBaseMODHandler* handler : {static_cast<CBaseMODHandler*>(&cs), static_cast<CBaseMODHandler*>(&ctf)}) {
        EXPECT_FALSE(handler->IsTeammate(known, inactive));
        EXPECT_FALSE(handler->IsTeammate(inactive, known));
        EXPECT_FALSE(handler->IsTeammate(known, nullptr));
        EXPECT_FALSE(handler->IsTeammate(WorldSlot(), known));
    }
}

// CMOD_NS is not in the list because its MayShowLaser does depend on the slot.
TEST_F(SideHandlers, AlwaysTrueAnswersDoNotLookAtTheSlots) {
    CMOD_CounterStrike cs;
    CMOD_OP4CTF ctf;
    CMOD_TFC tfc;
    CMOD_DOD dod;
    CMODDefault plain;
    EXPECT_TRUE(plain.IsTeammate(nullptr, nullptr));
    EXPECT_TRUE(plain.IsTeammate(WorldSlot(), nullptr));
    for (CBaseMODHandler* handler : {static_cast<CBaseMODHandler*>(&cs), static_cast<CBaseMODHandler*>(&ctf),
                                     static_cast<CBaseMODHandler*>(&tfc), static_cast<CBaseMODHandler*>(&dod),
                                     static_cast<CBaseMODHandler*>(&plain)}) {
        EXPECT_TRUE(handler->MayShowLaser(nullptr));
        EXPECT_TRUE(handler->MayShowLaser(WorldSlot()));
    }
}

struct TeamCase {
    int first;
    int second;
    bool teammates;
};

class TeamHandlers : public ModFixture {};

// Mask 4 has only bit 2 set, so team 1 accepts team 3 but not team 2. Equal teams match without
// any bit: 1 and 1 pass although bit 0 is clear.
TEST_F(TeamHandlers, TeamFortressAlliancesDependOnTheFirstPlayersTeam) {
    g_TeamAllies[0] = 4;  // team 1 counts team 3 as an ally
    g_TeamAllies[2] = 0;  // team 3 counts nobody
    const TeamCase cases[] = {
        {1, 3, true}, {3, 1, false}, {1, 1, true}, {3, 3, true}, {1, 2, false}, {2, 4, false},
    };
    CMOD_TFC handler;
    for (const TeamCase& c : cases)
        EXPECT_EQ(c.teammates, handler.IsTeammate(Player(1, c.first), Player(2, c.second)))
            << c.first << " -> " << c.second;
}

// With every bit set, only the range check can refuse a pair. It has to come before the shift:
// team 33 would ask for bit 32, which a 32-bit mask does not have, and INT_MIN - 1 would overflow.
TEST_F(TeamHandlers, TeamsOutsideOneToFourHaveNoAlliesButEqualTeamsStillMatch) {
    for (int32_t& mask : g_TeamAllies)
        mask = -1;  // every bit set: everybody in 1 to 4 allied with everybody
    const TeamCase cases[] = {
        {1, 4, true},       {4, 1, true},       {0, 1, false},       {1, 0, false},     {5, 1, false},
        {1, 5, false},      {-1, 2, false},     {2, -1, false},      {INT_MIN, 1, false}, {1, INT_MAX, false},
        {1, 33, false},     {0, 0, true},       {5, 5, true},        {-7, -7, true},
    };
    CMOD_TFC handler;
    for (const TeamCase& c : cases) {
        EXPECT_EQ(c.teammates, handler.IsTeammate(Player(1, c.first), Player(2, c.second)))
            << c.first << " -> " << c.second;
        // Equal teams are left out because IsTeammate accepts them without an alliance, as 0 and 0
        // show, so TeamsAllied may answer differently.
        if (c.first != c.second) {
            EXPECT_EQ(c.teammates, TeamsAllied(c.first, c.second)) << c.first << " -> " << c.second;
        }
    }
}

// The loop includes team 4 itself, so TeamsAllied goes by the mask alone and does not treat equal
// teams as allied.
TEST_F(TeamHandlers, HighestMaskBitIsReadWithoutSignTrouble) {
    g_TeamAllies[3] = INT32_MIN;  // only bit 31 set: no team 1 to 4 is an ally
    for (int team = 1; team <= 4; ++team)
        EXPECT_FALSE(TeamsAllied(4, team));
    // 8 is bit 3, the bit of team 4.
    g_TeamAllies[3] = 8;
    EXPECT_TRUE(TeamsAllied(4, 4));
}

TEST_F(TeamHandlers, DayOfDefeatAndNaturalSelectionMatchEqualTeamsOfUsableSlots) {
    CMOD_DOD dod;
    CMOD_NS ns;
    for (CBaseMODHandler* handler : {static_cast<CBaseMODHandler*>(&dod), static_cast<CBaseMODHandler*>(&ns)}) {
        g_TeamAllies[0] = -1;  // alliances are Team Fortress only
        EXPECT_TRUE(handler->IsTeammate(Player(1, 1), Player(2, 1)));
        EXPECT_FALSE(handler->IsTeammate(Player(1, 1), Player(2, 2)));
        // Team 0 is no special case here: two usable slots with team 0 are teammates.
        EXPECT_TRUE(handler->IsTeammate(Player(1, 0), Player(2, 0)));
        EXPECT_FALSE(handler->IsTeammate(Player(1, 1), nullptr));
        EXPECT_FALSE(handler->IsTeammate(WorldSlot(), Player(1, 0)));  // the world's team is 0 too
        PlayerSlot* inactive = Player(3, 1);
        inactive->active = false;
        EXPECT_FALSE(handler->IsTeammate(Player(1, 1), inactive));
    }
    // Team Fortress accepts equal teams too, so for the world and a player of team 0 the slot
    // check must come first.
    CMOD_TFC tfc;
    EXPECT_FALSE(tfc.IsTeammate(WorldSlot(), Player(1, 0)));
}

struct NsCase {
    int team;
    const char* model;
    bool may;
};

// A laser needs a usable slot, a team other than 0 and a model that is not "commander" in any
// case. The whole name is compared, so "commander2" may show one, and so may an empty model. Only
// 0 is the ready room: team -1 passes.
TEST_F(TeamHandlers, NaturalSelectionKeepsLasersFromTheReadyRoomAndTheCommander) {
    const NsCase cases[] = {
        {1, "soldier", true},     {2, "alien", true},    {0, "soldier", false}, {1, "commander", false},
        {1, "Commander", false},  {2, "COMMANDER", false}, {1, "commander2", true}, {1, "", true},
        {-1, "soldier", true},
    };
    CMOD_NS handler;
    for (const NsCase& c : cases)
        EXPECT_EQ(c.may, handler.MayShowLaser(Player(1, c.team, c.model))) << c.team << " " << c.model;

    EXPECT_FALSE(handler.MayShowLaser(nullptr));
    EXPECT_FALSE(handler.MayShowLaser(WorldSlot()));
    // Team and model would both pass, which leaves the inactive slot as the reason for the
    // refusal.
    PlayerSlot* inactive = Player(2, 1, "soldier");
    inactive->active = false;
    EXPECT_FALSE(handler.MayShowLaser(inactive));
}

}  // namespace
