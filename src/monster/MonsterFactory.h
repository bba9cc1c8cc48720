#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/scene/PrefabRef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmere::MainMenu {
class MonsterView;
} // namespace Quillmere::MainMenu

namespace Quillmere::MainMenu::Monsters {

class Levels;

// Picks the monster template for the stored level: element 0 at level 1, element n-1 at level n, and
// back to the first (storing level 1 again) once the stored level passes the last template. It only
// picks; the level start makes the copy. A file must give at least one template; a template is read,
// checked and built when it is first picked (a scene load checks the paths of the others).
class MonsterFactory final : public Platform::Component {
public:
    // `level` is the composition root's model, which outlives the scene's components.
    void Construct(Levels* level);
    bool IsConstructed() const { return _constructed; }
    // AssertionError before Construct or with no templates; InvalidOperationError when the chosen
    // template is gone.
    MonsterView& PeekMonster();
    // The template that a stored `level` plays out of `count`: level n the (n-1)-th, the first past
    // the last or below 1. The scene check reads only that one of the templates with the scene.
    static size_t IndexFor(int32_t level, size_t count);

    static void Declare(Platform::ComponentDeclaration<MonsterFactory>& d);

private:
    Levels* _levels = nullptr;
    bool _constructed = false;
    std::vector<Platform::PrefabRef<MonsterView>> _monsters;
};

} // namespace Quillmere::MainMenu::Monsters
