#pragma once

#include "support/TestWorld.h"

namespace Testing {

// A TestWorld with the game's components and asset types registered before whatever `registerMore`
// and `registerMoreAssets` add: what the shipped scenes and prefabs, and the game's own tests, need.
class GameWorld : public TestWorld {
public:
    GameWorld();
    explicit GameWorld(Options options);
};

} // namespace Testing
