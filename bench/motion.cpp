// Whether the barbers move on every frame the screen shows. Physics steps at 50 Hz; the screen runs
// at 120 Hz (the game's target) or 60 Hz. The road input (assets/input/level-road.txt, --seed 5) is
// played headless at each rate, as `quillmere --headless` plays it, and over every 12 frames of
// steady orbit (orbiting all along and turning just before, every step turning the pair the same way
// by the same angle) it counts the frames on which the barbers' position differs from the frame
// before:
//   simulation  where the last step left them, which is what was drawn before drawn poses
//   drawn       where the render stage draws them (DrawnPoses, between the last two steps)
//
//   cmake --preset release && cmake --build build/release --target bench_motion
//   ./build/release/bench/bench_motion [--write docs/motion.md]

#include "platform/Runtime.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/DrawnPoses.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/scene/SceneManager.h"

#include "app/InputScript.h"
#include "game/GameComponents.h"
#include "player/Rotation.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Platform;

namespace {

fs::path SourceAssets() { return fs::path(QUILLMERE_BENCH_ASSETS); }

constexpr int Block = 12;
// Below a thousandth of a pixel at the game's zoom: the same place.
constexpr float Still = 1e-5f;

struct FrameRecord {
    bool orbiting = false;
    Vector3 simulation[2];
    Vector3 drawn[2];
    std::vector<float> turns; // the pair's turn in each step of the frame, degrees
};

struct Figures {
    int rate = 0;
    int frames = 0;
    int blocks = 0;
    int simulationMin = Block, simulationMax = 0, simulationSum = 0;
    int drawnMin = Block, drawnMax = 0, drawnSum = 0;
};

float Turn(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) {
        d -= 360;
    } else if (d <= -180) {
        d += 360;
    }
    return d;
}

bool Moved(const Vector3 (&a)[2], const Vector3 (&b)[2]) {
    for (int i = 0; i < 2; ++i) {
        if (std::abs(a[i].x - b[i].x) > Still || std::abs(a[i].y - b[i].y) > Still) {
            return true;
        }
    }
    return false;
}

std::vector<FrameRecord> Play(const fs::path& data, int rate) {
    fs::create_directories(data);
    Runtime::Options ro;
    ro.assetsRoot = SourceAssets();
    ro.dataDirectory = data;
    ro.registerComponents = Quillmere::RegisterGameComponents;
    ro.registerAssets = Quillmere::RegisterGameAssets;
    ro.engine.errorPolicy = ErrorPolicy::Log;
    ro.engine.seed = 5;
    ro.coalesceSoonSaves = true;
    Runtime runtime(ro);
    Engine& engine = runtime.GetEngine();
    // As the headless runner: a load takes the same frames however fast they run.
    engine.Scenes().SetWaitForBackgroundReads(true);
    engine.Scenes().LoadScene(0);
    auto script = Quillmere::App::LoadInputScript(SourceAssets() / "input" / "level-road.txt", 540, 960);
    if (!script) {
        throw std::runtime_error(script.Error());
    }
    const double end = (script->empty() ? 0.0 : script->back().time) + 1.0;
    engine.Extension<Input>().MakeSource<TimedInputSource>(engine, Vector2{540, 960}, std::move(script).Value());

    std::vector<FrameRecord> frames;
    FrameRecord current;
    float lastRotation = 0;
    // A reload replaces the scene at the start of a frame, before its steps: held as a reference.
    Ref<Transform> barbers;
    // After the world's own hook: the step's moves are done.
    Subscription stepped = engine.Hook(FrameStage::PhysicsStep).Subscribe([&] {
        if (const Transform* t = barbers.Get()) {
            const float r = t->Rotation();
            current.turns.push_back(Turn(lastRotation, r));
            lastRotation = r;
        }
    });
    const float delta = 1.0f / static_cast<float>(rate);
    while (engine.GetClock().time + 1e-9 < end) {
        Scene* scene = engine.ActiveScene();
        GameObject* pair = scene != nullptr ? scene->Find("Barbers") : nullptr;
        barbers = pair != nullptr ? &pair->GetTransform() : nullptr;
        if (pair != nullptr) {
            lastRotation = pair->GetTransform().Rotation();
            scene->Extension<CameraSystem>().SetScreenSize({540, 960});
        }
        current = {};
        engine.Frame(delta);
        scene = engine.ActiveScene();
        pair = scene != nullptr ? scene->Find("Barbers") : nullptr;
        if (pair == nullptr || barbers.Get() != &pair->GetTransform()) {
            frames.push_back({});
            continue;
        }
        const Transform* sides[2] = {pair->GetTransform().Find("Left"), pair->GetTransform().Find("Right")};
        auto* rotation = pair->GetComponent<Quillmere::Rotation>();
        if (sides[0] == nullptr || sides[1] == nullptr || rotation == nullptr) {
            throw std::runtime_error("the scene has no Barbers/Left, Barbers/Right and Rotation");
        }
        current.orbiting = rotation->IsOrbiting();
        for (int i = 0; i < 2; ++i) {
            current.simulation[i] = sides[i]->Position();
        }
        {
            DrawnPoses::Shown drawn(scene->Poses());
            for (int i = 0; i < 2; ++i) {
                current.drawn[i] = sides[i]->Position();
            }
        }
        frames.push_back(current);
    }
    return frames;
}

