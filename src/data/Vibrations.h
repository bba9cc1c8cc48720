#pragma once

#include "data/PersistedSwitch.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

// The vibration switch. Gate: `Vibrations(nullptr).Enabled()` right before a haptic pulse.
class Vibrations final : public PersistedSwitch {
public:
    static constexpr const char* VibrationsKey = "Vibrations";
    // A null store means the default one. Does not touch the store.
    explicit Vibrations(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource = nullptr)
        : PersistedSwitch(std::move(dataSource), VibrationsKey, "[Vibrations] Vibrations disabled",
                          "[Vibrations] Vibrations enabled") {}
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
