// The cost of one physics step of a level: 500 resting hair triggers and the two barbers orbiting
// through them, stepped through our physics layer and, in the same run, the same bodies stepped
// through Box2D directly. Prints microseconds per step for each and their ratio.
//
//   cmake --preset release && cmake --build build/release --target bench_physics
//   ./build/release/bench/bench_physics [--steps N] [--repeats R] [--mode both|ours|raw|frame] [--markdown PAGE.md]
//
// Instructions per step, free of timer noise: run one side alone under callgrind, collecting only
// inside its per-step function, and divide the total by the step count (warm-up steps are outside):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*StepOurs*' ./build/release/bench/bench_physics --mode ours --steps 2000 --repeats 1
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*StepRaw*' ./build/release/bench/bench_physics --mode raw --steps 2000 --repeats 1
//   callgrind_annotate callgrind.out.<pid> | head    # "PROGRAM TOTALS" Ir / 2000

#include "platform/Runtime.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

#include "HairField.h"
#include "Markdown.h"
#include "Timing.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Platform;
namespace fs = std::filesystem;

using namespace Bench;

// Times the same field of hairs and barbers in two worlds: Ours steps it through the engine's
// scene, Raw through Box2D directly. Each side counts its own steps and takes the barbers' pose
// from OrbitAt, so equal counts mean equal poses and the contacts can be compared. After a
// warm-up, main times the two in turn and keeps the fastest repeat of each. Whole engine frames
// come last, because they add a driver to the barbers that stays there.
constexpr float Dt = 0.02f;
constexpr int Warmup = 100; // long enough for the hairs to fall asleep

// The pivot between the barbers wanders over the field while they turn about it.
struct Orbit {
    float px, py, degrees;
};
// Depends on the step number alone, which keeps both sides on one path. Step 25 is t = 0.5 s and
// gives 90 degrees; a full turn takes 100 steps. The pivot's two rates differ, since equal ones
// would trace a single circle over and over.
Orbit OrbitAt(int step) {
    const float t = static_cast<float>(step) * Dt;
    return {3.5f * std::sin(0.7f * t), 3.5f * std::cos(0.53f * t), std::fmod(180.0f * t, 360.0f)};
}

// --- Ours ----------------------------------------------------------------------------------------

class CutCounter final : public Component {
public:
    static void Declare(ComponentDeclaration<CutCounter>&) {}
    // Shared by the counters of all hairs and never reset, so main subtracts the value it had
    // after the warm-up.
    static inline long enters = 0;

protected:
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
};

class OrbitDriver final : public Component {
public:
    static void Declare(ComponentDeclaration<OrbitDriver>&) {}
    int step = 0;

protected:
    void FixedUpdate() override {
        // The step is raised before use, so the field holds the last pose already taken and the
        // first frame goes on to the next one.
        const Orbit o = OrbitAt(++step);
        GetTransform().SetPositionAndRotation({o.px, o.py}, o.degrees);
    }
};

class Ours {
public:
    explicit Ours(const fs::path& root) {
        _runtime = MakeRuntime(root, "0.02", [](ComponentRegistry& r) {
            r.Register<CutCounter>("CutCounter");
            r.Register<OrbitDriver>("OrbitDriver");
        });
        Scene& scene = *_runtime->GetEngine().ActiveScene();
        _scene = &scene;

        GameObject& face = scene.CreateObject("Face");
        int i = 0;
        for (const HairPlacement& h : HairPlacements()) {
            GameObject& hair = scene.CreateObject("Hair " + std::to_string(i++), &face.GetTransform());
            hair.SetLayer(HairLayer);
            hair.GetTransform().SetPositionAndRotation({h.x, h.y}, h.degrees);
            hair.AddComponent<Rigidbody2D>().SetGravityScale(0);
            auto& box = hair.AddComponent<BoxCollider2D>();
            // The full size, where SetAsBox in Raw takes half extents: 0.04 by 0.3 here is 0.02 by
            // 0.15 there. Change both together, or the two sides no longer do the same work.
            box.SetSize({0.04f, 0.3f});
            box.SetIsTrigger(true);
            hair.AddComponent<CutCounter>();
        }
        _barbers = &scene.CreateObject("Barbers");
        AddBarbers(scene, *_barbers);
        _physics = &scene.Extension<PhysicsWorld2D>();
    }

