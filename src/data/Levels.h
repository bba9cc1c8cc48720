#pragma once

#include <cstdint>

namespace Platform {
class PlayerPrefs;
}

namespace Quillmere::MainMenu::Monsters {

// The number of the level to play, from 1, kept directly in the player preferences under "Level".
class Levels {
public:
    // The preferences key the level is kept under.
    static constexpr const char* Key = "Level";

    // Stores level 1 when no level was ever stored. `prefs` must outlive the model.
    explicit Levels(Platform::PlayerPrefs& prefs);

    int32_t GetLevel() const; // 0 only if the key is missing
    // Stays at the 32-bit limit once there.
    void Increment();
    void Reset();

private:
    void Initialize();

    Platform::PlayerPrefs& _prefs;
};

} // namespace Quillmere::MainMenu::Monsters
