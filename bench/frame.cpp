// The cost of a whole game frame (input, components' hooks, physics steps, triggers, streams,
// sequences, cameras; no drawing), headless, against the bare Box2D step of the same bodies in the
// same run. The bare world is a mirror of ours: before each frame's steps it takes over the poses,
// types, enabled and awake flags and fixtures our world has (untimed), then only its Step is timed,
// as often as our frame stepped. Three cases:
//   live   500 hair triggers awake and two barbers orbiting through them (as bench_physics)
//   shaped 500 hairs as a level has them: most hidden (inactive objects) or with their body off,
//          each with components that override no hook, a few that update
//   level  the shipped level with the most hairs, played by its scripted input from start to win
//
//   cmake --preset release && cmake --build build/release --target bench_frame
//   ./build/release/bench/bench_frame [--case live|shaped|level|all] [--frames N] [--repeats R] [--markdown PAGE.md]
//       level case: [--step S] physics step (default the project's; 0.008333333 for 120 Hz),
//                   [--level-frames N] stop after N frames, [--hairs N] keep N of the level's hairs
//   The cost of a hair: the same frames with all hairs and with part of them, e.g.
//     --case level --level-frames 7200 --repeats 1   and the same with --hairs 100
//
// Instructions, free of timer noise (one run gives both sides; "Ir" of each function, inclusive, over
// the measured frames only; the warm-up runs in functions of its own):
//   valgrind --tool=callgrind --callgrind-out-file=cg.out ./build/release/bench/bench_frame --case live --frames 2000 --repeats 1
//   callgrind_annotate --inclusive=yes cg.out | grep -E 'OurFrame|RawSteps'   # divide by the frames

#include "platform/Runtime.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneManager.h"


#include "HairField.h"
#include "LevelRun.h"
#include "Markdown.h"

#include <nlohmann/json.hpp>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace Platform;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float FrameDelta = 1.0f / 120;
constexpr double FrameBudgetMs = 1000.0 / 120;

// --- The bare world ------------------------------------------------------------------------------

// Box2D alone, holding what our world holds. Its filter is the project's layer matrix read from a
// table, as a bare game with more than 16 layers would need too; its listener notes the pairs.
class RawMirror final : public b2ContactListener, public b2ContactFilter {
public:
    explicit RawMirror(const Project& project) : _project(project), _world(b2Vec2(0, -9.81f)) {
        _world.SetContactListener(this);
        _world.SetContactFilter(this);
    }

    // Untimed: makes the bare world hold the bodies of `source` as they are now.
    void Sync(const b2World& source) {
        _world.SetGravity(source.GetGravity());
        ++_generation;
        for (const b2Body* from = source.GetBodyList(); from != nullptr; from = from->GetNext()) {
            Entry& e = _bodies[from];
            const uint64_t shape = ShapeKey(*from);
            if (e.body != nullptr && e.shape != shape) {
                _world.DestroyBody(e.body);
                e.body = nullptr;
            }
            if (e.body == nullptr) {
                e.body = Copy(*from);
                e.shape = shape;
            }
            e.seen = _generation;
            b2Body& to = *e.body;
            if (to.GetType() != from->GetType()) {
                to.SetType(from->GetType());
            }
            if (to.IsEnabled() != from->IsEnabled()) {
                to.SetEnabled(from->IsEnabled());
            }
            if (!(to.GetPosition() == from->GetPosition()) || to.GetAngle() != from->GetAngle()) {
                to.SetTransform(from->GetPosition(), from->GetAngle());
            }
            if (from->GetType() != b2_staticBody) {
                to.SetLinearVelocity(from->GetLinearVelocity());
                to.SetAngularVelocity(from->GetAngularVelocity());
            }
            if (to.IsAwake() != from->IsAwake()) {
                to.SetAwake(from->IsAwake());
            }
            // Layers may change under a fixture: refilter as our world does.
            const b2Fixture* f = from->GetFixtureList();
            for (b2Fixture* g = to.GetFixtureList(); g != nullptr && f != nullptr; g = g->GetNext(), f = f->GetNext()) {
                const uintptr_t layer = LayerOf(*f);
                if (g->GetUserData().pointer != layer) {
                    g->GetUserData().pointer = layer;
                    g->Refilter();
                }
            }
        }
        for (auto it = _bodies.begin(); it != _bodies.end();) {
            if (it->second.seen != _generation) {
                _world.DestroyBody(it->second.body);
                it = _bodies.erase(it);
            } else {
                ++it;
            }
        }
    }

