#pragma once

#include "data/PersistedSwitch.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

// The sound switch. Gate: `Sounds(nullptr).Enabled()` right before playing; never cache it.
class Sounds final : public PersistedSwitch {
public:
    static constexpr const char* SoundsKey = "Sounds";
    // A null store means the default one. Does not touch the store.
    explicit Sounds(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource = nullptr)
        : PersistedSwitch(std::move(dataSource), SoundsKey, "[Sounds] Sounds disabled", "[Sounds] Sounds enabled") {}
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