    // Kept out of line so that callgrind can find it by name; a rename must also go into the
    // command at the top.
    [[gnu::noinline]] void StepOurs(int step) {
        const Orbit o = OrbitAt(step);
        _barbers->GetTransform().SetPositionAndRotation({o.px, o.py}, o.degrees);
        _physics->Step(Dt);
    }

    // The whole frame loop of the engine, one fixed step per frame, for comparison.
    void StartFrames(int step) { _barbers->AddComponent<OrbitDriver>().step = step; }
    // Does not move the barbers itself: StartFrames must have added the driver, and only once,
    // since each call adds another.
    [[gnu::noinline]] void FrameOurs() { _runtime->GetEngine().Frame(Dt); }

    int Contacts() const { return _physics->ContactCount(); }

private:
    std::unique_ptr<Runtime> _runtime;
    Scene* _scene = nullptr;
    GameObject* _barbers = nullptr;
    PhysicsWorld2D* _physics = nullptr;
};

// --- Box2D alone ----------------------------------------------------------------------------------

class Raw : public b2ContactListener {
public:
    Raw() : _world(b2Vec2(0, 0)) {
        _world.SetContactListener(this);
        for (const HairPlacement& h : HairPlacements()) {
            b2BodyDef def;
            // Dynamic although the hairs rest: Box2D makes no contacts between two bodies that are
            // both static or kinematic, and the barbers are kinematic.
            def.type = b2_dynamicBody;
            def.position.Set(h.x, h.y);
            def.angle = h.degrees * b2_pi / 180.0f;
            def.gravityScale = 0;
            def.angularDamping = 0.05f;
            b2Body* body = _world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.02f, 0.15f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1;
            fd.isSensor = true;
            fd.filter.categoryBits = 1u << HairLayer;
            // Everything but the hairs' own layer, so hairs do not pair with each other. Layer 3,
            // say, would give category 8 and mask 0xFFF7. The filter has 16 bits, so a layer must
            // be below 16.
            fd.filter.maskBits = static_cast<uint16>(0xFFFFu & ~(1u << HairLayer));
            body->CreateFixture(&fd);
        }
        for (int i = 0; i < 2; ++i) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            // Box2D updates a contact only while one of its bodies is awake. The hairs sleep, so
            // the barbers must not.
            def.allowSleep = false;
            _barbers[i] = _world.CreateBody(&def);
            // Two circles on each barber make two fixtures, so a hair that meets both counts as
            // two enters.
            for (const auto& [layer, radius] : {std::pair{CutterLayer, RazorRadius}, std::pair{EdgeLayer, EdgeRadius}}) {
                b2CircleShape circle;
                circle.m_radius = radius;
                b2FixtureDef fd;
                fd.shape = &circle;
                fd.isSensor = true;
                fd.filter.categoryBits = static_cast<uint16>(1u << layer);
                fd.filter.maskBits = 0xFFFF;
                _barbers[i]->CreateFixture(&fd);
            }
        }
    }

    // As a game would: note who met whom, act on it after the step.
    struct Event {
        uintptr_t a, b;
        bool begin;
    };
    void BeginContact(b2Contact* c) override { Note(*c, true); }
    void EndContact(b2Contact* c) override { Note(*c, false); }
    void Note(b2Contact& c, bool begin) {
        _events.push_back({c.GetFixtureA()->GetUserData().pointer, c.GetFixtureB()->GetUserData().pointer, begin});
    }

    [[gnu::noinline]] void StepRaw(int step) {
        const Orbit o = OrbitAt(step);
        const float a = o.degrees * b2_pi / 180.0f;
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            // The barbers sit on opposite sides of the pivot: at 90 degrees the first is BarberArm
            // below it and the second BarberArm above.
            _barbers[i]->SetTransform({o.px + side * BarberArm * std::cos(a), o.py + side * BarberArm * std::sin(a)}, a);
        }
        // Cleared before the step, so the loop below counts this step's events alone. The vector
        // keeps its capacity, which spares most steps an allocation.
        _events.clear();
        _world.Step(Dt, 8, 3);
        for (const Event& e : _events) {
            enters += e.begin ? 1 : 0;
        }
    }

    // Box2D counts pairs whose bounding boxes overlap, so this can exceed the number of fixtures
    // that really touch.
    int Contacts() const { return _world.GetContactCount(); }
    long enters = 0;

private:
    b2World _world;
    b2Body* _barbers[2]{};
    std::vector<Event> _events;
};