    [[gnu::noipa]] void RawSteps(int steps, float dt) { Steps(steps, dt); }
    [[gnu::noipa]] void RawWarmUpSteps(int steps, float dt) { Steps(steps, dt); }
    void Steps(int steps, float dt) {
        for (int i = 0; i < steps; ++i) {
            _events.clear();
            _world.Step(dt, 8, 3);
            for (const Event& e : _events) {
                enters += e.begin ? 1 : 0;
            }
        }
    }

    void BeginContact(b2Contact* c) override { Note(*c, true); }
    void EndContact(b2Contact* c) override { Note(*c, false); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return _project.Collides(static_cast<int>(a->GetUserData().pointer), static_cast<int>(b->GetUserData().pointer));
    }

    int BodyCount() const { return _world.GetBodyCount(); }
    long enters = 0;

private:
    struct Entry {
        b2Body* body = nullptr;
        uint64_t shape = 0;
        uint64_t seen = 0;
    };
    struct Event {
        const b2Fixture* a;
        const b2Fixture* b;
        bool begin;
    };

    static uintptr_t LayerOf(const b2Fixture& f) {
        // Our world tags each fixture with its collider (the accessor is not const in Box2D).
        const auto* c = reinterpret_cast<const Collider2D*>(const_cast<b2Fixture&>(f).GetUserData().pointer); // NOLINT
        return c != nullptr ? static_cast<uintptr_t>(c->GetGameObject().Layer()) : 0;
    }
    // Fixtures made again or reshaped (our world reshapes in place) make the copy again.
    static uint64_t ShapeKey(const b2Body& body) {
        uint64_t key = 1469598103934665603ull;
        auto mix = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
        for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
            mix(reinterpret_cast<uintptr_t>(f));
            mix(f->IsSensor() ? 1 : 0);
            const b2Shape& s = *f->GetShape();
            mix(static_cast<uint64_t>(s.m_type));
            b2AABB box;
            s.ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
            for (float v : {box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y, s.m_radius}) {
                uint32_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                mix(bits);
            }
        }
        return key;
    }

    b2Body* Copy(const b2Body& from) {
        b2BodyDef def;
        def.type = from.GetType();
        def.position = from.GetPosition();
        def.angle = from.GetAngle();
        def.linearVelocity = from.GetLinearVelocity();
        def.angularVelocity = from.GetAngularVelocity();
        def.linearDamping = from.GetLinearDamping();
        def.angularDamping = from.GetAngularDamping();
        def.allowSleep = from.IsSleepingAllowed();
        def.awake = from.IsAwake();
        def.fixedRotation = from.IsFixedRotation();
        def.bullet = from.IsBullet();
        def.enabled = from.IsEnabled();
        def.gravityScale = from.GetGravityScale();
        b2Body* body = _world.CreateBody(&def);
        // Box2D prepends fixtures: copy them in reverse so both lists run in the same order.
        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* f = from.GetFixtureList(); f != nullptr; f = f->GetNext()) {
            fixtures.push_back(f);
        }
        for (auto it = fixtures.rbegin(); it != fixtures.rend(); ++it) {
            const b2Fixture& f = **it;
            b2FixtureDef fd;
            fd.shape = f.GetShape();
            fd.friction = f.GetFriction();
            fd.restitution = f.GetRestitution();
            fd.density = f.GetDensity();
            fd.isSensor = f.IsSensor();
            fd.userData.pointer = LayerOf(f);
            body->CreateFixture(&fd);
        }
        b2MassData mass;
        from.GetMassData(&mass);
        body->SetMassData(&mass);
        return body;
    }

    void Note(b2Contact& c, bool begin) { _events.push_back({c.GetFixtureA(), c.GetFixtureB(), begin}); }

    const Project& _project;
    b2World _world;
    std::unordered_map<const b2Body*, Entry> _bodies;
    std::vector<Event> _events;
    uint64_t _generation = 0;
};

