#pragma once

#include "platform/Runtime.h"

#include <memory>

namespace Fuzzing {

// The game's runtime for one input, made as the game makes it at start-up on the sandbox's assets and
// a fresh data folder, so no input sees another's leftovers (cached assets, saves, scenes).
class World {
public:
    World();

    const Platform::Project& GetProject() const { return _runtime->GetProject(); }
    Platform::AssetDatabase& Assets() { return _runtime->Assets(); }
    Platform::Engine& GetEngine() { return _runtime->GetEngine(); }

private:
    std::unique_ptr<Platform::Runtime> _runtime;
};

} // namespace Fuzzing
