#pragma once

#include "platform/core/Math.h"
#include "support/TempDir.h"
#include "support/GameWorld.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmere {
class Rotation;
class IClickingController;
namespace MainMenu {
class CameraInMenu;
}
namespace Goal {
class Hairs;
class NextHairTooltip;
class TooltipArrow;
} // namespace Goal
namespace Gameplay::Rules {
class Borders;
}
} // namespace Quillmere
class Shavable;

namespace Testing {

class FaceFixture;

// What a test adds to the face: objects after the fixture's own, shipped sounds (names under
// assets/sounds) copied beside its assets, and a step after the load and the fixture's switches but
// before any component starts, where the composition root wires (so its subscriptions come before
// the goal's own).
struct FaceExtras {
    nlohmann::json objects = nlohmann::json::array();
    std::vector<std::string> sounds;
    std::function<void(FaceFixture&)> beforeStart;
};

// A small face for the player and goal tests: a main camera with the three shots, the two barbers on
// their rotator (left at (-1, 0), right at (1, 0)), hairs and border pieces where a test puts them,
// the hint arrow and the shaving noise. Layers: Cutter 8, Edge 9, Border 10, Hair 11; hairs and
// borders are cut or stood on by the Cutter layer; the Edge layer never touches hairs.
class FaceFixture {
public:
    struct HairSpec {
        HairSpec(Platform::Vector2 p, std::optional<int> dependency = std::nullopt, bool reward = false)
            : position(p), dependsOn(dependency), rewarded(reward) {}
        Platform::Vector2 position;
        std::optional<int> dependsOn; // index of another hair
        bool rewarded;
    };
    struct BorderSpec {
        BorderSpec(Platform::Vector2 p, Platform::Vector2 s = {0.5f, 0.5f}) : position(p), size(s) {}
        Platform::Vector2 position;
        Platform::Vector2 size;
    };
    using Hairs = std::vector<HairSpec>;
    using Pieces = std::vector<BorderSpec>;

    FaceFixture(std::vector<HairSpec> hairs, std::vector<BorderSpec> borders = {}, float speed = 90,
                nlohmann::json goalSettings = nlohmann::json::object(), FaceExtras extras = {});
    ~FaceFixture();

    TestWorld& World() { return *_world; }
    Platform::Scene& Scene() { return _world->Scene(); }
    template <class T>
    T& Get(const std::string& path) {
        auto* o = Scene().Find(path);
        if (o == nullptr || o->GetComponent<T>() == nullptr) {
            throw std::runtime_error("fixture has no " + path);
        }
        return *o->GetComponent<T>();
    }

    Quillmere::Rotation& Rotation();
    Quillmere::MainMenu::CameraInMenu& Camera();
    Quillmere::Goal::Hairs& Goal();
    Quillmere::Gameplay::Rules::Borders& Borders();
    Quillmere::Goal::TooltipArrow& Arrow();
    Shavable& Hair(int index);
    Platform::Transform& Left();
    Platform::Transform& Right();
    Platform::Transform& PlayerCamera();

    // Plays the composition root's part: camera, orbit, hint, goal and borders wired with a test
    // tap source; shows the hairs, lands the camera on the player and starts the orbit.
    void WireAndStart();
    // One handled tap, as the gameplay control does it: reverse the orbit, then raise Clicked.
    void Tap();
    Quillmere::Goal::NextHairTooltip& Hint() { return *_hint; }

    static constexpr int Cutter = 8;
    static constexpr int Edge = 9;

private:
    TempDir _assets{"quillmere-face"};
    std::unique_ptr<GameWorld> _world;
    std::unique_ptr<Quillmere::IClickingController> _taps;
    std::unique_ptr<Quillmere::Goal::NextHairTooltip> _hint;
    int _hairCount;
};

} // namespace Testing