// --- Synthetic scenes -------------------------------------------------------------------------------

using namespace Bench;

// A hair's own logic: hears its cuts, nothing every frame.
class BenchHair final : public Component {
public:
    static void Declare(ComponentDeclaration<BenchHair>&) {}
    static inline long enters = 0;

protected:
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
};

// Stands in for what overrides no hook: renderers, settings holders.
class BenchDecor final : public Component {
public:
    static void Declare(ComponentDeclaration<BenchDecor>&) {}
};

// Something that works every frame (a blinking outline, a counter).
class BenchTicker final : public Component {
public:
    static void Declare(ComponentDeclaration<BenchTicker>&) {}
    float phase = 0;

protected:
    void Update() override { phase = std::fmod(phase + static_cast<float>(Time().deltaTime), 1.0f); }
};

// Turns the barbers about a wandering pivot, once per physics step.
class BenchOrbit final : public Component {
public:
    static void Declare(ComponentDeclaration<BenchOrbit>&) {}

protected:
    void FixedUpdate() override {
        const float t = static_cast<float>(Time().fixedTime);
        GetTransform().SetPositionAndRotation({3.5f * std::sin(0.7f * t), 3.5f * std::cos(0.53f * t)},
                                              std::fmod(180.0f * t, 360.0f));
    }
};

struct Shape {
    int hidden = 0;   // of HairCount: objects inactive
    int disabled = 0; // of HairCount: body not simulated
    int decor = 0;    // components per hair that override nothing
    int tickers = 0;  // objects with an Update
};

std::unique_ptr<Runtime> MakeSynthetic(const fs::path& root, const Shape& shape) {
    auto runtime = MakeRuntime(root, "0.008333333", [](ComponentRegistry& r) {
        r.Register<BenchHair>("BenchHair");
        r.Register<BenchDecor>("BenchDecor");
        r.Register<BenchTicker>("BenchTicker");
        r.Register<BenchOrbit>("BenchOrbit");
    }, FrameDelta);
    Scene& scene = *runtime->GetEngine().ActiveScene();
    GameObject& face = scene.CreateObject("Face");
    HairSequence placements(DrawOrder::TurnFirst);
    for (int i = 0; i < HairCount; ++i) {
        const HairPlacement h = placements.Next();
        GameObject& hair = scene.CreateObject("Hair " + std::to_string(i), &face.GetTransform());
        hair.SetLayer(HairLayer);
        hair.GetTransform().SetPositionAndRotation({h.x, h.y}, h.degrees);
        for (int k = 0; k < shape.decor; ++k) {
            hair.AddComponent<BenchDecor>();
        }
        auto& rb = hair.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(0);
        auto& box = hair.AddComponent<BoxCollider2D>();
        box.SetSize({0.04f, 0.3f});
        box.SetIsTrigger(true);
        hair.AddComponent<BenchHair>();
        if (i < shape.hidden) {
            hair.SetActive(false);
        } else if (i < shape.hidden + shape.disabled) {
            rb.SetSimulated(false);
        }
    }
    for (int i = 0; i < shape.tickers; ++i) {
        scene.CreateObject("Ticker " + std::to_string(i)).AddComponent<BenchTicker>();
    }
    GameObject& barbers = scene.CreateObject("Barbers");
    barbers.AddComponent<BenchOrbit>();
    AddBarbers(scene, barbers);
    return runtime;
}

// --- The shipped level ----------------------------------------------------------------------------

fs::path SourceAssets() { return fs::path(QUILLMERE_BENCH_ASSETS); }

// The monster prefab with the most hairs, and its level number ("level23.json" -> 23).
std::pair<int, int> HeaviestLevel() {
    int best = 0;
    int bestHairs = -1;
    for (const auto& entry : fs::directory_iterator(SourceAssets() / "prefabs" / "monsters")) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("level", 0) != 0) {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int hairs = 0;
        for (size_t at = text.find("\"Shavable\""); at != std::string::npos; at = text.find("\"Shavable\"", at + 1)) {
            ++hairs;
        }
        if (hairs > bestHairs) {
            bestHairs = hairs;
            best = std::atoi(name.c_str() + 5);
        }
    }
    return {best, bestHairs};
}

