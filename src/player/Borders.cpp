#include "player/Borders.h"

#include "flow/IClickingController.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/LooseTrigger.h"

namespace Quillmere::Gameplay::Rules {

void Borders::Declare(Platform::ComponentDeclaration<Borders>& d) {
    d.Field("_loose", &Borders::_loose);
    d.Field("_layer", &Borders::_layer);
}

void Borders::Construct(IClickingController* clickingController) {
    _clickingController = clickingController;
    _subscriptions += _clickingController->Clicked().Subscribe([this] { RegisterPosition(); });
    for (const auto& piece : _loose) {
        _subscriptions += piece->Triggered().Subscribe([this] { OnLooseDetected(); });
    }
}

void Borders::OnValidate() {
    for (const auto& piece : _loose) {
        piece->SetLayer(_layer);
    }
}

void Borders::RegisterPosition() {
    for (const auto& piece : _loose) {
        piece->OnChangedLeg();
    }
}

void Borders::OnLooseDetected() {
    // An inactive rule judges nothing: its wait could not run, and it would call every piece a loss.
    if (_ignoring || !GetGameObject().ActiveInHierarchy()) {
        return;
    }
    StartSequence(StartIgnorance());
    GetLog().Message("[Rule:Borders] Player stepped on border. Game end detected");
    _lost.Raise();
}

void Borders::OnDisable() {
    // Going inactive ends the wait with the rest of its sequences; it must not leave the rule deaf.
    if (!GetGameObject().ActiveInHierarchy()) {
        _ignoring = false;
    }
}

Platform::Sequence Borders::StartIgnorance() {
    _ignoring = true;
    co_await Platform::WaitForSeconds(DelayTillReceivingNextLoose);
    _ignoring = false;
}

} // namespace Quillmere::Gameplay::Rules
