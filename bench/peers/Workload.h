#pragma once

// The peers' workload file: one shipped level's hairs, insects and border pieces as convex outlines in
// world units, the barbers' size and orbit, and the frames at which the pivot swaps. Every peer reads
// the same text; this is the C++ side's reader and writer.
//
//   quillmere-peers-workload 1
//   level 23
//   rate 120                  frames of 1/120 s; each program steps its physics at its own step
//   frames 7870               frames of play, from the first orbiting step to the win
//   clock 756                 frames the game had run before frame 0: steps slower than the frames
//                             fall due where the game's did (steps due by frame f's end: floor((clock
//                             + f + 1) * steps a second / rate), less those due before it)
//   barber-radius 0.168
//   orbit-speed 180           degrees a second; the sense flips at each swap
//   pivot x y                 where the pivot barber stands when play starts
//   orbiter x y               the other barber
//   direction left            left: clockwise, right: counter-clockwise
//   pivot-finds hair border   what each barber's layer touches (and a hair's cutting layers allow)
//   orbiter-finds border
//   hair K INSECT DEP N x1 y1 ... xN yN    hair number K (DEP: the hair it falls with, -1 none)
//   border K N x1 y1 ... xN yN             border outline number K
//   swap F                    after the steps of frame F (0-based) the other barber is the pivot

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Peers {

struct Point {
    float x = 0;
    float y = 0;
};

struct Outline {
    int number = 0;
    bool insect = false;
    int dependency = -1;
    std::vector<Point> points;
};

struct Workload {
    int level = 0;
    int rate = 120;
    int frames = 0;
    long clock = 0;
    float barberRadius = 0;
    float orbitSpeed = 0;
    Point pivot;
    Point orbiter;
    bool clockwise = true;
    bool pivotFindsHairs = false;
    bool pivotFindsBorders = false;
    bool orbiterFindsHairs = false;
    bool orbiterFindsBorders = false;
    std::vector<Outline> hairs;
    std::vector<Outline> borders;
    std::vector<int> swaps;
};

inline std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

inline std::string Write(const Workload& w) {
    std::ostringstream out;
    out << "quillmere-peers-workload 1\n";
    out << "# Written by bench_peers_ours --write-workload from the shipped level and its input file; checked\n";
    out << "# against them by the test PeersWorkload.MatchesTheLevel. Outlines are convex, in world units.\n";
    out << "level " << w.level << "\n";
    out << "rate " << w.rate << "\n";
    out << "frames " << w.frames << "\n";
    out << "clock " << w.clock << "\n";
    out << "barber-radius " << Number(w.barberRadius) << "\n";
    out << "orbit-speed " << Number(w.orbitSpeed) << "\n";
    out << "pivot " << Number(w.pivot.x) << " " << Number(w.pivot.y) << "\n";
    out << "orbiter " << Number(w.orbiter.x) << " " << Number(w.orbiter.y) << "\n";
    out << "direction " << (w.clockwise ? "left" : "right") << "\n";
    out << "pivot-finds" << (w.pivotFindsHairs ? " hair" : "") << (w.pivotFindsBorders ? " border" : "") << "\n";
    out << "orbiter-finds" << (w.orbiterFindsHairs ? " hair" : "") << (w.orbiterFindsBorders ? " border" : "") << "\n";
    auto points = [&out](const Outline& o) {
        out << o.points.size();
        for (const Point& p : o.points) {
            out << " " << Number(p.x) << " " << Number(p.y);
        }
        out << "\n";
    };
    for (const Outline& h : w.hairs) {
        out << "hair " << h.number << " " << (h.insect ? 1 : 0) << " " << h.dependency << " ";
        points(h);
    }
    for (const Outline& b : w.borders) {
        out << "border " << b.number << " ";
        points(b);
    }
    for (int f : w.swaps) {
        out << "swap " << f << "\n";
    }
    return out.str();
}

// Physics steps due in frame f (0-based) at `stepRate` steps a second, counted exactly.
inline long StepsInFrame(const Workload& w, long f, int stepRate) {
    const long at = w.clock + f;
    return (at + 1) * stepRate / w.rate - at * stepRate / w.rate;
}

// Throws std::runtime_error naming the file and the line.
inline Workload Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read");
    }
    Workload w;
    std::string line;
    int lineNumber = 0;
    bool headerSeen = false;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": " + what);
    };
    auto readOutline = [&](std::istringstream& s, Outline& o) {
        size_t n = 0;
        if (!(s >> n) || n < 3 || n > 8) {
            fail("an outline needs 3 to 8 points");
        }
        o.points.resize(n);
        for (Point& p : o.points) {
            if (!(s >> p.x >> p.y) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
                fail("a point needs two finite numbers");
            }
        }
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream s(line);
        std::string key;
        s >> key;
        bool ok = true;
        if (!headerSeen) {
            int version = 0;
            if (key != "quillmere-peers-workload" || !(s >> version) || version != 1) {
                fail("not a peers workload (version 1)");
            }
            headerSeen = true;
            continue;
        }
        if (key == "level") {
            ok = static_cast<bool>(s >> w.level);
        } else if (key == "rate") {
            ok = static_cast<bool>(s >> w.rate) && w.rate > 0;
        } else if (key == "frames") {
            ok = static_cast<bool>(s >> w.frames) && w.frames >= 0;
        } else if (key == "clock") {
            ok = static_cast<bool>(s >> w.clock) && w.clock >= 0;
        } else if (key == "barber-radius") {
            ok = static_cast<bool>(s >> w.barberRadius) && w.barberRadius > 0;
        } else if (key == "orbit-speed") {
            ok = static_cast<bool>(s >> w.orbitSpeed);
        } else if (key == "pivot") {
            ok = static_cast<bool>(s >> w.pivot.x >> w.pivot.y);
        } else if (key == "orbiter") {
            ok = static_cast<bool>(s >> w.orbiter.x >> w.orbiter.y);
        } else if (key == "direction") {
            std::string d;
            ok = static_cast<bool>(s >> d) && (d == "left" || d == "right");
            w.clockwise = d == "left";
        } else if (key == "pivot-finds" || key == "orbiter-finds") {
            bool& hairs = key == "pivot-finds" ? w.pivotFindsHairs : w.orbiterFindsHairs;
            bool& borders = key == "pivot-finds" ? w.pivotFindsBorders : w.orbiterFindsBorders;
            std::string kind;
            while (ok && s >> kind) {
                ok = kind == "hair" || kind == "border";
                (kind == "hair" ? hairs : borders) = true;
            }
        } else if (key == "hair") {
            Outline o;
            int insect = 0;
            ok = static_cast<bool>(s >> o.number >> insect >> o.dependency);
            o.insect = insect != 0;
            if (ok) {
                readOutline(s, o);
                w.hairs.push_back(std::move(o));
            }
        } else if (key == "border") {
            Outline o;
            ok = static_cast<bool>(s >> o.number);
            if (ok) {
                readOutline(s, o);
                w.borders.push_back(std::move(o));
            }
        } else if (key == "swap") {
            int f = 0;
            ok = static_cast<bool>(s >> f) && f >= 0 && (w.swaps.empty() || f > w.swaps.back());
            w.swaps.push_back(f);
        } else {
            fail("unknown key \"" + key + "\"");
        }
        if (!ok) {
            fail("bad value for \"" + key + "\"");
        }
    }
    if (!headerSeen || w.barberRadius <= 0) {
        fail("incomplete workload");
    }
    return w;
}

} // namespace Peers