// A copy of the assets whose level keeps only `keep` of its plain hairs (spread over the face; the
// insects and the hairs others fall with stay), for the cost of a hair: the same play with fewer.
// Returns how many hairs the level has then.
int ThinnedAssets(const fs::path& to, int level, int keep) {
    fs::copy(SourceAssets(), to, fs::copy_options::recursive);
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.json", level);
    const fs::path file = to / "prefabs" / "monsters" / name;
    std::ifstream in(file);
    nlohmann::json doc = nlohmann::json::parse(in);
    in.close();
    const std::string rootName = doc["root"]["name"].get<std::string>();
    // Paths of the plain hairs, and of those some hair falls with.
    std::vector<std::string> plain;
    std::vector<std::string> needed;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node,
                                                                               const std::string& path) {
        for (const auto& c : node.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "Shavable") {
                plain.push_back(path);
            }
            if (c.contains("_dependency") && c["_dependency"].is_string()) {
                needed.push_back(c["_dependency"].get<std::string>());
            }
        }
        for (const auto& child : node.value("children", nlohmann::json::array())) {
            walk(child, path + "/" + child["name"].get<std::string>());
        }
    };
    walk(doc["root"], rootName);
    std::vector<std::string> droppable;
    for (const std::string& p : plain) {
        if (std::find(needed.begin(), needed.end(), p) == needed.end()) {
            droppable.push_back(p);
        }
    }
    const int total = static_cast<int>(plain.size());
    const int drop = std::clamp(total - keep, 0, static_cast<int>(droppable.size()));
    std::vector<std::string> dropped;
    for (int i = 0; i < drop; ++i) { // evenly spread over the droppable ones
        dropped.push_back(droppable[static_cast<size_t>(i) * droppable.size() / static_cast<size_t>(drop)]);
    }
    const auto isDropped = [&](const std::string& p) { return std::find(dropped.begin(), dropped.end(), p) != dropped.end(); };
    nlohmann::json empty = nlohmann::json::array();
    std::function<void(nlohmann::json&, const std::string&)> prune = [&](nlohmann::json& node, const std::string& path) {
        for (auto& c : node.contains("components") ? node["components"] : empty) {
            for (auto& [key, value] : c.items()) {
                if (value.is_array()) {
                    nlohmann::json kept = nlohmann::json::array();
                    for (const auto& v : value) {
                        if (!(v.is_string() && isDropped(v.get<std::string>()))) {
                            kept.push_back(v);
                        }
                    }
                    value = kept;
                }
            }
        }
        if (!node.contains("children")) {
            return;
        }
        nlohmann::json kept = nlohmann::json::array();
        for (auto& child : node["children"]) {
            const std::string childPath = path + "/" + child["name"].get<std::string>();
            if (!isDropped(childPath)) {
                prune(child, childPath);
                kept.push_back(child);
            }
        }
        node["children"] = kept;
    };
    prune(doc["root"], rootName);
    std::ofstream(file) << doc.dump(1);
    return total - drop;
}

std::unique_ptr<Runtime> MakeLevel(const fs::path& root, int level, float fixedStep, const fs::path& assets,
                                   double& endTime) {
    return Bench::StartLevel(root, level, fixedStep, assets, SourceAssets() / "input" / "levels", &endTime);
}

// --- Running ------------------------------------------------------------------------------------------

struct Totals {
    double oursSeconds = 0;
    double rawSeconds = 0;
    double worstFrameMs = 0;
    long frames = 0;
    long steps = 0;
};

class Runner {
public:
    explicit Runner(Runtime& runtime) : _runtime(runtime) {}

    // Apart, so that callgrind can tell the measured frames from the warm-up.
    [[gnu::noipa]] void OurFrame() { _runtime.GetEngine().Frame(FrameDelta); }
    [[gnu::noipa]] void OurWarmUpFrame() { _runtime.GetEngine().Frame(FrameDelta); }

