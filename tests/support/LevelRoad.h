#pragma once

#include "platform/core/Math.h"
#include "platform/input/InputState.h"
#include "platform/core/Scene.h"
#include "support/GameWorld.h"
#include "autoplay/ShavingBot.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Platform {
class GameObject;
class ScriptedInputSource;
} // namespace Platform
namespace Quillmere {
class Rotation;
namespace Goal {
class Hairs;
}
namespace MainMenu {
class MonsterView;
}
} // namespace Quillmere

namespace Testing {

// The shipped game on a data folder, played as a player plays it: presses, moves and releases at
// screen points through a scripted pointer, frame by frame at a fixed delta. Every frame goes through
// Step, so `afterFrame` sees each of them (a recorder of the input, a screenshot).
class LevelRoad {
public:
    struct Settings {
        std::filesystem::path data; // empty: a fresh folder of the world's own
        uint64_t seed = 7;
        float delta = 1.0f / 60.0f;
        // The screen the UI is laid out for and input lands on, set before every frame as the runner does.
        std::optional<Platform::Vector2> screen;
        std::function<void(LevelRoad&)> afterFrame;
    };

    LevelRoad();
    explicit LevelRoad(const std::filesystem::path& data);
    explicit LevelRoad(Settings settings);
    ~LevelRoad();

    GameWorld& World() { return *_world; }
    Platform::Scene& S();
    float Delta() const { return _settings.delta; }
    double Now();

    void Step(int frames = 1);
    void StepSeconds(double seconds);
    // Steps until `done` holds or `seconds` of game time have passed; whether it held.
    bool StepUntil(const std::function<bool()>& done, double seconds);
    // Steps, giving the background load a moment between frames, until the active scene is no longer
    // `old` (false after a minute of waiting).
    bool StepUntilTheSceneIsReplaced(const Platform::Scene* old);

    template <class T> T& One() {
        auto all = S().FindComponents<T>();
        if (all.size() != 1) {
            throw std::runtime_error("the scene has " + std::to_string(all.size()) + " of a component, not one");
        }
        return *all.front();
    }
    Platform::GameObject& Get(const std::string& path);
    bool Active(const std::string& path);
    float TextAlpha(const std::string& path);
    std::string Text(const std::string& path);

    Quillmere::MainMenu::MonsterView& Monster();
    Quillmere::Goal::Hairs& Goal();
    // A direct child of the level's monster copy, by name ("Bubble", "Photos").
    Platform::GameObject& MonsterPart(const std::string& name);
    const std::filesystem::path& FaceSprite();
    Quillmere::Rotation& Orbit();

    int Started(const std::string& clip); // by file under sounds/
    int Pulses();

    Platform::Vector2 ScreenOf(Platform::Vector3 world);
    Platform::Vector2 ScreenAtViewport(float x, float y);
    Platform::Vector2 UiCentre(const std::string& path);

    void Press(Platform::Vector2 screen);
    void Release();
    void Tap(Platform::Vector2 screen);
    // A press and its release within one frame, as a touch screen's quick tap or a synthetic click.
    void QuickTap(Platform::Vector2 screen);
    // A desktop key down and up again within one frame.
    void KeyTap(Platform::Key key);
    void TapViewport(float x, float y);
    void Click(const std::string& uiPath);
    void Drag(Platform::Vector3 from, Platform::Vector3 to);

    // From the start button to the barbers' landing, the quickest a player can. False if they never land.
    bool StartAndLand();
    Quillmere::Autoplay::ShavingBot Bot();
    // The bot steers until the goal completes; its failure, or empty.
    std::string ShaveEverything();
    // Walks the pair over the face as the shaving does, and steps onto a border once one is in reach.
    bool LoseOnce();
    // Through the finale, a gold bottle onto the face, up to the caption to go on.
    bool ChoosePerfumeAndWaitForTheWayOn();
    // The tap to go on, and the frames until the next level's scene is the active one.
    bool GoOnToTheNextLevel();

private:
    Settings _settings;
    std::unique_ptr<GameWorld> _world;
    Platform::ScriptedInputSource* _input = nullptr;
};

} // namespace Testing
