#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class SpriteRenderer;
class Transform;
class VirtualCamera;
} // namespace Platform
namespace Quillmere::Goal {
class Hairs;
} // namespace Quillmere::Goal
namespace Quillmere::Gameplay::Rules {
class Borders;
} // namespace Quillmere::Gameplay::Rules
namespace Quillmere::Core::Presentation::Line {
class LineRendererBlinking;
} // namespace Quillmere::Core::Presentation::Line
namespace Quillmere::MainMenu::MonsterHighlightingGroup {
class HighlightBeardFX;
} // namespace Quillmere::MainMenu::MonsterHighlightingGroup

namespace Quillmere::MainMenu {

struct MonsterInMenu;

// The face of one monster template, and of the level's copy made from it: its looks on the body
// renderer, the speech bubble, the photos, the beard highlight and the outline, and the parts the
// other flows take from it (goal, borders, shots, points). It starts unshaved with the bubble and the
// photos hidden; the looks then go unshaved -> shaved-unhappy -> shaved-happy -> hidden.
// Every reference is a setting of the template, resolved in its copy; one left null or gone throws
// InvalidOperationError when used. A file must give `_data` (a view made in code without it throws
// AssertionError when it needs it).
class MonsterView final : public Platform::Component {
public:
    Platform::Vector3 PositionToSpawn() const;
    // Where the landing point stands in the world now.
    Platform::Vector3 PositionToStartGame() const;
    // The landing point's transform; null when the template names none.
    Platform::Transform* LandingPoint() const { return _positionToStartGame.Get(); }
    Quillmere::Goal::Hairs* Goal() const;
    Quillmere::Gameplay::Rules::Borders* Borders() const;
    Platform::VirtualCamera* StartCamera() const;
    Platform::Transform* PerfumeDropPoint() const;

    void ShowTalking();
    void HideTalking();
    // The same as HideTalking, under the name the entrance uses.
    void HideBanner();
    // The renderer's enabled state is left as it is.
    void MakeShaved();
    void HighlightBeard(float highlightTime);
    // Enables the body renderer again, after HideMonster too.
    void MakeHappy();
    // The look stays assigned; only the renderer goes off.
    void HideMonster();
    void ShowPhotos();
    // InvalidOperationError "Already blinking" / "Already stopped" from the outline.
    void ShowOutline();
    void HideOutline();
    // The border ring's blinking, on the outline's own object.
    Core::Presentation::Line::LineRendererBlinking* OutlineBlinking() const { return _outlineBlinking.Get(); }

    static void Declare(Platform::ComponentDeclaration<MonsterView>& d);

protected:
    void Start() override;

private:
    const MonsterInMenu& Data() const;

    const MonsterInMenu* _data = nullptr;
    Platform::Ref<Platform::GameObject> _bubbleDialog;
    Platform::Ref<Platform::SpriteRenderer> _monster;
    Platform::Ref<MonsterHighlightingGroup::HighlightBeardFX> _highlight;
    Platform::Ref<Platform::VirtualCamera> _startCamera;
    Platform::Ref<Platform::Transform> _positionToStartGame;
    Platform::Ref<Quillmere::Goal::Hairs> _goal;
    Platform::Ref<Quillmere::Gameplay::Rules::Borders> _borders;
    Platform::Ref<Platform::GameObject> _photos;
    Platform::Ref<Core::Presentation::Line::LineRendererBlinking> _outlineBlinking;
    Platform::Ref<Platform::Transform> _pointToInsertPerfume;
};

} // namespace Quillmere::MainMenu
