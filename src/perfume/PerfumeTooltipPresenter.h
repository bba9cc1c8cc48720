#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Quillmere::MainMenu {

class PerfumeTooltipFX;

// Shows the perfume hint once per installation. TryShow stores the "TooltipShown" mark in the
// player preferences the moment it shows the hint, without saving: the next save of any other write
// makes it durable. The win presenter calls TryShow when the choice begins and TryHide once a perfume
// was chosen.
class PerfumeTooltipPresenter final : public Platform::Component {
public:
    static constexpr const char* TooltipShownKey = "TooltipShown";

    // The point the hand glides to: the level monster's perfume drop point.
    void Construct(Platform::Ref<Platform::Transform> destination);
    // False, and nothing happens, once the mark exists. Otherwise marks, fixes the destination where
    // it is now and starts the hand.
    bool TryShow();
    // False, touching nothing, unless a TryShow of this scene load succeeded and no TryHide followed.
    bool TryHide();
    bool Launched() const { return _launched; }

    static void Declare(Platform::ComponentDeclaration<PerfumeTooltipPresenter>& d);

private:
    Platform::Ref<PerfumeTooltipFX> _fx;
    Platform::Ref<Platform::Transform> _destination;
    bool _launched = false;
};

} // namespace Quillmere::MainMenu
