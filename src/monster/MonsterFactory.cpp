#include "monster/MonsterFactory.h"

#include "data/Levels.h"
#include "monster/MonsterView.h"
#include "platform/core/Errors.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Monsters {

void MonsterFactory::Declare(Platform::ComponentDeclaration<MonsterFactory>& d) {
    d.Field("_monsters", &MonsterFactory::_monsters).Required().NonEmpty().PickedBy(Levels::Key, &MonsterFactory::IndexFor);
}

size_t MonsterFactory::IndexFor(int32_t level, size_t count) {
    return level < 1 || static_cast<size_t>(level - 1) >= count ? 0 : static_cast<size_t>(level - 1);
}

void MonsterFactory::Construct(Levels* level) {
    if (level == nullptr) {
        throw Platform::AssertionError("MonsterFactory needs the levels model");
    }
    _levels = level;
    _constructed = true;
}

MonsterView& MonsterFactory::PeekMonster() {
    if (!_constructed) {
        throw Platform::AssertionError("MonsterFactory is not constructed");
    }
    if (_monsters.empty()) {
        throw Platform::AssertionError("MonsterFactory has no monsters");
    }
    const int32_t level = _levels->GetLevel();
    // Past the last monster the cycle starts over and the store says so. A level below 1 is never
    // written by the game; it plays the first monster and is stored as 1 too, so that the next win
    // moves on to the second monster instead of playing the first one again.
    if (level < 1 || static_cast<size_t>(level - 1) >= _monsters.size()) {
        _levels->Reset();
    }
    return *_monsters[IndexFor(_levels->GetLevel(), _monsters.size())];
}

} // namespace Quillmere::MainMenu::Monsters
