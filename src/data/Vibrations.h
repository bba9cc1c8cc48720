#pragma once

#include "data/PersistedSwitch.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

// The vibration switch. Gate: `Vibrations(store, log).Enabled()` right before a haptic pulse.
class Vibrations final : public PersistedSwitch {
public:
    static constexpr const char* VibrationsKey = "Vibrations";
    // Does not touch the store.
    explicit Vibrations(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource, Platform::Log& log)
        : PersistedSwitch(std::move(dataSource), log, VibrationsKey, "[Vibrations] Vibrations disabled",
                          "[Vibrations] Vibrations enabled") {}
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
