#include "flow/TapTeachingPresenter.h"

#include "platform/core/Clock.h"
#include "platform/scene/ComponentRegistry.h"

#include "data/TapHintMark.h"
#include "effects/AppearingTextFX.h"
#include "effects/RingGlowFX.h"
#include "effects/TapHintFX.h"
#include "flow/BarbersPresenter.h"
#include "flow/IClickingController.h"
#include "goal/Hairs.h"
#include "player/Borders.h"

namespace Quillmere::Presenters {

void TapTeachingPresenter::Declare(Platform::ComponentDeclaration<TapTeachingPresenter>& d) {
    d.Field("_tapHint", &TapTeachingPresenter::_tapHint).NotNull();
    d.Field("_ringHint", &TapTeachingPresenter::_ringHint).NotNull();
    d.Field("_reversalsToLearn", &TapTeachingPresenter::_reversalsToLearn);
    d.Field("_ringCloseness", &TapTeachingPresenter::_ringCloseness);
    d.Field("_ringHintTime", &TapTeachingPresenter::_ringHintTime);
}

void TapTeachingPresenter::Construct(BarbersPresenter* barbers, IClickingController* clicking, Goal::Hairs* goal,
                                     Gameplay::Rules::Borders* borders, Core::Presentation::Line::RingGlowFX* ring,
                                     MainMenu::Data::TapHintMark* mark) {
    _ring = ring;
    _mark = mark;
    _done = mark->Shown();
    if (_done) {
        return;
    }
    // After the gameplay control's own handlers: on a losing tap the borders' Lost has already run
    // here by the time Clicked arrives, so that tap teaches nothing.
    _subscriptions += barbers->EnableControl().Subscribe([this] { OnLanded(); });
    _subscriptions += clicking->Clicked().Subscribe([this] { OnReversal(); });
    _subscriptions += borders->Lost().Subscribe([this] { OnLost(); });
    _subscriptions += goal->Completed().Subscribe([this] { Finish(); });
}

void TapTeachingPresenter::OnLanded() {
    if (_done) {
        return;
    }
    _teaching = true;
    if (_reversals < _reversalsToLearn && !_ringHintUp) {
        _tapHint->Show();
    }
}

void TapTeachingPresenter::OnReversal() {
    if (!_teaching) {
        return;
    }
    ++_reversals;
    if (_ringHintUp && Time().time >= _ringHintFrom + _ringHintTime) {
        // A tap once the warning could be read: the pair turned away from the ring.
        _ringHintUp = false;
        _ringLearnt = true;
        _ringHint->Hide();
    }
    if (_ringHintUp) {
        _tapHint->ShowZoneOnly();
    } else if (_reversals < _reversalsToLearn) {
        _tapHint->Show();
    } else {
        _tapHint->Hide();
        if (_ringLearnt) {
            Finish();
        }
    }
}

void TapTeachingPresenter::Update() {
    if (_teaching && !_ringLearnt && !_ringHintUp && _ring && _ring->Closeness() >= _ringCloseness) {
        // One caption at a time, in the same place: the hand and its caption give way to the
        // warning; the zone where the saving tap goes stays.
        _ringHintUp = true;
        _ringHintFrom = Time().time;
        _tapHint->ShowZoneOnly();
        _ringHint->Show();
    }
}

void TapTeachingPresenter::OnLost() {
    if (!_teaching) {
        return;
    }
    _teaching = false;
    _tapHint->Hide();
    if (_ringHintUp) {
        // Stopped on the ring: the warning comes again on the next try.
        _ringHintUp = false;
        _ringHint->Hide();
    }
}

void TapTeachingPresenter::Finish() {
    if (_done) {
        return;
    }
    _done = true;
    _teaching = false;
    _tapHint->Hide();
    if (_ringHintUp) {
        _ringHintUp = false;
        _ringHint->Hide();
    }
    _mark->Mark();
}

} // namespace Quillmere::Presenters
