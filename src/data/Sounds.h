#pragma once

#include "data/PersistedSwitch.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

// The sound switch. Gate: `Sounds(store, log).Enabled()` right before playing; never cache it.
class Sounds final : public PersistedSwitch {
public:
    static constexpr const char* SoundsKey = "Sounds";
    // Does not touch the store.
    explicit Sounds(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource, Platform::Log& log)
        : PersistedSwitch(std::move(dataSource), log, SoundsKey, "[Sounds] Sounds disabled",
                          "[Sounds] Sounds enabled") {}
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
