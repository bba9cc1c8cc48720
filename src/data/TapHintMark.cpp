#include "data/TapHintMark.h"

#include "platform/prefs/PlayerPrefs.h"

namespace Quillmere::MainMenu::Data {

bool TapHintMark::Shown() const { return _prefs.HasKey(TapHintShownKey); }

void TapHintMark::Mark() {
    // Saved at once as every other write: a player who learnt the taps and quits before the win
    // is not taught again.
    _prefs.SetInt(TapHintShownKey, 1);
    _prefs.Save();
}

} // namespace Quillmere::MainMenu::Data
