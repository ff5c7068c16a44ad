// The paths measured on one mod's standard server, each timed by
// emberline_bench and counted in instructions by emberline_call_count with
// the same code: a path is set up once, then called over and over the way
// the engine and Metamod call it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standard_server.h"

namespace bench {

class Path {
public:
    virtual ~Path() = default;
    // Readies the server for the calls; false with a reason when a call
    // would not take the path the name promises.
    virtual bool Begin(std::string* error) = 0;
    // That many calls, back to back.
    virtual void Run(int64_t calls) = 0;
    // Undoes what Begin changed on the server.
    virtual void End() {}
};

struct Measure {
    std::string name;  // "cstrike/pack/scenery"
    std::unique_ptr<Path> path;
    int64_t batch;     // calls run at a time: enough to dwarf the loop around them
};

// A row of the table: a path beside its floor.
struct Row {
    std::string label;
    std::string path;
    std::string floor;
    // The most instructions per call the path may take against its floor's
    // (2.0: twice); 0 when the row has no target.
    double target;
};

struct Suite {
    explicit Suite(const StandardMod& mod) : mod(mod) {}
    // Names and labels are given without the mod; the suite puts it in front.
    void Add(const std::string& name, std::unique_ptr<Path> path, int64_t batch);
    void AddRow(const std::string& label, const std::string& path, const std::string& floor,
                double target = 0.0);

    const StandardMod& mod;
    std::vector<Measure> measures;
    std::vector<Row> rows;
};

// Every path of the running standard server (the context's): the plug-in's
// per-frame hooks and the INI load, each with its floor.
void AddHookPaths(Suite* suite);
void AddIniPaths(Suite* suite);

}  // namespace bench
