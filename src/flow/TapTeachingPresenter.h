#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Quillmere {
class IClickingController;
}
namespace Quillmere::Goal {
class Hairs;
}
namespace Quillmere::Gameplay::Rules {
class Borders;
}
namespace Quillmere::Core::Presentation::Line {
class RingGlowFX;
}
namespace Quillmere::MainMenu::Data {
class TapHintMark;
}
namespace Quillmere::MainMenu::Presentation {
class AppearingTextFX;
class TapHintFX;
} // namespace Quillmere::MainMenu::Presentation

namespace Quillmere::Presenters {

class BarbersPresenter;

// The first-time teaching of the tap, until the mark says it has run once. From the barbers' landing
// the tap hint shows (the tap zone, a pressing hand, "Tap to turn around") until the player has made
// `_reversalsToLearn` reversals; the first time the orbiting barber comes near the ring
// (`_ringCloseness` of the ring glow) the ring caption takes the place of the hand and its caption,
// the zone staying, until a reversal at least `_ringHintTime` after it came up. Once both are
// learnt, or the level is won, the mark is written. A loss hides everything, keeps the reversals made
// and lets the ring caption come again; the next landing goes on. It only listens: every tap steers
// as it would without it.
class TapTeachingPresenter final : public Platform::Component {
public:
    void Construct(BarbersPresenter* barbers, IClickingController* clicking, Goal::Hairs* goal,
                   Gameplay::Rules::Borders* borders, Core::Presentation::Line::RingGlowFX* ring,
                   MainMenu::Data::TapHintMark* mark);

    bool Teaching() const { return _teaching; }
    bool Done() const { return _done; }
    int Reversals() const { return _reversals; }
    bool RingHintShown() const { return _ringHintUp; }

    static void Declare(Platform::ComponentDeclaration<TapTeachingPresenter>& d);

protected:
    void Update() override;

private:
    void OnLanded();
    void OnReversal();
    void OnLost();
    void Finish();

    Platform::Ref<MainMenu::Presentation::TapHintFX> _tapHint;
    Platform::Ref<MainMenu::Presentation::AppearingTextFX> _ringHint;
    int _reversalsToLearn = 3;
    float _ringCloseness = 0.6f;
    // The warning stays up at least this long: a tap sooner does not count as having read it.
    float _ringHintTime = 1.5f;

    Platform::Ref<Core::Presentation::Line::RingGlowFX> _ring;
    // The composition root's model; it lives as long as the components that hold it.
    MainMenu::Data::TapHintMark* _mark = nullptr;
    bool _teaching = false;
    bool _done = false;
    int _reversals = 0;
    bool _ringHintUp = false;
    double _ringHintFrom = 0;
    bool _ringLearnt = false;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Presenters
