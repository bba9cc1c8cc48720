#include "data/Levels.h"

#include "platform/prefs/PlayerPrefs.h"

#include <cstdint>
#include <limits>

namespace Quillmere::MainMenu::Monsters {

Levels::Levels(Platform::PlayerPrefs& prefs) : _prefs(prefs) {
    if (!_prefs.HasKey(Key)) {
        Initialize();
    }
}

void Levels::Initialize() {
    // The first level, which a later start would write again: saved soon, with the other defaults.
    _prefs.SetInt(Key, 1);
    _prefs.SaveSoon();
}

int32_t Levels::GetLevel() const { return _prefs.GetInt(Key); }

void Levels::Increment() {
    // The last number stays the last: past it the count would wrap to a negative level.
    const int32_t level = _prefs.GetInt(Key);
    _prefs.SetInt(Key, level == std::numeric_limits<int32_t>::max() ? level : level + 1);
    _prefs.Save();
}

void Levels::Reset() {
    _prefs.SetInt(Key, 1);
    _prefs.Save();
}

} // namespace Quillmere::MainMenu::Monsters
