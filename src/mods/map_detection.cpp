// What only the map tells: Team Fortress alliances, written on the map's
// info_tfdetect entity, and whether an Opposing Force map is played as
// capture-the-flag. Both are found while the map's entities receive their
// key/values, and forgotten when the map ends.
#include "mods/map_detection.h"

#include <cstdint>
#include <cstring>

#include "laser/remembered_choices.h"
#include "mods/mod_rule_classes.h"
#include "mods/mod_select.h"
#include "platform/hooks.h"
#include "platform/numbers.h"
#include "platform/platform.h"

// The masks are kept across maps: a map that sets none plays with the
// previous map's alliances.
int32_t g_TeamAllies[4] = {0, 0, 0, 0};
edict_t* g_TfDetectEntity = nullptr;
bool g_CtfMode = false;

namespace {

constexpr const char* kAllianceKeys[4] = {"team1_allies", "team2_allies", "team3_allies", "team4_allies"};

// A decimal integer with optional sign after optional blanks; text that does
// not start with a number gives 0, and numbers beyond the 32-bit range
// saturate instead of wrapping.
int32_t ReadMask(const char* text) {
    int32_t value = 0;
    ParseInt32(&text, &value);
    return value;
}

void DetectTfAlliances(edict_t* entity, const char* key, const char* value) {
    if (g_TfDetectEntity != nullptr) {
        // Only the first info_tfdetect of a map counts, and only keys that
        // reach it after its classname.
        if (entity != g_TfDetectEntity)
            return;
        for (int team = 0; team < 4; ++team) {
            if (EqualsIgnoringCase(key, kAllianceKeys[team])) {
                g_TeamAllies[team] = ReadMask(value);
                return;
            }
        }
        return;
    }
    if (strcmp(key, "classname") == 0 && strcmp(value, "info_tfdetect") == 0)
        g_TfDetectEntity = entity;
}

void DetectCaptureTheFlag(const char* key, const char* value) {
    if (g_CtfMode || !EqualsIgnoringCase(key, "defaultctf") || strcmp(value, "1") != 0)
        return;
    g_CtfMode = true;
    ReplaceModHandler(CreateCtfModHandler());
}

}  // namespace

void KeyValue(edict_t* entity, KeyValueData* data) {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    // A key/value without its texts tells nothing; the game still gets it.
    if (data != nullptr && data->szKeyName != nullptr && data->szValue != nullptr) {
        if (g_ModId == kModTFC)
            DetectTfAlliances(entity, data->szKeyName, data->szValue);
        if (g_ModId == kModGearbox)
            DetectCaptureTheFlag(data->szKeyName, data->szValue);
    }
    SetMetaResult(MRES_HANDLED);
}

// Done at the end of the old map rather than when the new one starts: the new
// map's key/values are passed before any activation, and a capture-the-flag
// handler must not outlive its map.
void ServerDeactivate() {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    // The players are still in the server: their choices are recorded
    // before the next map's joins would reset them.
    RememberPlayersAndSave();
    ReplaceModHandler(CreateModHandler(g_ModId));
    g_CtfMode = false;
    g_TfDetectEntity = nullptr;
    SetMetaResult(MRES_HANDLED);
}
