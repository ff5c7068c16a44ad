// Which entities are lasers, whose they are, and what each viewer got of
// them in the last frame. The plug-in is a black box here: everything is
// read from the server's entities and from the host's record of each
// client's packing.
//
// Owners. A beam drawn to the gun's attachment names its player in
// `aiment`. A beam drawn to a point carries that point (the muzzle, a few
// units from its owner's eye) in `angles`: its owner is the player whose eye
// is nearest, within kMuzzleReach. A dot sits where its owner's beam starts;
// when the beam is switched off, its owner is the player whose line of sight
// passes closest to it (the muzzle is offset from the eye by the same few
// units). When two beams start on the point of a new dot, the dot's colour,
// then an owner still without a dot, then the beam made just before the dot
// decide. An entity keeps the owner it was first given for as long as it
// lives (same index and serial number), so two players aiming at one spot
// later do not swap lasers.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "client_widths.h"
#include "server.h"

namespace sim {

enum class LaserKind { kBeam, kDot };

// How far a beam's drawn end or a dot's offset from the line of sight may
// lie from its owner's eye; muzzle offsets in a real INI are under 30.
constexpr float kMuzzleReach = 96.0f;

struct Laser {
    LaserKind kind = LaserKind::kBeam;
    int owner = 0;  // player index, 0 when no player fits
    Vector start;   // the beam's start or the dot's position
    Vector end;     // the beam's far end (the dot: its position)
    int red = 0, green = 0, blue = 0;
    float scale = 0.0f;      // as the server holds it, or as a viewer's copy carries it
    // A beam's width on a client, in units (a dot: 0).
    double DrawnWidth() const { return kind == LaserKind::kBeam ? BeamOnClient(scale).units : 0.0; }
    bool reaimed = false;  // a viewer's copy moved from where the entity is
};

struct LaserEntity {
    edict_t* edict = nullptr;
    int index = 0;
    int serial = 0;
    Laser laser;
};

class OwnerTracker {
public:
    // The laser entities alive now, with their owners.
    std::vector<LaserEntity> Scan(host::Server& server);
    // A new map: every entity of the old one is gone.
    void Forget() { known_.clear(); }

private:
    std::map<std::pair<int, int>, int> known_;  // (index, serial) -> owner
};

// What one viewer received of the laser entities in the last frame.
struct ViewerCounts {
    int sent = 0;      // laser entities sent
    int team = 0;      // other players' lasers held back (the team rule)
    int toggle = 0;    // held back because the viewer typed "hidebeam"
    int ownOff = 0;    // the viewer's own beam or dot held back
    int reaimed = 0;   // own laser entities sent at a re-aimed position
    int thin = 0;      // beams sent that a client draws under half a unit wide
    int gameHidden = 0;  // left out by the game itself, not the plug-in

    ViewerCounts& operator+=(const ViewerCounts& o);
};

// `toggledOff`: the viewer's last "hidebeam"/"showbeam" was a hidebeam that
// the plug-in took (it never reached the game's chat). Everything held back
// from such a viewer counts as the toggle's doing when nothing at all got
// through; otherwise held-back lasers of others count for the team rule and
// the viewer's own for the own-laser switches. `received`, when given,
// collects the lasers sent as this viewer's copies show them.
ViewerCounts CountForViewer(host::Server& server, int viewer, const std::vector<LaserEntity>& lasers,
                            bool toggledOff, std::vector<Laser>* received);

}  // namespace sim
