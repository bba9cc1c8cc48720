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
    options.registerMoreAssets = [more = std::move(options.registerMoreAssets)](Platform::AssetDatabase& a) {
        Quillmere::RegisterGameAssets(a);
        if (more) {
            more(a);
        }
    };
    return options;
}
} // namespace

GameWorld::GameWorld() : GameWorld(Options{}) {}

GameWorld::GameWorld(Options options) : TestWorld(WithGameComponents(std::move(options))) {}

} // namespace Testing
