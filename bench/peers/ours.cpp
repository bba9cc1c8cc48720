// Our side of the peers benchmark, and the maker of its workload file.
//
// The whole game (every component, the physics, triggers, streams, sequences, cameras; no drawing)
// plays the workload's level from the level's input file, headless, in frames of 1/120 s as the
// headless game runs them. Play starts at the first frame that ends with the barbers orbiting.
//
//   bench_peers_ours --workload FILE --frames N [--step 120|50] [--half]
//       plays by the level's input file to the start of play, then N frames more (N = 0: stops at the
//       start of play) in which the workload's swaps are made by the reversal a tap calls, at the
//       frames the recorded taps made them; prints what was cut. --step 120 steps the physics at
//       1/120 s, 50 at the shipped 1/50 s (the project's fixedTimestep is 0.02). --half makes every
//       odd-numbered hair inactive when play starts, as the other programs leave those hairs out.
//   bench_peers_ours --write-workload FILE [--level L]
//       plays the level by its input file at the shipped step from start to win and writes what the
//       peers need: the swaps are where that win made them.
//   bench_peers_ours --check-workload FILE
//       the same, compared with FILE; exit 1 and the first differing line when they differ.

#include "platform/Runtime.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/SceneManager.h"

#include "goal/RewardedShavable.h"
#include "goal/Shavable.h"
#include "player/Rotation.h"

#include "../LevelRun.h"
#include "Workload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace {

using namespace Platform;
namespace fs = std::filesystem;

constexpr int FrameRate = 120; // the game's target frame rate, which its headless runs keep
constexpr float FrameDelta = 1.0f / FrameRate;

fs::path SourceAssets() { return fs::path(QUILLMERE_BENCH_ASSETS); }

// The run's data folder, removed at the end.
class TempRoot {
public:
    TempRoot() {
        char pattern[] = "/tmp/quillmere-bench-peers-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("cannot make a folder under /tmp");
        }
        _path = pattern;
    }
    ~TempRoot() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

struct Game {
    std::unique_ptr<Runtime> runtime;
    long frame = 0; // frames run so far
    Quillmere::Rotation* orbit = nullptr;
};

// As the headless game from a data folder whose prefs hold the level: seed 5, a 540x960 screen, the
// level's input file. `step` 0 keeps the project's fixed step.
Game Start(const fs::path& root, int level, float step) {
    return Game{Bench::StartLevel(root, level, step, SourceAssets(), SourceAssets() / "input" / "levels")};
}

[[gnu::noipa]] void Frame(Game& game) {
    Engine& engine = game.runtime->GetEngine();
    if (Scene* scene = engine.ActiveScene()) {
        scene->Extension<CameraSystem>().SetScreenSize({540, 960});
    }
    engine.Frame(FrameDelta);
    ++game.frame;
}

// The scene's orbit; looked up once the scene holds one (the scene stays for the level).
Quillmere::Rotation* Orbit(Game& game) {
    if (game.orbit == nullptr) {
        if (Scene* scene = game.runtime->GetEngine().ActiveScene()) {
            auto found = scene->FindComponents<Quillmere::Rotation>();
            game.orbit = found.empty() ? nullptr : found.front();
        }
    }
    return game.orbit;
}

bool Orbiting(Game& game) {
    const auto* orbit = Orbit(game);
    return orbit != nullptr && orbit->IsOrbiting();
}

// Runs frames until one ends with the barbers orbiting; a minute of game time at most.
void PlayToStart(Game& game) {
    for (int i = 0; i < 60 * FrameRate; ++i) {
        Frame(game);
        if (Orbiting(game)) {
            return;
        }
    }
    throw std::runtime_error("the barbers never started orbiting");
}

// "Hair 12" -> 12; -1 for other names.
int HairNumber(const std::string& name) {
    if (name.rfind("Hair ", 0) != 0) {
        return -1;
    }
    char* end = nullptr;
    const long n = std::strtol(name.c_str() + 5, &end, 10);
    return end != nullptr && *end == '\0' ? static_cast<int>(n) : -1;
}

std::vector<Shavable*> Hairs(Game& game) {
    Scene* scene = game.runtime->GetEngine().ActiveScene();
    std::vector<Shavable*> out;
    for (Shavable* s : scene->FindComponents<Shavable>()) {
        if (HairNumber(s->GetGameObject().Name()) >= 0) {
            out.push_back(s);
        }
    }
    return out;
}

bool Convex(const std::vector<Peers::Point>& p) {
    int sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Peers::Point& a = p[i];
        const Peers::Point& b = p[(i + 1) % p.size()];
        const Peers::Point& c = p[(i + 2) % p.size()];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) {
            return false;
        }
        sign = s != 0 ? s : sign;
    }
    return true;
}

std::vector<Peers::Point> OutlineOf(const Collider2D& collider, const std::string& what) {
    const auto shapes = collider.WorldShapes();
    if (shapes.size() != 1 || shapes[0].kind != ColliderShape::Kind::Polygon || shapes[0].points.size() < 3 ||
        shapes[0].points.size() > 8) {
        throw std::runtime_error(what + ": not one polygon of 3 to 8 points");
    }
    std::vector<Peers::Point> points;
    for (const Vector2& v : shapes[0].points) {
        points.push_back({v.x, v.y});
    }
    if (!Convex(points)) {
        throw std::runtime_error(what + ": not convex");
    }
    return points;
}

