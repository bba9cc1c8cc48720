#include "support/GameWorld.h"

#include "game/GameComponents.h"

#include <utility>

namespace Testing {

namespace {
TestWorld::Options WithGameComponents(TestWorld::Options options) {
    options.registerMore = [more = std::move(options.registerMore)](Platform::ComponentRegistry& r) {
        Quillmere::RegisterGameComponents(r);
        if (more) {
            more(r);
        }
    };
    return options;
}
} // namespace

GameWorld::GameWorld() : GameWorld(Options{}) {}

GameWorld::GameWorld(Options options) : TestWorld(WithGameComponents(std::move(options))) {}

} // namespace Testing