    // One frame of ours, then the bare world as many steps as ours took.
    void Frame(Totals& totals, bool measured = true) {
        Engine& engine = _runtime.GetEngine();
        if (Scene* scene = engine.ActiveScene()) {
            scene->Extension<CameraSystem>().SetScreenSize({540, 960});
        }
        const double fixedBefore = engine.GetClock().fixedTime;
        const auto a = Clock::now();
        if (measured) {
            OurFrame();
        } else {
            OurWarmUpFrame();
        }
        const auto b = Clock::now();
        const int steps =
            static_cast<int>(std::lround((engine.GetClock().fixedTime - fixedBefore) / engine.GetClock().fixedDeltaTime));
        double rawSeconds = 0;
        if (Scene* scene = engine.ActiveScene(); scene != nullptr && steps > 0) {
            if (auto* world = scene->FindExtension<PhysicsWorld2D>()) {
                if (world != _mirrored) {
                    _raw = std::make_unique<RawMirror>(_runtime.GetProject());
                    _mirrored = world;
                }
                // Before the steps: our world's state as it was before its own steps would be fairer, but
                // the next frame's steps start from this one anyway; the bodies and their flags agree.
                _raw->Sync(world->NativeWorld());
                const auto c = Clock::now();
                if (measured) {
                    _raw->RawSteps(steps, engine.GetClock().fixedDeltaTime);
                } else {
                    _raw->RawWarmUpSteps(steps, engine.GetClock().fixedDeltaTime);
                }
                rawSeconds = std::chrono::duration<double>(Clock::now() - c).count();
            }
        }
        const double ours = std::chrono::duration<double>(b - a).count();
        totals.oursSeconds += ours;
        totals.rawSeconds += rawSeconds;
        totals.worstFrameMs = std::max(totals.worstFrameMs, ours * 1000);
        totals.frames += 1;
        totals.steps += steps;
    }

    int RawBodies() const { return _raw ? _raw->BodyCount() : 0; }

private:
    Runtime& _runtime;
    std::unique_ptr<RawMirror> _raw;
    const PhysicsWorld2D* _mirrored = nullptr;
};

// Where the figures also go with --markdown.
Bench::Page* figures = nullptr;

void Print(const char* name, const Totals& t, int bodies) {
    const double oursUs = t.oursSeconds / static_cast<double>(t.frames) * 1e6;
    const double rawUs = t.rawSeconds / static_cast<double>(t.frames) * 1e6;
    if (figures != nullptr) {
        figures->Row({name, std::to_string(t.frames), std::to_string(bodies), Bench::Page::Fixed(oursUs, 2),
                      Bench::Page::Fixed(oursUs / (FrameBudgetMs * 10), 2), Bench::Page::Fixed(t.worstFrameMs, 2),
                      Bench::Page::Fixed(rawUs, 2), Bench::Page::Fixed(rawUs > 0 ? oursUs / rawUs : 0.0, 2)});
    }
    std::printf("%-7s %6ld frames, %6ld steps, %4d bodies: game frame %8.2f us (%5.2f %% of 8.33 ms, worst %6.2f ms), "
                "bare Box2D %8.2f us, ratio %5.2f\n",
                name, t.frames, t.steps, bodies, oursUs, oursUs / (FrameBudgetMs * 10), t.worstFrameMs, rawUs,
                rawUs > 0 ? oursUs / rawUs : 0.0);
}

Totals Best(const Totals& a, const Totals& b) {
    if (a.frames == 0) {
        return b;
    }
    return b.oursSeconds / static_cast<double>(b.frames) < a.oursSeconds / static_cast<double>(a.frames) ? b : a;
}

void RunSynthetic(const char* name, const Shape& shape, const fs::path& root, int frames, int repeats) {
    auto runtime = MakeSynthetic(root / name, shape);
    Runner runner(*runtime);
    Totals warm;
    for (int i = 0; i < 120; ++i) { // long enough for the resting hairs to fall asleep
        runner.Frame(warm, false);
    }
    Totals best;
    for (int r = 0; r < repeats; ++r) {
        Totals t;
        for (int i = 0; i < frames; ++i) {
            runner.Frame(t);
        }
        best = Best(best, t);
    }
    Print(name, best, runner.RawBodies());
}

