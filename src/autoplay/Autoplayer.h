#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include "autoplay/ShavingBot.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class Engine;
class GameObject;
class Scene;
class ScriptedInputSource;
} // namespace Platform

namespace Quillmere {
class Rotation;
namespace MainMenu {
class StartPresenter;
class WinPresenter;
} // namespace MainMenu
} // namespace Quillmere

namespace Quillmere::Autoplay {

// What one level of autoplay came to: its number as stored when it began, the monster's name, the
// attempts it lost, the game time from its first frame to the tap on, and the coins after its reward.
struct LevelReport {
    int level = 0;
    std::string monster;
    bool won = false;
    int lostAttempts = 0;
    double seconds = 0;
    int coins = 0;
};

// The report's line, the one format scripts read:
//   "[Autoplay] Level 3 monster Level03: won after 0 lost attempt(s), 53.3 s of game time, coins 340"
//   "[Autoplay] Level 1 monster Monster1: not won, 2 lost attempt(s), 36.9 s of game time, coins 100"
std::string FormatLevelReport(const LevelReport& report);

// Plays the shipped game the way a player does, through the pointer only: the start button, the tap
// on the prompt, the steering bot's taps while the barbers orbit, the retry button after a loss, the
// perfume dragged onto the face, the tap on to the next level. Between two frames it looks at the
// active scene and queues the coming frame's presses, moves and releases on `input`, at whole screen
// pixels (as a mouse gives them, so a recording of them replays to the bit).
//
// Strength runs from 0 to 1: 1 is the bot at its best; below it the bot reacts late, aims worse and
// now and then goes for a hair too near the border (ShavingBot::Settings), more so the lower it is.
// Every draw is seeded from `seed`, the level and the attempt, so a run plays the same each time.
// BeforeFrame throws std::runtime_error, naming what it waited for, when a minute of game time passes
// without the next thing to touch (a scene that is not the game it knows).
// An attempt that neither wins nor loses in `attemptSeconds` of game time ends on purpose, by the
// bot's losing move, and counts as lost (one that finds no border to step on in as long again ends the
// run, its level not won); a level ends the run once `attempts` of it are lost.
//
// `engine` and `input` must outlive it; it keeps nothing of a scene past that scene's replacement.
class Autoplayer {
public:
    struct Settings {
        int levels = 1;
        uint64_t seed = 1;
        float strength = 1;
        int attempts = 10;
        double attemptSeconds = 300;
        // Each level's report, as it ends.
        std::function<void(const LevelReport&)> onLevel;
    };

    Autoplayer(Platform::Engine& engine, Platform::ScriptedInputSource& input, Settings settings);
    ~Autoplayer();
    Autoplayer(const Autoplayer&) = delete;
    Autoplayer& operator=(const Autoplayer&) = delete;

    // Between frames: queues what the player does in the coming frame of `delta` seconds.
    void BeforeFrame(float delta);

    // Every level asked for was played, or one was given up.
    bool Finished() const { return _phase == Phase::Finished; }
    // Every level asked for was won.
    bool AllWon() const;
    const std::vector<LevelReport>& Reports() const { return _reports; }

    // The bot's settings for a strength from 0 to 1 (clamped) and a seed.
    static ShavingBot::Settings ForStrength(float strength, uint64_t seed);

private:
    enum class Phase { Menu, Prompt, Landing, Shaving, Lost, Won, WayOn, Loading, Finished };

    static const char* Awaited(Phase phase);
    void NewScene(Platform::Scene& scene);
    void Shave(float delta);
    void EndLevel(bool won);
    double Now() const;
    Platform::GameObject* Find(const std::string& path) const;
    bool Active(const std::string& path) const;
    bool Clickable(const std::string& path) const;
    // Queued frame by frame: a press now and the release a frame later, or a drag.
    void Tap(Platform::Vector2 screen);
    void Click(const std::string& uiPath);
    void TapViewport(float x, float y);
    void Drag(Platform::Vector2 from, Platform::Vector2 to);
    Platform::Vector2 ScreenOfWorld(const std::string& path) const;
    // The scene's one component of type T, kept in `kept` once found; null while there is not one.
    template <class T>
    T* TheOne(Platform::Ref<T>& kept) const;

    Platform::Engine& _engine;
    Platform::ScriptedInputSource& _input;
    Settings _settings;
    Phase _phase = Phase::Menu;
    Platform::Scene* _scene = nullptr;
    std::unique_ptr<ShavingBot> _bot;
    Platform::Ref<Rotation> _rotation;
    Platform::Ref<MainMenu::StartPresenter> _start;
    Platform::Ref<MainMenu::WinPresenter> _win;
    // What the pointer does in the coming frames, one entry a frame.
    std::deque<std::function<void()>> _script;
    LevelReport _report;
    double _levelStart = 0;
    double _phaseStart = 0;
    // Since when what the phase waits for has been there.
    std::optional<double> _readySince;
    double _attemptStart = 0;
    int _attempt = 0;
    std::vector<LevelReport> _reports;
};

} // namespace Quillmere::Autoplay
