#pragma once

#include "support/TestWorld.h"

namespace Testing {

// A TestWorld with the game's components registered before whatever `registerMore` adds: what the
// shipped scenes and prefabs, and the game's own tests, need.
class GameWorld : public TestWorld {
public:
    GameWorld();
    explicit GameWorld(Options options);
};

} // namespace Testing
