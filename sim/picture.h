// One moment of a run as the SVG shows it: the map's boxes, the players,
// every laser entity as the server holds it, and per chosen viewer the
// lasers that viewer received, with a short trail of the dots before.
#pragma once

#include <string>
#include <vector>

#include "laser_census.h"
#include "scenario.h"

namespace sim {

struct PicturePlayer {
    int index = 0;
    std::string name;
    bool bot = false;
    bool alive = true;
    int team = 0;
    std::string model;
    Vector eye;
    float yaw = 0.0f;
};

struct TrailPoint {
    Vector point;
    int red = 0, green = 0, blue = 0;
};

struct PicturePanel {
    int viewer = 0;  // 0: the server's own view, every laser
    std::string title;
    std::vector<Laser> lasers;
    std::vector<TrailPoint> trail;
    ViewerCounts counts;
};

struct Picture {
    bool taken = false;
    double time = 0.0;
    std::string title;
    std::string gameDir;
    std::string map;
    std::vector<Shape> shapes;
    std::vector<PicturePlayer> players;
    std::vector<PicturePanel> panels;  // the server's first
};

}  // namespace sim