void RunLevel(const fs::path& root, int repeats, float fixedStep, int keepHairs, long frameLimit) {
    const auto [level, shipped] = HeaviestLevel();
    fs::path assets = SourceAssets();
    int hairs = shipped;
    if (keepHairs >= 0) {
        assets = root / "thinned-assets";
        hairs = ThinnedAssets(assets, level, keepHairs);
    }
    std::printf("level   level%02d.json (%d hairs%s), played by input/levels/level%02d.txt at 1/120 s a frame, physics "
                "%s\n",
                level, hairs, keepHairs >= 0 ? (" of " + std::to_string(shipped)).c_str() : "", level,
                fixedStep > 0 ? ("every " + std::to_string(fixedStep) + " s").c_str() : "at the project's step");
    Totals best;
    double bestWall = 0;
    double gameTime = 0;
    int levelAfter = 0;
    for (int r = 0; r < repeats; ++r) {
        double endTime = 0;
        auto runtime = MakeLevel(root / ("level-" + std::to_string(r)), level, fixedStep, assets, endTime);
        Engine& engine = runtime->GetEngine();
        Runner runner(*runtime);
        Totals t;
        const auto start = Clock::now();
        while (engine.GetClock().time + 1e-9 < endTime && (frameLimit <= 0 || t.frames < frameLimit)) {
            runner.Frame(t);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        gameTime = engine.GetClock().time;
        levelAfter = runtime->Prefs().GetInt("Level");
        if (best.frames == 0 || t.oursSeconds < best.oursSeconds) {
            bestWall = wall;
        }
        best = Best(best, t);
        if (r == repeats - 1) {
            Print("level", best, runner.RawBodies());
        }
    }
    std::printf("level   %.2f s of game time, saved level %d after it; game frames alone run at %.0fx real time (the loop "
                "with the mirror: %.0fx)\n",
                gameTime, levelAfter, gameTime / best.oursSeconds, gameTime / bestWall);
    if (figures != nullptr) {
        figures->Text("The level case is level" + std::to_string(level) + ".json (" + std::to_string(hairs) +
                      " hairs) played by `input/levels/level" + (level < 10 ? "0" : "") + std::to_string(level) +
                      ".txt`: " + Bench::Page::Fixed(gameTime, 2) + " s of game time, saved level " +
                      std::to_string(levelAfter) + " after it; its game frames alone run at " +
                      Bench::Page::Fixed(gameTime / best.oursSeconds, 0) + "x real time.");
    }
}

} // namespace

int main(int argc, char** argv) {
    Bench::Page page(argc, argv);
    page.Section("bench_frame");
    std::string which = "all";
    int frames = 3000;
    int repeats = 3;
    float step = 0; // the project's
    int keepHairs = -1; // all
    long levelFrames = 0; // to the end of the input
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--case") {
            which = argv[i + 1];
        } else if (key == "--frames") {
            frames = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--hairs") {
            keepHairs = std::max(0, std::atoi(argv[i + 1]));
        } else if (key == "--level-frames") {
            levelFrames = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--step") {
            step = static_cast<float>(std::atof(argv[i + 1]));
        } else if (key == "--repeats") {
            repeats = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "bench_frame: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    const TempRoot temp("quillmere-bench-frame");
    const fs::path& root = temp.Path();
    std::printf("whole frames of 1/120 s, best of %d; bare Box2D = the same bodies stepped as often, same run\n", repeats);
    if (page.Wanted()) {
        figures = &page;
        page.Header({"case (best of " + std::to_string(repeats) + ")", "frames", "bodies", "game frame (us)",
                     "of 8.33 ms (%)", "worst frame (ms)", "bare Box2D (us)", "ratio"});
    }
    int code = 0;
    try {
        if (which == "all" || which == "live") {
            RunSynthetic("live", Shape{0, 0, 1, 0}, root, frames, repeats);
        }
        if (which == "all" || which == "shaped") {
            RunSynthetic("shaped", Shape{300, 150, 2, 20}, root, frames, repeats);
        }
        if (which == "all" || which == "level") {
            RunLevel(root, repeats, step, keepHairs, levelFrames);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_frame: %s\n", e.what());
        code = 1;
    }
    if (code == 0 && !page.Write()) {
        code = 1;
    }
    return code;
}
