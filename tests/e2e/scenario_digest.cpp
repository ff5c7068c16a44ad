/*
 * Turns a server's recorded activity into text lines that can be compared between builds. A record
 * starts with a heading line and then drains what has been captured since the last one: hook calls
 * are counted and cleared, while logs and inboxes are read through cursors that remember how far
 * they got. Entities and packing work by difference, since the lines built for this frame are
 * compared with the map kept from the previous frame and then replace it. Construct the digest
 * before the activity to be recorded, call Frame after the server has run a frame, and call Finish
 * last.
 */
#include "scenario_digest.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace e2e {

namespace {

constexpr int kSpawnflagTemporary = 0x8000;  // the plug-in's own effect entities

// The bit pattern: exact, and printed the same by every C library.
std::string Hex(float value) {
    uint32_t bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules. 1.0f gives 3f800000, and 0.0f and -0.0f come out different (00000000 and
    // 80000000).
    std::memcpy(&bits, &value, sizeof(bits));
    char out[12];
    std::snprintf(out, sizeof(out), "%08x", static_cast<unsigned>(bits));
    return out;
}

std::string Hex(const Vector& v) { return Hex(v.x) + "," + Hex(v.y) + "," + Hex(v.z); }

std::string Int(long long value) { return std::to_string(value); }

const char* ResultName(META_RES r) {
    switch (r) {
    case MRES_UNSET: return "UNSET";
    case MRES_IGNORED: return "IGNORED";
    case MRES_HANDLED: return "HANDLED";
    case MRES_OVERRIDE: return "OVERRIDE";
    case MRES_SUPERCEDE: return "SUPERCEDE";
    }
    return "?";
}

// What the builds log differently on purpose: the Windows build names its
// INI paths with backslashes, the Linux build with slashes; and the banner
// carries the moment each was compiled.
std::string Portable(std::string text) {
    // Must run before the newline escaping below, or the backslash of the escape would itself
    // become a slash.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    const std::string kCompiled = "compiled: ";
    // A prefix test: searching backwards from position 0 can match at the start alone. The rest of
    // the banner is dropped, a trailing newline included.
    if (text.rfind(kCompiled, 0) == 0)
        text = kCompiled + "<build time>";
    // One captured text must stay one digest line, so a newline inside it is written as two
    // characters.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Either sign is enough, so an entity of another class counts too when it carries the flag.
bool IsLaserEntity(host::Server& s, const edict_t* e) {
    return (e->v.spawnflags & kSpawnflagTemporary) != 0 || std::strcmp(s.SafeString(e->v.classname), "beam") == 0;
}

// The leading letter keeps the argument's type in the record: a byte 5 is b5 and a short 5 is s5,
// so a change of type shows even when the value is the same.
std::string ArgText(const host::MessageArg& a) {
    switch (a.kind) {
    case host::ArgKind::kByte: return "b" + Int(a.written);
    case host::ArgKind::kChar: return "c" + Int(a.written);
    case host::ArgKind::kShort: return "s" + Int(a.written);
    case host::ArgKind::kLong: return "l" + Int(a.written);
    case host::ArgKind::kAngle: return "a" + Hex(a.number);
    case host::ArgKind::kCoord: return "x" + Hex(a.number);
    case host::ArgKind::kString: return "'" + Portable(a.text) + "'";
    case host::ArgKind::kEntity: return "e" + Int(a.written);
    }
    return "?";
}

}  // namespace

// The extra inbox cursor lets player numbers index directly from 1; element 0 stays unused.
// Clearing the hooks keeps earlier calls out of the first record, but the log and inbox cursors
// start at 0, so text captured earlier and still held is written.
ScenarioDigest::ScenarioDigest(host::Server& server) : server_(server), inboxSeen_(kMaxClients + 1, 0) {
    server_.hooks().Clear();
}

void ScenarioDigest::Line(const std::string& line) {
    text_ += line;
    text_ += '\n';
}

// Entities and packing are not looked at here; what an event did to them shows in the next Frame.
void ScenarioDigest::Event(const std::string& what) {
    Line("event " + what);
    Hooks();
    Logs();
    Messages();
}

void ScenarioDigest::Frame() {
    ++frames_;
    Line("frame " + Int(frames_) + " time " + Hex(server_.globals().time));
    Hooks();
    Logs();
    Messages();
    Entities();
    Packing();
}

// Picks up what came after the last record, then writes the console and error lists whole. These
// have no cursor, so a second call would write them again.
void ScenarioDigest::Finish() {
    Line("end after " + Int(frames_) + " frames");
    Hooks();
    Logs();
    Messages();
    for (const std::string& line : server_.logs().console_lines())
        Line(" console " + Portable(line));
    for (const std::string& error : server_.engine().errors())
        Line(" engine error " + Portable(error));
    for (const std::string& error : server_.metamod().errors())
        Line(" metamod error " + Portable(error));
    Line(" unexpected calls " + Int(static_cast<long long>(server_.unexpected_calls().size())));
}

// Result codes per hook since the last record, counted, in a fixed order.
void ScenarioDigest::Hooks() {
    // The map sorts by key, so the output does not depend on the order in which the calls came.
    std::map<std::string, int> counts;
    for (const host::HookCall& call : server_.hooks().calls()) {
        std::string key = std::string(call.table == host::HookTable::kDll ? "dll " : "eng ") + call.name() +
                          (call.phase == host::Phase::kPost ? " post " : " pre ") + ResultName(call.mres);
        ++counts[key];
        unsetResults_ += call.mres == MRES_UNSET;
    }
    // Makes the counts cover one record. A test that also inspects the hook calls itself has to do
    // so before the digest's next record.
    server_.hooks().Clear();
    for (const auto& [key, n] : counts)
        Line(" hook " + key + " x" + Int(n));
}

void ScenarioDigest::Logs() {
    host::LogCapture& logs = server_.logs();
    for (int level = 0; level < 6; ++level) {
        const auto& lines = logs.alerts(static_cast<ALERT_TYPE>(level));
        for (size_t& i = alertsSeen_[level]; i < lines.size(); ++i)
            Line(" alert " + Int(level) + " " + Portable(lines[i]));
    }
    // Names are matched to LogChannel values by position, so the order here has to follow that
    // enum.
    static const char* const kChannels[] = {"console", "message", "error", "developer"};
    for (int channel = 0; channel < 4; ++channel) {
        const auto& lines = logs.metamod(static_cast<host::LogChannel>(channel));
        for (size_t& i = metamodSeen_[channel]; i < lines.size(); ++i)
            Line(std::string(" meta ") + kChannels[channel] + " " + Portable(lines[i]));
    }
}

void ScenarioDigest::Messages() {
    for (int player = 1; player <= kMaxClients; ++player) {
        const auto& inbox = server_.engine().client(player).inbox;
        size_t& seen = inboxSeen_[player];
        if (inbox.size() < seen)  // cleared at a reconnect
            seen = 0;
        for (; seen < inbox.size(); ++seen) {
            const host::UserMessage& m = inbox[seen];
            std::string line = " msg " + Int(player) + " " + m.name + " dest " + Int(m.dest) + " ent " + Int(m.entity);
            for (const host::MessageArg& a : m.args)
                line += " " + ArgText(a);
            Line(line);
        }
    }
}

void ScenarioDigest::Entities() {
    host::EdictTable& edicts = server_.engine().edicts();
    std::map<int, std::string> now;
    for (int i = 1; i < edicts.count(); ++i) {
        if (!edicts.InUse(i))
            continue;
        const edict_t* e = edicts.At(i);
        const entvars_t& v = e->v;
        // The serial number is part of the line, so a slot reused by a new entity is written again
        // even if its other fields are equal.
        std::string line = " ent " + Int(i) + "#" + Int(e->serialnumber) + " " + server_.SafeString(v.classname) +
                           " model '" + Portable(server_.SafeString(v.model)) + "' mi " + Int(v.modelindex) +
                           " org " + Hex(v.origin) + " ang " + Hex(v.angles) + " vang " + Hex(v.v_angle) +
                           " ofs " + Hex(v.view_ofs) + " min " + Hex(v.mins) + " max " + Hex(v.maxs) + " rm " +
                           Int(v.rendermode) + " ra " + Hex(v.renderamt) + " rc " + Hex(v.rendercolor) + " rfx " +
                           Int(v.renderfx) + " sc " + Hex(v.scale) + " fr " + Hex(v.frame) + " at " +
                           Hex(v.animtime) + " body " + Int(v.body) + " skin " + Int(v.skin) + " seq " +
                           Int(v.sequence) + " fx " + Int(v.effects) + " fl " + Int(v.flags) + " sf " +
                           Int(v.spawnflags) + " mt " + Int(v.movetype) + " so " + Int(v.solid) + " aim " +
                           Int(edicts.IndexOf(v.aiment)) + " own " + Int(edicts.IndexOf(v.owner)) + " nt " +
                           Hex(v.nextthink) + " team " + Int(v.team) + " hp " + Hex(v.health) + " dead " +
                           Int(v.deadflag);
        now[i] = line;
    }
    // A slot that was freed and refilled between two frames is not reported here; its changed line
    // appears below instead.
    for (const auto& [index, line] : lastEntity_)
        if (!now.count(index))
            Line(" gone " + Int(index));
    for (const auto& [index, line] : now) {
        auto last = lastEntity_.find(index);
        if (last == lastEntity_.end() || last->second != line)
            Line(line);
    }
    lastEntity_ = std::move(now);
}

// Per viewer: every packed entity with the game's and the final answer
// ("+" sent, "-" not, "*" the plug-in changed the game's answer), then the
// packed state of each sent entity above the players.
void ScenarioDigest::Packing() {
    const int maxClients = server_.engine().maxClients();
    std::map<int, std::string> now;
    for (int viewer = 1; viewer <= maxClients; ++viewer) {
        if (!server_.IsConnected(viewer))
            continue;
        std::string block = " view " + Int(viewer) + ":";
        std::string states;
        for (const host::PackedEntity& p : server_.PackedFor(viewer)) {
            // If the game answered 1 for entity 40 and the final answer is not to send it, this
            // writes 40-*.
            block += " " + Int(p.number) + (p.sent() ? "+" : "-") + (p.sent() != (p.gameResult != 0) ? "*" : "");
            // Counted before the comparison with the last frame, so unchanged blocks count as
            // well. One beam sent to three viewers in a frame adds 3.
            if (p.sent() && p.edict && IsLaserEntity(server_, p.edict))
                ++laserSends_;
            if (!p.sent() || p.number <= maxClients)
                continue;
            const entity_state_t& st = p.state;
            states += "\n  state " + Int(p.number) + " type " + Int(st.entityType) + " org " + Hex(st.origin) +
                      " ang " + Hex(st.angles) + " mi " + Int(st.modelindex) + " rm " + Int(st.rendermode) + " ra " +
                      Int(st.renderamt) + " rc " + Int(st.rendercolor.r) + "," + Int(st.rendercolor.g) + "," +
                      Int(st.rendercolor.b) + " rfx " + Int(st.renderfx) + " sc " + Hex(st.scale) + " fr " +
                      Hex(st.frame) + " body " + Int(st.body) + " skin " + Int(st.skin) + " seq " +
                      Int(st.sequence) + " fx " + Int(st.effects) + " aim " + Int(st.aiment) + " own " +
                      Int(st.owner) + " min " + Hex(st.mins) + " max " + Hex(st.maxs);
        }
        // List and states are compared as one block, so a single changed field writes the viewer's
        // whole block again.
        now[viewer] = block + states;
    }
    for (const auto& [viewer, block] : now) {
        auto last = lastPacking_.find(viewer);
        if (last == lastPacking_.end() || last->second != block)
            Line(block);
    }
    // A viewer who disconnected drops out of the map without a line and is written in full after
    // coming back.
    lastPacking_ = std::move(now);
}

bool SaveDigest(const std::string& name, const std::string& text, std::string* error) {
    const char* dir = std::getenv("EMBERLINE_DIGEST_DIR");
    if (!dir || !*dir)
        return true;
    std::string path = std::string(dir) + "/" + name + ".digest";
    // Binary mode keeps line ends as a single newline on Windows too, so the files can be compared
    // byte for byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the check below catches a failed write as well as a failed
    // open, for example when the directory does not exist.
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace e2e
