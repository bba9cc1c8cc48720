#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/scene/PrefabRef.h"

#include <vector>

namespace Quillmere::MainMenu {
class MonsterView;
} // namespace Quillmere::MainMenu

namespace Quillmere::MainMenu::Monsters {

class Levels;

// Picks the monster template for the stored level: element 0 at level 1, element n-1 at level n, and
// back to the first (storing level 1 again) once the stored level passes the last template. It only
// picks; the level start makes the copy. A file must give at least one template; a template is built
// when it is first picked.
class MonsterFactory final : public Platform::Component {
public:
    // `level` is the composition root's model, which outlives the scene's components.
    void Construct(Levels* level);
    bool IsConstructed() const { return _constructed; }
    // AssertionError before Construct or with no templates; InvalidOperationError when the chosen
    // template is gone.
    MonsterView& PeekMonster();

    static void Declare(Platform::ComponentDeclaration<MonsterFactory>& d);

private:
    Levels* _levels = nullptr;
    bool _constructed = false;
    std::vector<Platform::PrefabRef<MonsterView>> _monsters;
};

} // namespace Quillmere::MainMenu::Monsters
