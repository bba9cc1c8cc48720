#include "support/LevelRoad.h"

#include "flow/WinPresenter.h"
#include "goal/Hairs.h"
#include "monster/MonsterView.h"
#include "flow/StartPresenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Borders.h"
#include "player/Rotation.h"

#include <chrono>
#include <thread>

namespace Testing {

using namespace Platform;

LevelRoad::LevelRoad() : LevelRoad(Settings{}) {}

namespace {
LevelRoad::Settings OnData(const std::filesystem::path& data) {
    LevelRoad::Settings settings;
    settings.data = data;
    return settings;
}
} // namespace

LevelRoad::LevelRoad(const std::filesystem::path& data) : LevelRoad(OnData(data)) {}

LevelRoad::LevelRoad(Settings settings) : _settings(std::move(settings)) {
    GameWorld::Options options;
    options.seed = _settings.seed;
    if (!_settings.data.empty()) {
        options.dataDirectory = _settings.data;
    }
    _world = std::make_unique<GameWorld>(options);
    _world->LoadScene(0);
    _input = &_world->Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    Step();
}

LevelRoad::~LevelRoad() = default;

Scene& LevelRoad::S() { return _world->Scene(); }
double LevelRoad::Now() { return _world->Engine().GetClock().time; }

void LevelRoad::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (_settings.screen) {
            S().Extension<CameraSystem>().SetScreenSize(*_settings.screen);
        }
        _world->Step(1, _settings.delta);
        if (_settings.afterFrame) {
            _settings.afterFrame(*this);
        }
    }
}

void LevelRoad::StepSeconds(double seconds) {
    const double end = Now() + seconds;
    while (Now() + 1e-9 < end) {
        Step();
    }
}

bool LevelRoad::StepUntil(const std::function<bool()>& done, double seconds) {
    const double end = Now() + seconds;
    while (!done()) {
        if (Now() >= end) {
            return false;
        }
        Step();
    }
    return true;
}

GameObject& LevelRoad::Get(const std::string& path) {
    GameObject* o = S().Find(path);
    if (o == nullptr) {
        throw std::runtime_error("the scene has no " + path);
    }
    return *o;
}

bool LevelRoad::Active(const std::string& path) { return Get(path).ActiveInHierarchy(); }
float LevelRoad::TextAlpha(const std::string& path) { return Get(path).GetComponent<Platform::Text>()->Alpha(); }
std::string LevelRoad::Text(const std::string& path) { return Get(path).GetComponent<Platform::Text>()->GetText(); }

Quillmere::MainMenu::MonsterView& LevelRoad::Monster() {
    return *One<Quillmere::MainMenu::StartPresenter>().InstantiatedMonster();
}
Quillmere::Goal::Hairs& LevelRoad::Goal() { return *Monster().Goal(); }

GameObject& LevelRoad::MonsterPart(const std::string& name) {
    for (Transform* child : Monster().GetTransform().Children()) {
        if (child->GetGameObject().Name() == name) {
            return child->GetGameObject();
        }
    }
    throw std::runtime_error("the monster has no " + name);
}

const std::filesystem::path& LevelRoad::FaceSprite() {
    return Goal().GetGameObject().GetComponent<SpriteRenderer>()->Sprite()->path;
}
Quillmere::Rotation& LevelRoad::Orbit() { return One<Quillmere::Rotation>(); }

int LevelRoad::Started(const std::string& clip) {
    return _world->Engine().Extension<AudioSystem>().StartedCount("sounds/" + clip);
}
int LevelRoad::Pulses() { return _world->Engine().Extension<Haptics>().PulseCount(); }

Vector2 LevelRoad::ScreenOf(Vector3 world) {
    const Vector3 s = Camera::Main(S())->WorldToScreenPoint(world);
    return {s.x, s.y};
}
Vector2 LevelRoad::ScreenAtViewport(float x, float y) {
    const Vector3 s = Camera::Main(S())->ViewportToScreenPoint({x, y, 0});
    return {s.x, s.y};
}
Vector2 LevelRoad::UiCentre(const std::string& path) {
    return Get(path).GetComponent<RectTransform>()->DrawnRect().Center();
}