Peers::Point At(const Transform& t) {
    const Vector3 p = t.Position();
    return {p.x, p.y};
}

Peers::Workload Record(const fs::path& root, int level) {
    Game game = Start(root, level, 0);
    PlayToStart(game);
    Engine& engine = game.runtime->GetEngine();
    Scene& scene = *engine.ActiveScene();
    const Project& project = game.runtime->GetProject();
    const int hairLayer = project.LayerByName("Hair").value_or(-1);
    const int borderLayer = project.LayerByName("Border").value_or(-1);

    Peers::Workload w;
    w.level = level;
    w.rate = FrameRate;
    Quillmere::Rotation& orbit = *Orbit(game);
    Transform* pivot = orbit.CurrentPivot();
    Transform* other = pivot == orbit.LeftPivot() ? orbit.RightPivot() : orbit.LeftPivot();
    w.pivot = At(*pivot);
    w.orbiter = At(*other);
    w.clockwise = orbit.Direction() == Quillmere::Direction::Left;
    const auto* circle = pivot->GetGameObject().GetComponent<CircleCollider2D>();
    if (circle == nullptr || circle->WorldShapes().size() != 1) {
        throw std::runtime_error("the pivot barber has no circle collider");
    }
    w.barberRadius = circle->WorldShapes()[0].radius;
    // What each barber's layer meets, by the project's matrix; hairs only where their cutting layers
    // name it (every hair of a level is given the same by the authoring tool: the first one's is read).
    const std::vector<Shavable*> levelHairs = Hairs(game);
    const LayerMask cutBy = levelHairs.empty() ? LayerMask{} : levelHairs.front()->Layer();
    const int pivotLayer = pivot->GetGameObject().Layer();
    const int orbiterLayer = other->GetGameObject().Layer();
    w.pivotFindsHairs = project.Collides(pivotLayer, hairLayer) && cutBy.Contains(pivotLayer);
    w.pivotFindsBorders = project.Collides(pivotLayer, borderLayer);
    w.orbiterFindsHairs = project.Collides(orbiterLayer, hairLayer) && cutBy.Contains(orbiterLayer);
    w.orbiterFindsBorders = project.Collides(orbiterLayer, borderLayer);

    for (Shavable* s : levelHairs) {
        if (s->Layer() != cutBy) {
            throw std::runtime_error(s->GetGameObject().Name() + ": cut by other layers than the first hair");
        }
        const GameObject& o = s->GetGameObject();
        const auto* collider = o.GetComponent<Collider2D>();
        if (!o.ActiveInHierarchy() || o.Layer() != hairLayer || collider == nullptr) {
            continue;
        }
        Peers::Outline h;
        h.number = HairNumber(o.Name());
        h.insect = dynamic_cast<const Quillmere::MainMenu::Economy::RewardedShavable*>(s) != nullptr;
        h.dependency = s->Dependency() != nullptr ? HairNumber(s->Dependency()->GetGameObject().Name()) : -1;
        h.points = OutlineOf(*collider, o.Name());
        w.hairs.push_back(std::move(h));
    }
    std::sort(w.hairs.begin(), w.hairs.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    int borderNumber = 0;
    for (Collider2D* c : scene.FindComponents<Collider2D>()) {
        const GameObject& o = c->GetGameObject();
        if (o.ActiveInHierarchy() && o.Layer() == borderLayer) {
            Peers::Outline b;
            b.number = borderNumber++;
            b.points = OutlineOf(*c, o.Name());
            w.borders.push_back(std::move(b));
        }
    }

    // Frame 0 of the workload is the next one; swaps are noted after the frame that made them. The
    // speed is read from the first frame that stepped without a swap: the turn about the pivot.
    const long first = game.frame;
    w.clock = first;
    Transform* current = orbit.CurrentPivot();
    bool speedRead = false;
    for (;;) {
        if (game.frame - first > 600L * FrameRate) {
            throw std::runtime_error("the level was still in play after ten minutes of game time");
        }
        Transform* otherNow = current == orbit.LeftPivot() ? orbit.RightPivot() : orbit.LeftPivot();
        const Peers::Point centre = At(*current);
        const Peers::Point before = At(*otherNow);
        const double fixedBefore = engine.GetClock().fixedTime;
        Frame(game);
        if (!orbit.IsOrbiting()) {
            break; // stopping puts the left barber back as the pivot: no swap
        }
        if (orbit.CurrentPivot() != current) {
            current = orbit.CurrentPivot();
            w.swaps.push_back(static_cast<int>(game.frame - 1 - first));
        } else if (!speedRead && engine.GetClock().fixedTime > fixedBefore) {
            const Peers::Point after = At(*otherNow);
            const double turned = std::atan2(before.y - centre.y, before.x - centre.x) -
                                  std::atan2(after.y - centre.y, after.x - centre.x);
            const double seconds = engine.GetClock().fixedTime - fixedBefore;
            const double degrees = std::remainder(turned, 2 * M_PI) * 180 / M_PI / seconds;
            w.orbitSpeed = static_cast<float>(std::round(std::abs(degrees) * 1000) / 1000);
            speedRead = true;
        }
    }
    if (!speedRead) {
        throw std::runtime_error("play ended before the barbers turned");
    }
    // The frame that ended the orbit (the win) is not play.
    w.frames = static_cast<int>(game.frame - 1 - first);
    return w;
}

int Play(const fs::path& root, const std::string& workloadFile, int frames, int stepRate, bool half) {
    const Peers::Workload w = Peers::Read(workloadFile);
    Game game = Start(root, w.level, 1.0f / static_cast<float>(stepRate));
    PlayToStart(game);
    // From here the workload's swaps, made as a tap makes them, at the frames the recorded taps made
    // them: with another step the recorded taps would find the barbers elsewhere and judge losses.
    Engine& engine = game.runtime->GetEngine();
    engine.Extension<Input>().MakeSource<TimedInputSource>(engine, Vector2{540, 960}, std::vector<TimedPointerEvent>{});
    Quillmere::Rotation& orbit = *Orbit(game);
    std::vector<Shavable*> hairs = Hairs(game);
    if (half) {
        for (Shavable* s : hairs) {
            if (HairNumber(s->GetGameObject().Name()) % 2 != 0) {
                s->GetGameObject().SetActive(false);
            }
        }
    }
    size_t nextSwap = 0;
    for (int f = 0; f < frames; ++f) {
        Frame(game);
        if (nextSwap < w.swaps.size() && w.swaps[nextSwap] == f) {
            ++nextSwap;
            if (orbit.IsOrbiting()) {
                orbit.ChangeDirection();
            }
        }
    }
    std::vector<int> cut;
    for (Shavable* s : hairs) {
        if (s->GetGameObject().ActiveSelf() && s->IsShaved()) {
            cut.push_back(HairNumber(s->GetGameObject().Name()));
        }
    }
    std::sort(cut.begin(), cut.end());
    std::printf("peers: ours frames %d step %d cut %zu touches -\npeers-cut:", frames, stepRate, cut.size());
    for (int n : cut) {
        std::printf(" %d", n);
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string workload;
    std::string write;
    std::string check;
    int level = 23;
    int frames = 0;
    int step = 120;
    bool half = false;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const bool hasValue = i + 1 < argc;
        if (key == "--half") {
            half = true;
        } else if (key == "--workload" && hasValue) {
            workload = argv[++i];
        } else if (key == "--write-workload" && hasValue) {
            write = argv[++i];
        } else if (key == "--check-workload" && hasValue) {
            check = argv[++i];
        } else if (key == "--level" && hasValue) {
            level = std::atoi(argv[++i]);
        } else if (key == "--frames" && hasValue) {
            frames = std::max(0, std::atoi(argv[++i]));
        } else if (key == "--step" && hasValue) {
            step = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "bench_peers_ours: unknown option or missing value: %s\n", key.c_str());
            return 2;
        }
    }
    if (step != 120 && step != 50) {
        std::fprintf(stderr, "bench_peers_ours: --step is 120 or 50\n");
        return 2;
    }
    try {
        const TempRoot temp;
        if (!write.empty() || !check.empty()) {
            if (!check.empty()) {
                level = Peers::Read(check).level;
            }
            const std::string text = Peers::Write(Record(temp.Path(), level));
            if (!write.empty()) {
                std::ofstream out(write);
                out << text;
                if (!out) {
                    std::fprintf(stderr, "bench_peers_ours: %s: cannot be written\n", write.c_str());
                    return 1;
                }
                return 0;
            }
            std::ifstream in(check);
            std::stringstream stored;
            stored << in.rdbuf();
            if (stored.str() == text) {
                std::printf("%s matches level %d\n", check.c_str(), level);
                return 0;
            }
            std::istringstream a(stored.str());
            std::istringstream b(text);
            std::string la;
            std::string lb;
            for (int line = 1;; ++line) {
                const bool ga = static_cast<bool>(std::getline(a, la));
                const bool gb = static_cast<bool>(std::getline(b, lb));
                if (!ga && !gb) {
                    break;
                }
                if (!ga || !gb || la != lb) {
                    std::fprintf(stderr,
                                 "bench_peers_ours: %s:%d differs from the level: \"%s\", the level gives \"%s\"; "
                                 "write it again with --write-workload\n",
                                 check.c_str(), line, ga ? la.c_str() : "(end)", gb ? lb.c_str() : "(end)");
                    return 1;
                }
            }
            return 1;
        }
        if (workload.empty()) {
            std::fprintf(stderr, "bench_peers_ours: give --workload FILE, --write-workload FILE or --check-workload FILE\n");
            return 2;
        }
        return Play(temp.Path(), workload, frames, step, half);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_peers_ours: %s\n", e.what());
        return 1;
    }
}
