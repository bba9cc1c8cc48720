#pragma once

// What bench_physics and bench_frame both build: a project on disk with the cutting, edge and hair
// layers, a runtime over it, 500 hairs placed by one seeded sequence (the same in our world and in
// a bare one), and two barbers turning about a pivot, each a razor and an edge.

#include "platform/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Bench {

constexpr int HairCount = 500;
constexpr float Area = 10;
constexpr int CutterLayer = 8;
constexpr int EdgeLayer = 9;
constexpr int HairLayer = 11;
constexpr float BarberArm = 1.2f;
constexpr float RazorRadius = 0.3f;
constexpr float EdgeRadius = 0.45f;

struct HairPlacement {
    float x, y, degrees;
};

// Which of a hair's three numbers is drawn first. bench_frame has always drawn the turn first (the
// order its first version's compiler happened to evaluate in); kept, so that its figures stay
// comparable with the ones before.
enum class DrawOrder { PositionFirst, TurnFirst };

// Hair after hair inside a square of side Area about the origin, turned anyhow; the same on every run.
class HairSequence {
public:
    explicit HairSequence(DrawOrder order = DrawOrder::PositionFirst) : _order(order) {}
    HairPlacement Next() {
        const float turnFirst = _order == DrawOrder::TurnFirst ? Draw() * 360 : 0;
        const float x = (Draw() - 0.5f) * Area;
        const float y = (Draw() - 0.5f) * Area;
        return {x, y, _order == DrawOrder::TurnFirst ? turnFirst : Draw() * 360};
    }

private:
    float Draw() {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<float>(_state >> 8) / static_cast<float>(1u << 24);
    }
    DrawOrder _order;
    uint32_t _state = 12345;
};

inline std::vector<HairPlacement> HairPlacements(DrawOrder order = DrawOrder::PositionFirst) {
    std::vector<HairPlacement> out;
    HairSequence hairs(order);
    for (int i = 0; i < HairCount; ++i) {
        out.push_back(hairs.Next());
    }
    return out;
}

// A fresh folder under /tmp named from `prefix`, removed with everything in it when this goes.
class TempRoot {
public:
    explicit TempRoot(const char* prefix) {
        char pattern[256];
        std::snprintf(pattern, sizeof pattern, "/tmp/%s-XXXXXX", prefix);
        if (::mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        _path = pattern;
    }
    ~TempRoot() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A runtime over a project written under `root`: those layers, hairs that ignore each other, the
// fixed step as written in `fixedTimestep`; the physics components and what `registerMore` adds.
// The engine's fixed step is `fixedDeltaTime` when given. Its scene is an empty one without gravity.
inline std::unique_ptr<Platform::Runtime> MakeRuntime(const std::filesystem::path& root, const char* fixedTimestep,
                                                      void (*registerMore)(Platform::ComponentRegistry&),
                                                      float fixedDeltaTime = 0) {
    std::filesystem::create_directories(root / "assets" / "scenes");
    std::ofstream(root / "assets" / "project.json") << R"({
      "fixedTimestep": )" << fixedTimestep << R"(,
      "layers": { "Default": 0, "Cutter": 8, "Edge": 9, "Hair": 11 },
      "ignoreCollisions": [["Hair", "Hair"]],
      "scenes": ["scenes/Unused.json"]
    })";
    Platform::Runtime::Options options;
    options.assetsRoot = root / "assets";
    options.dataDirectory = root / "data";
    options.registerComponents = [registerMore](Platform::ComponentRegistry& r) {
        if (r.Find("Rigidbody2D") == nullptr) {
            Platform::RegisterPhysicsComponents(r);
        }
        registerMore(r);
    };
    auto runtime = std::make_unique<Platform::Runtime>(options);
    if (fixedDeltaTime > 0) {
        runtime->GetEngine().SetFixedDeltaTime(fixedDeltaTime);
    }
    Platform::Scene& scene = runtime->GetEngine().Scenes().CreateEmpty("bench");
    scene.Extension<Platform::PhysicsWorld2D>().SetGravity({0, 0});
    return runtime;
}

// Two kinematic barbers an arm to each side of `barbers`, each with a razor and an edge circle.
inline void AddBarbers(Platform::Scene& scene, Platform::GameObject& barbers) {
    using namespace Platform;
    for (float side : {-1.0f, 1.0f}) {
        GameObject& barber = scene.CreateObject(side < 0 ? "Left" : "Right", &barbers.GetTransform());
        barber.GetTransform().SetLocalPosition({side * BarberArm, 0});
        auto& rb = barber.AddComponent<Rigidbody2D>();
        rb.SetBodyType(BodyType::Kinematic);
        rb.SetSleepMode(SleepMode::NeverSleep);
        for (const auto& [layer, radius] : {std::pair{CutterLayer, RazorRadius}, std::pair{EdgeLayer, EdgeRadius}}) {
            GameObject& part = scene.CreateObject(layer == CutterLayer ? "Razor" : "Edge", &barber.GetTransform());
            part.SetLayer(layer);
            auto& circle = part.AddComponent<CircleCollider2D>();
            circle.SetRadius(radius);
            circle.SetIsTrigger(true);
        }
    }
}

} // namespace Bench
