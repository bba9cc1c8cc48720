#include "data/Levels.h"

#include "platform/core/Engine.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Quillmere::MainMenu::Monsters {

namespace {
constexpr const char* LevelKey = "Level";
Platform::PlayerPrefs& Prefs() { return Platform::Engine::Current().Prefs(); }
} // namespace

Levels::Levels() {
    if (!Prefs().HasKey(LevelKey)) {
        Initialize();
    }
}

void Levels::Initialize() {
    Prefs().SetInt(LevelKey, 1);
    Prefs().Save();
}

int32_t Levels::GetLevel() const { return Prefs().GetInt(LevelKey); }

void Levels::Increment() {
    Prefs().SetInt(LevelKey, Prefs().GetInt(LevelKey) + 1);
    Prefs().Save();
}

void Levels::Reset() {
    Prefs().SetInt(LevelKey, 1);
    Prefs().Save();
}

} // namespace Quillmere::MainMenu::Monsters