template <class F>
double MicrosPerStep(int steps, F&& step) {
    return Bench::TimePerCall<std::micro>(steps, step);
}

} // namespace

int main(int argc, char** argv) {
    Bench::Page page(argc, argv);
    page.Section("bench_physics");
    int steps = 5000;
    int repeats = 5;
    std::string mode = "both";
    // Options are read as pairs. A last word without a value is ignored, and an unknown key is
    // skipped with its value, which lets --markdown through to the page, built from the same
    // arguments.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--steps") {
            steps = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--repeats") {
            repeats = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--mode") {
            mode = argv[i + 1];
        }
    }
    const TempRoot temp("quillmere-bench");
    const fs::path& root = temp.Path();
    const bool ours = mode == "both" || mode == "ours";
    const bool raw = mode == "both" || mode == "raw";
    const bool frames = mode == "both" || mode == "frame";
    double bestOurs = 1e30;
    double bestRaw = 1e30;
    double bestFrame = 1e30;
    {
        Ours o(root);
        Raw r;
        int stepOurs = 0;
        int stepRaw = 0;
        // Frame mode warms up through StepOurs too, since the driver is not there yet.
        for (int i = 0; i < Warmup; ++i) {
            if (ours || frames) {
                o.StepOurs(++stepOurs);
            }
            if (raw) {
                r.StepRaw(++stepRaw);
            }
        }
        const long oursEntersBefore = CutCounter::enters;
        const long rawEntersBefore = r.enters;
        // Both sides are timed within each repeat, so a slow spell of the machine is less likely
        // to hit only one. The step counters run on through the repeats, so the barbers continue
        // along their path instead of starting over.
        for (int k = 0; k < repeats; ++k) {
            if (ours) {
                bestOurs = std::min(bestOurs, MicrosPerStep(steps, [&](int) { o.StepOurs(++stepOurs); }));
            }
            if (raw) {
                bestRaw = std::min(bestRaw, MicrosPerStep(steps, [&](int) { r.StepRaw(++stepRaw); }));
            }
        }
        if (ours && raw) {
            // Averages over the timed steps alone: with 5000 steps and 5 repeats the difference is
            // divided by 25000.
            std::printf("enters per step: ours %.3f, raw %.3f; contacts now: ours %d, raw %d\n",
                        static_cast<double>(CutCounter::enters - oursEntersBefore) / (steps * repeats),
                        static_cast<double>(r.enters - rawEntersBefore) / (steps * repeats), o.Contacts(), r.Contacts());
        }
        if (frames) {
            // Must follow the timing of StepOurs, because the driver cannot be taken off again
            // here. With the defaults stepOurs is 25100 by now, so the first frame takes pose
            // 25101.
            o.StartFrames(stepOurs);
            for (int k = 0; k < repeats; ++k) {
                bestFrame = std::min(bestFrame, MicrosPerStep(steps, [&](int) { o.FrameOurs(); }));
            }
        }
    }

    std::printf("%d hairs, 2 barbers, %d steps x %d repeats (best):\n", HairCount, steps, repeats);
    if (ours) {
        std::printf("  ours (PhysicsWorld2D::Step)  %8.2f us/step\n", bestOurs);
    }
    if (raw) {
        std::printf("  raw  (b2World::Step)         %8.2f us/step\n", bestRaw);
    }
    if (ours && raw) {
        std::printf("  ratio ours / raw             %8.2f\n", bestOurs / bestRaw);
    }
    if (frames) {
        std::printf("  whole engine frame           %8.2f us/frame (one step, 500 objects' hooks)\n", bestFrame);
    }
    // Only mode "both" sets all three flags, so a run of one side adds no table.
    if (page.Wanted() && ours && raw && frames) {
        page.Header({"one physics step, " + std::to_string(HairCount) + " hairs and 2 barbers (best of " +
                         std::to_string(repeats) + " x " + std::to_string(steps) + ")",
                     "us"});
        page.Row({"ours (`PhysicsWorld2D::Step`)", Bench::Page::Fixed(bestOurs, 2)});
        page.Row({"bare Box2D (`b2World::Step`)", Bench::Page::Fixed(bestRaw, 2)});
        page.Row({"ratio ours / bare", Bench::Page::Fixed(bestOurs / bestRaw, 2)});
        page.Row({"the whole engine frame around one step", Bench::Page::Fixed(bestFrame, 2)});
    }
    return page.Write() ? 0 : 1;
}