// Frames `from` - Lead to `from` + Block - 1 orbiting, every step in them one turn of the same size,
// and a step among the lead: the turning had begun before the block.
constexpr size_t Lead = 3; // at 120 Hz a 50 Hz step comes at least every third frame

bool Steady(const std::vector<FrameRecord>& frames, size_t from) {
    float turn = 0;
    for (size_t i = from - Lead; i < from + Block; ++i) {
        if (!frames[i].orbiting) {
            return false;
        }
        for (float t : frames[i].turns) {
            if (turn == 0) {
                turn = t;
            }
            if (t == 0 || std::abs(t - turn) > 1e-3f) {
                return false;
            }
        }
        if (i + 1 == from && turn == 0) {
            return false;
        }
    }
    return true;
}

Figures Measure(const fs::path& root, int rate) {
    const std::vector<FrameRecord> frames = Play(root / ("data-" + std::to_string(rate)), rate);
    Figures f;
    f.rate = rate;
    f.frames = static_cast<int>(frames.size());
    for (size_t from = Lead; from + Block <= frames.size();) {
        if (!Steady(frames, from)) {
            ++from;
            continue;
        }
        int simulation = 0;
        int drawn = 0;
        for (size_t i = from; i < from + Block; ++i) {
            simulation += Moved(frames[i].simulation, frames[i - 1].simulation) ? 1 : 0;
            drawn += Moved(frames[i].drawn, frames[i - 1].drawn) ? 1 : 0;
        }
        ++f.blocks;
        f.simulationMin = std::min(f.simulationMin, simulation);
        f.simulationMax = std::max(f.simulationMax, simulation);
        f.simulationSum += simulation;
        f.drawnMin = std::min(f.drawnMin, drawn);
        f.drawnMax = std::max(f.drawnMax, drawn);
        f.drawnSum += drawn;
        from += Block;
    }
    return f;
}

std::string Range(int min, int max, int sum, int blocks) {
    if (blocks == 0) {
        return "-";
    }
    char text[64];
    if (min == max) {
        std::snprintf(text, sizeof text, "%d of %d", min, Block);
    } else {
        std::snprintf(text, sizeof text, "%d to %d of %d (mean %.2f)", min, max, Block,
                      static_cast<double>(sum) / blocks);
    }
    return text;
}

std::string Table(const std::vector<Figures>& all) {
    std::string out = "| screen | frames played | blocks of 12 in steady orbit | simulation's pose changes on | "
                      "drawn pose changes on |\n|---|---|---|---|---|\n";
    for (const Figures& f : all) {
        out += "| " + std::to_string(f.rate) + " Hz | " + std::to_string(f.frames) + " | " + std::to_string(f.blocks) +
               " | " + Range(f.simulationMin, f.simulationMax, f.simulationSum, f.blocks) + " | " +
               Range(f.drawnMin, f.drawnMax, f.drawnSum, f.blocks) + " |\n";
    }
    return out;
}

void Write(const fs::path& page, const std::string& table) {
    std::ofstream out(page);
    out << "# Motion at the screen's rate\n\n"
           "Physics steps at the project's fixed step (50 Hz), the screen runs at the game's 120 Hz, or at\n"
           "60 Hz. What a step moves is drawn between its poses of the last two steps, by the fraction of a\n"
           "step the frame clock has reached (`platform/core/DrawnPoses.h`); the cameras follow the drawn\n"
           "pose, and the simulation never sees it.\n\n"
           "The road input (`assets/input/level-road.txt`, seed 5) played headless at each rate; over every\n"
           "12 frames of steady orbit, the frames on which the barbers' position differs from the frame\n"
           "before. The simulation's pose is where the last step left them, which is what was drawn\n"
           "before drawn poses. Twelve frames at 60 Hz last twice as long as at 120 Hz, and the road's\n"
           "taps turn the pair often: fewer blocks pass as steady at 60 Hz.\n\n"
        << table
        << "\nWritten by `./build/release/bench/bench_motion --write docs/motion.md`; run it again after a change.\n";
    if (!out) {
        throw std::runtime_error("cannot write " + page.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> page;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--write" && i + 1 < argc) {
            page = argv[++i];
        } else {
            std::fprintf(stderr, "bench_motion: unknown option %s\nusage: bench_motion [--write PAGE.md]\n",
                         key.c_str());
            return 2;
        }
    }
    char pattern[] = "/tmp/quillmere-bench-motion-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    int code = 0;
    try {
        std::vector<Figures> all;
        for (int rate : {120, 60}) {
            all.push_back(Measure(root, rate));
        }
        const std::string table = Table(all);
        std::fputs(table.c_str(), stdout);
        if (page) {
            Write(*page, table);
            std::printf("written to %s\n", page->string().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_motion: %s\n", e.what());
        code = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return code;
}
