#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

namespace Platform {
class Image;
class RectTransform;
} // namespace Platform
namespace Quillmere::Goal {
class Hairs;
}
namespace Quillmere::Gameplay::Rules {
class Borders;
}
namespace Quillmere::Presenters {
class BarbersPresenter;
}

namespace Quillmere::MainMenu::Presentation {

// The bar of hairs left during play. Fades in when the barbers land and out when the last hair
// drops or the attempt is lost (the game-over caption takes its place); in between its fill follows the goal's count of
// hairs left, read every frame, eased over
// `_easeTime` so a tuft that drops at once slides rather than jumps. A retry puts the hairs back and
// the bar fills again.
class HairsLeftBarFX final : public Platform::Component {
public:
    void Construct(Goal::Hairs* goal, Quillmere::Gameplay::Rules::Borders* borders,
                   Presenters::BarbersPresenter* barbers);

    void Show() { _shown = true; }
    void Hide() { _shown = false; }
    // Hairs left over all hairs, 0..1 (0 for a goal without hairs).
    float Target() const;
    // What the fill shows now.
    float Shown() const { return _fraction; }
    float Visibility() const { return _visibility; }

    static void Declare(Platform::ComponentDeclaration<HairsLeftBarFX>& d);

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();

    // The bar's pictures, faded together; the file's alphas are their shown ones.
    std::vector<Platform::Ref<Platform::Image>> _images;
    Platform::Ref<Platform::RectTransform> _fillRect;
    float _easeTime = 0.15f;
    float _fadeTime = 0.3f;
    Platform::Ref<Goal::Hairs> _goal;
    bool _shown = false;
    float _fraction = 1;
    float _visibility = 0;
    std::vector<float> _alphas;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::MainMenu::Presentation
