#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/laser_trace.h"
#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "platform/hooks.h"
#include "platform/platform.h"

namespace {

// Bots created before the plug-in was loaded, or put back in the server at
// a map change by a path that passes neither client hook, are taken in
// here; they get a laser next frame. Also while the lasers are off: such a
// bot is a player the admin's commands list and steer all the same.
inline void TakeInBot(PlayerSlot* slot, edict_t* entity) {
    if (!slot->active && entity != nullptr && (entity->v.flags & FL_FAKECLIENT) != 0)
        slot->PutInServer(entity);
}

}  // namespace

void PlayerPostThink(edict_t* entity) {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    if (!g_Settings.lasersOn) {
        // Only a bot's slot is looked up: a human's comes through the hooks.
        if (entity != nullptr && (entity->v.flags & FL_FAKECLIENT) != 0)
            TakeInBot(GetPlayerSlot(entity), entity);
        SetMetaResult(MRES_IGNORED);
        return;
    }
    PlayerSlot* slot = GetPlayerSlot(entity);
    if (slot->active) {
        slot->UpdateLaser();
        SetMetaResult(static_cast<META_RES>(slot->hookResult));
        return;
    }
    TakeInBot(slot, entity);
    SetMetaResult(MRES_IGNORED);
}

void PlayerSlot::UpdateLaser() {
    hookResult = MRES_IGNORED;

    // Only the hook calls this, for an active slot (an inactive one has no
    // entity either), so the permission takes the place of IsAlive's test
    // of `active` and the frame costs what it did. A player without
    // permission holds no entity, so the packing never meets a laser of his.
    if (!laserAllowed || IsMissingEntity(edict) || !IsAliveEntity() || weaponId < 0 || weaponId > kMaxWeaponId ||
        !g_WeaponProfiles[weaponId].enabled) {
        beam.Destroy();
        dot.Destroy();
        return;
    }
    // Without a handler (only when creating one ran out of memory) every
    // player may show a laser, which is what the default handler answers.
    if (g_ModHandler != nullptr && !g_ModHandler->MayShowLaser(this)) {
        DestroyEffects();
        return;
    }

    const WeaponProfile& profile = g_WeaponProfiles[weaponId];
    const entvars_t& v = edict->v;

    // The view vectors are shared engine state: take copies at once.
    g_engfuncs.pfnMakeVectors(v.v_angle);
    const Vector forward = gpGlobals->v_forward;
    const Vector right = gpGlobals->v_right;
    const Vector up = gpGlobals->v_up;

    const Vector eye = v.origin + v.view_ofs;
    // Summed inner part first: clients and the re-aimed own dot depend on the
    // exact float result, so the grouping is part of the behaviour.
    const Vector muzzle = eye + (right * static_cast<float>(profile.offsetRight) +
                                 (up * static_cast<float>(profile.offsetUp) +
                                  forward * static_cast<float>(profile.offsetForward)));
    const Vector end = muzzle + forward * kLaserLength;

    // A gun poking into a wall would trace from inside it and hit nothing
    // useful; the laser then collapses onto the muzzle.
    Vector hit;
    if (g_engfuncs.pfnPointContents(muzzle) == CONTENTS_SOLID) {
        hit = muzzle;
    } else {
        TraceResult trace{};
        TraceLaserLine(muzzle, end, edict, &trace);
        hit = trace.vecEndPos;
    }

    // A switched-off effect is left alone here; the switch poll removes it.
    if (g_Settings.beamOn) {
        beam.red = profile.red;
        beam.green = profile.green;
        beam.blue = profile.blue;
        beam.width = profile.width;
        beam.SetPoints(hit, muzzle);
        // With an attachment the client draws the beam to that point of the
        // player's gun model; without, to the computed muzzle point.
        beam.SetEndEntity(profile.attachment >= 0 ? edict : nullptr, profile.attachment);
        beam.Update();
    }
    if (g_Settings.dotOn) {
        dot.red = profile.red;
        dot.green = profile.green;
        dot.blue = profile.blue;
        dot.width = profile.width;
        dot.origin = hit;
        dot.Update();
    }
    hookResult = MRES_HANDLED;
}
