/*
 * Counts a monster's hairs down to the win. Start sets the counter from the list and subscribes to
 * the hairs; their drop reports arrive in RemoveHair, which feeds the shaving sound, the hint and,
 * at zero, the completion event. Construct must run before the first report, since RemoveHair
 * calls the objects it hands over.
 */
#include "goal/Hairs.h"

#include "data/Sounds.h"
#include "effects/ContinuoseShavingSoundFX.h"
#include "goal/HairsCollection.h"
#include "goal/NextHairTooltip.h"
#include "goal/Shavable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace Quillmere::Goal {

Hairs::Hairs() = default;
Hairs::~Hairs() = default;

void Hairs::Declare(Platform::ComponentDeclaration<Hairs>& d) {
    d.Field("_hairs", &Hairs::_hairs);
    d.Field("_collection", &Hairs::_collection).Optional();
    d.Field("_clearHairs", &Hairs::_clearHairs);
    d.Field("_clearHairsExcept10", &Hairs::_clearHairsExcept10);
}

void Hairs::Construct(NextHairTooltip* model, MainMenu::Gameplay::ContinuoseShavingSoundFX* soundFx) {
    _model = model;
    _soundFx = soundFx;
}

void Hairs::Start() {
    _hairsCountdown = static_cast<int>(_hairs.size());
    for (const auto& hair : _hairs) {
        _subscriptions += hair->SubscribeOnDrop([this](Shavable& h) { RemoveHair(h); });
    }
}

Platform::SubscriptionBag Hairs::SubscribeOnDrop(const std::function<void(Shavable&)>& callback) {
    Platform::SubscriptionBag bag;
    for (const auto& hair : _hairs) {
        bag += hair->SubscribeOnDrop(callback);
    }
    // The subscriptions live as long as the returned bag, so the caller has to keep it.
    return bag;
}

void Hairs::Show() {
    for (const auto& hair : _hairs) {
        hair->Show();
    }
}

void Hairs::Hide() {
    for (const auto& hair : _hairs) {
        hair->Hide();
    }
}

void Hairs::Restore() {
    _attemptEnded = false;
    // Counts from the full list again, so it does not matter how many hairs had dropped.
    _hairsCountdown = static_cast<int>(_hairs.size());
    for (const auto& hair : _hairs) {
        hair->Restore();
    }
}

void Hairs::RemoveHair(Shavable& /*hair*/) {
    // Recursive, so a handler called from here may cause another drop on the same thread without
    // deadlock.
    std::lock_guard lock(_synchronizer);
    if (_attemptEnded) {
        return;
    }
    const auto store = Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
    if (MainMenu::SoundsAndVibrations::Sounds(store, GetLog()).Enabled()) {
        _soundFx->StartCountdown();
    }
    const int count = --_hairsCountdown;
    // The hint hears of zero before the win is raised, so its arrow is already hidden when
    // listeners run.
    _model->SetRemainingHairsCount(count);
    if (count == 0) {
        OnWinDetected();
    } else if (count % 30 == 0 || (count >= 1 && count <= 5)) {
        GetLog().Message("[Goal:Hairs] Hairs remaining: " + std::to_string(count));
    }
}

void Hairs::OnWinDetected() {
    _completed.Raise();
    GetLog().Message("[Goal:Hairs] Hairs list are empty, win detected");
}

void Hairs::OnValidate() {
    // An unfilled collection leaves the list as it is.
    if (!GetScene().IsLive() && _collection && !_collection->NotOperational()) {
        _hairs.assign(_collection->begin(), _collection->end());
    }
    if (_clearHairs) {
        // Cleared first, so one tick of the box drops the hairs once.
        _clearHairs = false;
        for (const auto& hair : _hairs) {
            hair->Drop();
        }
    } else if (_clearHairsExcept10) {
        _clearHairsExcept10 = false;
        // With 14 hairs, indexes 10 to 13 drop and ten stay.
        for (size_t i = 10; i < _hairs.size(); ++i) {
            _hairs[i]->Drop();
        }
    }
}

} // namespace Quillmere::Goal
