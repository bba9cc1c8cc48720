#include "autoplay/Autoplayer.h"

#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSource.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "flow/StartPresenter.h"
#include "flow/WinPresenter.h"
#include "monster/MonsterView.h"
#include "player/Borders.h"
#include "player/Rotation.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <stdexcept>
#include <string_view>

namespace Quillmere::Autoplay {

using Platform::Vector2;

namespace {

// The shipped scene's objects the player sees and touches.
constexpr const char* StartButton = "Canvas/Start";
constexpr const char* TapToShave = "Canvas/TapToShave";
constexpr const char* RetryButton = "Canvas/Retry";
constexpr const char* Perfumes = "Perfumes";
constexpr const char* GoldPerfume = "Perfumes/Gold";
constexpr const char* DropZone = "Perfumes/DropZone";

// A player looks before they touch: a moment after a button or a prompt shows.
constexpr double LookTime = 0.5;
// The bottles rise for this long before they can be taken.
constexpr double BottlesUp = 0.6;
constexpr int DragMoves = 10;
// The drop zone is a trigger: the physics steps must see the bottle over it before the release.
constexpr int DragHold = 5;

// Beyond this, a wait for the next thing to touch means the scene is not the game the bot knows.
constexpr double WaitLimit = 60;

uint64_t Mix(uint64_t x) {
    // splitmix64: neighbouring levels and attempts get unrelated draws.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

Vector2 Whole(Vector2 p) { return {std::round(p.x), std::round(p.y)}; }

} // namespace

const char* Autoplayer::Awaited(Phase phase) {
    switch (phase) {
    case Phase::Menu:
        return "the start button (Canvas/Start)";
    case Phase::Prompt:
        return "the prompt to shave (Canvas/TapToShave)";
    case Phase::Landing:
        return "the barbers to land and orbit";
    case Phase::Lost:
        return "the retry button (Canvas/Retry)";
    case Phase::Won:
        return "the perfumes (Perfumes)";
    case Phase::WayOn:
        return "the way on to the next level";
    case Phase::Loading:
        return "the next level's scene";
    case Phase::Shaving:
    case Phase::Finished:
        break;
    }
    return "nothing";
}

std::string FormatLevelReport(const LevelReport& r) {
    if (r.won) {
        return fmt::format(
            "[Autoplay] Level {} monster {}: won after {} lost attempt(s), {:.1f} s of game time, coins {}", r.level,
            r.monster, r.lostAttempts, r.seconds, r.coins);
    }
    return fmt::format("[Autoplay] Level {} monster {}: not won, {} lost attempt(s), {:.1f} s of game time, coins {}",
                       r.level, r.monster, r.lostAttempts, r.seconds, r.coins);
}

ShavingBot::Settings Autoplayer::ForStrength(float strength, uint64_t seed) {
    const float weakness = 1 - std::clamp(strength, 0.0f, 1.0f);
    ShavingBot::Settings s;
    s.seed = seed;
    // At 0, up to 60 ms late, one near-border hair in ten gone for, taps up to 10 degrees off their
    // plan: enough that the hand-made first levels cost a casual player a try or two (README).
    s.reactionSeconds = 0.06f * weakness;
    s.riskyTapChance = 0.1f * weakness;
    s.aimSlack = 10 * Platform::Mathf::Deg2Rad * weakness;
    return s;
}

Autoplayer::Autoplayer(Platform::Engine& engine, Platform::ScriptedInputSource& input, Settings settings)
    : _engine(engine), _input(input), _settings(std::move(settings)) {
    if (_settings.levels < 1) {
        _phase = Phase::Finished;
    }
}

Autoplayer::~Autoplayer() = default;

bool Autoplayer::AllWon() const {
    return static_cast<int>(_reports.size()) == _settings.levels &&
           std::all_of(_reports.begin(), _reports.end(), [](const LevelReport& r) { return r.won; });
}

double Autoplayer::Now() const { return _engine.GetClock().time; }

Platform::GameObject* Autoplayer::Find(const std::string& path) const {
    return _scene != nullptr ? _scene->Find(path) : nullptr;
}

bool Autoplayer::Active(const std::string& path) const {
    const Platform::GameObject* o = Find(path);
    return o != nullptr && o->ActiveInHierarchy();
}

bool Autoplayer::Clickable(const std::string& path) const {
    const Platform::GameObject* o = Find(path);
    const auto* button = o != nullptr ? o->GetComponent<Platform::Button>() : nullptr;
    return button != nullptr && button->AcceptsPress();
}

void Autoplayer::Tap(Vector2 screen) {
    const Vector2 at = Whole(screen);
    _script.emplace_back([this, at] { _input.Press(at); });
    _script.emplace_back([this] { _input.Release(); });
}

void Autoplayer::Click(const std::string& uiPath) {
    const Platform::GameObject* o = Find(uiPath);
    const auto* rect = o != nullptr ? o->GetComponent<Platform::RectTransform>() : nullptr;
    if (rect == nullptr) {
        throw std::runtime_error("Autoplay: the scene has no UI element " + uiPath);
    }
    Tap(rect->DrawnRect().Center());
}

void Autoplayer::TapViewport(float x, float y) {
    const Platform::Camera* camera = Platform::Camera::Main(*_scene);
    if (camera == nullptr) {
        throw std::runtime_error("Autoplay: the scene has no main camera");
    }
    Tap(camera->ViewportToScreenPoint({x, y, 0}).XY());
}

Vector2 Autoplayer::ScreenOfWorld(const std::string& path) const {
    const Platform::GameObject* o = Find(path);
    const Platform::Camera* camera = Platform::Camera::Main(*_scene);
    if (o == nullptr || camera == nullptr) {
        throw std::runtime_error("Autoplay: the scene has no " + path + " or no main camera");
    }
    return camera->WorldToScreenPoint(o->GetTransform().Position()).XY();
}

void Autoplayer::Drag(Vector2 from, Vector2 to) {
    const Vector2 start = Whole(from);
    _script.emplace_back([this, start] { _input.Press(start); });
    for (int i = 1; i <= DragMoves; ++i) {
        const Vector2 at = Whole(from + (to - from) * (static_cast<float>(i) / DragMoves));
        _script.emplace_back([this, at] { _input.MoveTo(at); });
    }
    for (int i = 0; i < DragHold; ++i) {
        _script.emplace_back([] {});
    }
    _script.emplace_back([this] { _input.Release(); });
}

void Autoplayer::NewScene(Platform::Scene& scene) {
    _scene = &scene;
    _bot.reset();
    _script.clear();
    _report = {};
    _report.level = _engine.Prefs().GetInt("Level");
    _levelStart = Now();
    _phaseStart = Now();
    _readySince.reset();
    _attempt = 0;
    _phase = Phase::Menu;
    _rotation = nullptr;
    _start = nullptr;
    _win = nullptr;
}

template <class T>
T* Autoplayer::TheOne(Platform::Ref<T>& kept) const {
    if (kept) {
        return kept.Get();
    }
    const auto found = _scene->FindComponents<T>();
    if (found.size() != 1) {
        return nullptr;
    }
    kept = found.front();
    return found.front();
}

void Autoplayer::EndLevel(bool won) {
    _report.won = won;
    _report.seconds = Now() - _levelStart;
    _report.coins = _engine.Prefs().GetInt("Money");
    if (_report.monster.empty()) {
        _report.monster = "?";
    }
    _reports.push_back(_report);
    if (_settings.onLevel) {
        _settings.onLevel(_report);
    }
}

void Autoplayer::Shave(float delta) {
    ShavingBot& bot = *_bot;
    if (bot.Completed()) {
        _bot.reset();
        _phase = Phase::Won;
        _phaseStart = Now();
        _readySince.reset();
        return;
    }
    if (bot.Losses() > 0) {
        _bot.reset();
        ++_report.lostAttempts;
        if (_report.lostAttempts >= _settings.attempts) {
            EndLevel(false);
            _phase = Phase::Finished;
            return;
        }
        _phase = Phase::Lost;
        _phaseStart = Now();
        _readySince.reset();
        return;
    }
    // Stuck: the attempt is given up by stepping onto a border, as a player would start over; when no
    // border comes within reach either, the level is.
    if (Now() - _attemptStart > 2 * _settings.attemptSeconds) {
        _bot.reset();
        EndLevel(false);
        _phase = Phase::Finished;
        return;
    }
    if (Now() - _attemptStart > _settings.attemptSeconds) {
        if (!bot.DecideToLose(delta)) {
            bot.Decide(delta);
        }
        return;
    }
    bot.Decide(delta);
}

void Autoplayer::BeforeFrame(float delta) {
    if (_phase == Phase::Finished) {
        return;
    }
    Platform::Scene* active = _engine.ActiveScene();
    if (active == nullptr) {
        return;
    }
    if (active != _scene) {
        if (_phase == Phase::Loading && static_cast<int>(_reports.size()) >= _settings.levels) {
            _scene = active;
            _phase = Phase::Finished;
            return;
        }
        NewScene(*active);
    }
    if (!_script.empty()) {
        const auto step = std::move(_script.front());
        _script.pop_front();
        step();
        return;
    }
    if (_phase != Phase::Shaving && Now() - _phaseStart > WaitLimit) {
        throw std::runtime_error(fmt::format("Autoplay: level {} waited {:.0f} s of game time for {}", _report.level,
                                             WaitLimit, Awaited(_phase)));
    }
    const auto next = [&](Phase phase) {
        _phase = phase;
        _phaseStart = Now();
        _readySince.reset();
    };
    // Whether what the phase waits for has been there for `look` seconds: a player sees it first.
    const auto ready = [&](bool there, double look) {
        if (!there) {
            _readySince.reset();
            return false;
        }
        if (!_readySince) {
            _readySince = Now();
        }
        return Now() - *_readySince + 1e-9 >= look;
    };
    switch (_phase) {
    case Phase::Menu:
        if (ready(Clickable(StartButton), LookTime)) {
            Click(StartButton);
            next(Phase::Prompt);
        }
        break;
    case Phase::Prompt: {
        // The prompt listens from the moment it shows; a player taps once they can read it.
        const Platform::GameObject* prompt = Find(TapToShave);
        const auto* text = prompt != nullptr ? prompt->GetComponent<Platform::Text>() : nullptr;
        if (ready(text != nullptr && prompt->ActiveInHierarchy() && text->Alpha() >= 0.5f, 0)) {
            // By now the level has begun: it is stored, and its monster made from its template.
            _report.level = _engine.Prefs().GetInt("Level");
            const auto starts = _scene->FindComponents<MainMenu::StartPresenter>();
            if (!starts.empty() && starts.front()->InstantiatedMonster() != nullptr) {
                std::string name = starts.front()->InstantiatedMonster()->GetGameObject().Name();
                constexpr std::string_view copy = "(Clone)";
                if (name.ends_with(copy)) {
                    name.resize(name.size() - copy.size());
                }
                _report.monster = name;
            }
            TapViewport(0.5f, 0.85f);
            next(Phase::Landing);
        }
        break;
    }
    case Phase::Landing: {
        // Looked for once a scene: the search goes through every component.
        Rotation* const orbit = TheOne(_rotation);
        MainMenu::StartPresenter* const start = TheOne(_start);
        if (orbit == nullptr || start == nullptr || start->InstantiatedMonster() == nullptr) {
            throw std::runtime_error("Autoplay: the scene has not the one orbit and the one level start it plays");
        }
        Rotation& rotation = *orbit;
        if (!rotation.IsOrbiting()) {
            break;
        }
        MainMenu::MonsterView& monster = *start->InstantiatedMonster();
        const Platform::Camera* camera = Platform::Camera::Main(*_scene);
        if (monster.Goal() == nullptr || monster.Borders() == nullptr || camera == nullptr) {
            throw std::runtime_error("Autoplay: the level's monster has no goal or borders, or the scene no camera");
        }
        const uint64_t seed = Mix(Mix(_settings.seed) ^ static_cast<uint64_t>(_report.level) * 1000003u ^
                                  static_cast<uint64_t>(_attempt));
        _bot = std::make_unique<ShavingBot>(_input,
                                            ShavingBot::Level{*monster.Goal(), *monster.Borders(), rotation, *camera},
                                            ForStrength(_settings.strength, seed));
        ++_attempt;
        _attemptStart = Now();
        next(Phase::Shaving);
        Shave(delta);
        break;
    }
    case Phase::Shaving:
        Shave(delta);
        break;
    case Phase::Lost:
        if (ready(Clickable(RetryButton), LookTime)) {
            Click(RetryButton);
            next(Phase::Landing);
        }
        break;
    case Phase::Won:
        if (ready(Active(Perfumes), BottlesUp)) {
            Drag(ScreenOfWorld(GoldPerfume), ScreenOfWorld(DropZone));
            next(Phase::WayOn);
        }
        break;
    case Phase::WayOn: {
        const MainMenu::WinPresenter* const win = TheOne(_win);
        if (ready(win != nullptr && win->ListeningForClicks(), LookTime)) {
            EndLevel(true);
            TapViewport(0.5f, 0.3f);
            next(Phase::Loading);
        }
        break;
    }
    case Phase::Loading:
    case Phase::Finished:
        break;
    }
}

} // namespace Quillmere::Autoplay