void LevelRoad::Press(Vector2 screen) {
    _input->Press(screen);
    Step();
}
void LevelRoad::Release() {
    _input->Release();
    Step();
}
void LevelRoad::Tap(Vector2 screen) {
    Press(screen);
    Release();
}
void LevelRoad::QuickTap(Vector2 screen) {
    _input->Press(screen);
    _input->Release();
    Step();
}
void LevelRoad::KeyTap(Platform::Key key) {
    _input->KeyDown(key);
    _input->KeyUp(key);
    Step();
}
void LevelRoad::TapViewport(float x, float y) { Tap(ScreenAtViewport(x, y)); }
void LevelRoad::Click(const std::string& uiPath) { Tap(UiCentre(uiPath)); }

void LevelRoad::Drag(Vector3 from, Vector3 to) {
    Press(ScreenOf(from));
    for (int i = 1; i <= 10; ++i) {
        _input->MoveTo(ScreenOf(from + (to - from) * (static_cast<float>(i) / 10)));
        Step();
    }
    Step(5); // the physics steps report the zone
    Release();
}

bool LevelRoad::StartAndLand() {
    Click("Canvas/Start");
    StepSeconds(2.05);
    TapViewport(0.5f, 0.9f);
    return StepUntil([&] { return Orbit().IsOrbiting(); }, 5);
}

Quillmere::Autoplay::ShavingBot LevelRoad::Bot() {
    return Quillmere::Autoplay::ShavingBot(*_input, {Goal(), *Monster().Borders(), Orbit(), *Camera::Main(S())});
}

std::string LevelRoad::ShaveEverything() {
    Quillmere::Autoplay::ShavingBot bot = Bot();
    bool completed = false;
    bool lost = false;
    auto done = Goal().Completed().Subscribe([&] { completed = true; });
    auto loss = Monster().Borders()->Lost().Subscribe([&] { lost = true; });
    for (int frame = 0; frame < static_cast<int>(300 / _settings.delta) && !completed && !lost; ++frame) {
        bot.Decide(_settings.delta);
        Step();
    }
    if (completed) {
        return {};
    }
    return (lost ? "lost after " : "not done after ") + std::to_string(bot.Taps()) + " taps; " + bot.DescribeRemaining();
}

bool LevelRoad::LoseOnce() {
    Quillmere::Autoplay::ShavingBot bot = Bot();
    bool lost = false;
    auto watch = Monster().Borders()->Lost().Subscribe([&] { lost = true; });
    for (int frame = 0; frame < static_cast<int>(120 / _settings.delta) && !lost; ++frame) {
        if (!bot.DecideToLose(_settings.delta)) {
            bot.Decide(_settings.delta);
        }
        Step();
    }
    return lost;
}

bool LevelRoad::ChoosePerfumeAndWaitForTheWayOn() {
    if (!StepUntil([&] { return Active("Perfumes"); }, 1)) {
        return false;
    }
    StepSeconds(0.6); // the bottles are up; the barbers are on their way out
    Drag(Get("Perfumes/Gold").GetTransform().Position(), Get("Perfumes/DropZone").GetTransform().Position());
    return StepUntil([&] { return One<Quillmere::MainMenu::WinPresenter>().ListeningForClicks(); }, 10);
}

bool LevelRoad::StepUntilTheSceneIsReplaced(const Scene* old) {
    // The next scene is read on another thread: however fast the frames run, it gets its time.
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (&S() == old) {
        if (std::chrono::steady_clock::now() > give) {
            return false;
        }
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool LevelRoad::GoOnToTheNextLevel() {
    Scene* first = &S();
    TapViewport(0.5f, 0.3f);
    return StepUntilTheSceneIsReplaced(first);
}

} // namespace Testing
