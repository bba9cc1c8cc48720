#include "data/Levels.h"

#include "platform/prefs/PlayerPrefs.h"

namespace Quillmere::MainMenu::Monsters {

namespace {
constexpr const char* LevelKey = "Level";
} // namespace

Levels::Levels(Platform::PlayerPrefs& prefs) : _prefs(prefs) {
    if (!_prefs.HasKey(LevelKey)) {
        Initialize();
    }
}

void Levels::Initialize() {
    // The first level, which a later start would write again: saved soon, with the other defaults.
    _prefs.SetInt(LevelKey, 1);
    _prefs.SaveSoon();
}

int32_t Levels::GetLevel() const { return _prefs.GetInt(LevelKey); }

void Levels::Increment() {
    _prefs.SetInt(LevelKey, _prefs.GetInt(LevelKey) + 1);
    _prefs.Save();
}

void Levels::Reset() {
    _prefs.SetInt(LevelKey, 1);
    _prefs.Save();
}

} // namespace Quillmere::MainMenu::Monsters
