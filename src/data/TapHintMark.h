#pragma once

namespace Platform {
class PlayerPrefs;
}

namespace Quillmere::MainMenu::Data {

// Whether the first-time tap teaching has run to its end, kept directly in the player preferences
// under "TapHintShown": only the key's presence counts, so a save from before the teaching existed
// reads as not shown.
class TapHintMark {
public:
    static constexpr const char* TapHintShownKey = "TapHintShown";

    // `prefs` must outlive the mark.
    explicit TapHintMark(Platform::PlayerPrefs& prefs) : _prefs(prefs) {}

    bool Shown() const;
    // Stores 1 and saves.
    void Mark();

private:
    Platform::PlayerPrefs& _prefs;
};

} // namespace Quillmere::MainMenu::Data
