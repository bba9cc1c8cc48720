#include "data/TapHintMark.h"

#include "platform/prefs/PlayerPrefs.h"

namespace Quillmere::MainMenu::Data {

bool TapHintMark::Shown() const { return _prefs.HasKey(TapHintShownKey); }

void TapHintMark::Mark() {
    // A courtesy, like the perfume hint's mark: not worth a write to disk of its own.
    _prefs.SetInt(TapHintShownKey, 1);
}

} // namespace Quillmere::MainMenu::Data
