#include "flow/EconomyPresenter.h"

#include "data/KeyValueDataSource.h"
#include "data/Money.h"
#include "data/Sounds.h"
#include "effects/CounterChangingFX.h"
#include "goal/Hairs.h"
#include "goal/RewardedShavable.h"
#include "goal/Shavable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Text.h"
#include "player/Borders.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace Quillmere::Presenters {

using MainMenu::Economy::Money;
using MainMenu::SoundsAndVibrations::Sounds;

EconomyPresenter::EconomyPresenter() = default;
EconomyPresenter::~EconomyPresenter() = default;

void EconomyPresenter::Declare(Platform::ComponentDeclaration<EconomyPresenter>& d) {
    d.Field("_counter", &EconomyPresenter::_counter);
    d.Field("_changingCounter", &EconomyPresenter::_changingCounter);
    d.Field("_rewardForCompletion", &EconomyPresenter::_rewardForCompletion);
    d.Field("_moneyCollecting", &EconomyPresenter::_moneyCollecting);
    d.Field("_insect", &EconomyPresenter::_insect);
    d.Field("_moneyCollectingLonger", &EconomyPresenter::_moneyCollectingLonger);
    d.Field("_enableCoinSound", &EconomyPresenter::_enableCoinSound);
}

void EconomyPresenter::Construct(Goal::Hairs* hairs, Gameplay::Rules::Borders* lost) {
    _hairs = hairs;
    _drops = _hairs->SubscribeOnDrop([this](Shavable& drop) { OnHairDropped(drop); });
    _completed = _hairs->Completed().Subscribe([this] { OnLevelCompleted(); });
    _lost = lost->Lost().Subscribe([this] { OnLost(); });
}

void EconomyPresenter::Start() {
    _money = std::make_unique<Money>(Store());
    ShowTotal();
}

void EconomyPresenter::AddMoneyForLevel() {
    if (_rewardForCompletion == 0) {
        return;
    }
    if (_countingUp) {
        throw Platform::InvalidOperationError("Already counting up");
    }
    StartSequence(AddMoneyAnimation(_rewardForCompletion));
}

void EconomyPresenter::OnHairDropped(Shavable& drop) {
    // An insect that drops after the losing tap belonged to the lost attempt: forfeited with it.
    if (dynamic_cast<MainMenu::Economy::RewardedShavable*>(&drop) == nullptr || _hairs->AttemptEnded()) {
        return;
    }
    // Booked now, shown after the wait: see the class comment.
    if (_settled) {
        Balance().Add(CoinsPerInsect);
    } else {
        _rewardForLevel += CoinsPerInsect;
    }
    StartSequence(InsectPickedUp(_attempt));
}

void EconomyPresenter::OnLevelCompleted() {
    if (_rewardForLevel != 0) {
        Balance().Add(_rewardForLevel);
    }
    // Moved into the balance; the counter already shows it (less any insect still waiting to show).
    _rewardForLevel = 0;
    _settled = true;
}

void EconomyPresenter::OnLost() {
    ++_attempt;
    _rewardForLevel = 0;
    _coinsToShow = 0;
    _settled = false;
    // The forfeited coins leave the counter with the attempt.
    ShowTotal();
}

Platform::Sequence EconomyPresenter::InsectPickedUp(uint32_t attempt) {
    // Counted here, in the step that runs inside StartSequence: a sequence that cannot start (an
    // inactive presenter) leaves nothing waiting, and its coins show with the next change.
    _coinsToShow += CoinsPerInsect;
    const Sounds sounds(Store(), GetLog());
    if (sounds.Enabled()) {
        _insect->Play();
    }
    co_await Platform::WaitForSeconds(InsectShowDelay);
    if (attempt != _attempt) {
        co_return; // forfeited by a loss while it waited
    }
    _coinsToShow -= CoinsPerInsect;
    ShowTotal();
    _changingCounter->Pop();
    if (sounds.Enabled() && _enableCoinSound) {
        _moneyCollecting->Play();
    }
}

Platform::Sequence EconomyPresenter::AddMoneyAnimation(int32_t amount) {
    _countingUp = amount;
    const int32_t acceleration = 1;
    int32_t speed = 1;
    int32_t currentValue = 0;
    _changingCounter->PopContinuously();
    _moneyCollecting->SetLoop(true);
    const Sounds sounds(Store(), GetLog());
    if (sounds.Enabled()) {
        _moneyCollecting->Play();
    }
    // Wide enough that a reward near the 32-bit limit cannot overflow the step.
    while (static_cast<int64_t>(currentValue) + speed < amount) {
        currentValue += speed;
        speed += acceleration;
        _countedUp = currentValue;
        ShowTotal();
        co_await Platform::WaitForSeconds(CountUpTick);
    }
    _countedUp = amount;
    ShowTotal();
    // The loop goes off whatever the switch says now: a sound switched off mid-count must not loop on.
    _moneyCollecting->SetLoop(false);
    if (_moneyCollecting->IsPlaying()) {
        _moneyCollecting->Stop();
    }
    if (sounds.Enabled()) {
        _moneyCollectingLonger->Play();
    }
    _changingCounter->StopPopping();
    _countedUp = 0;
    _countingUp.reset();
    Balance().Add(amount);
}

void EconomyPresenter::OnDisable() {
    // Only going inactive ends the sequences; a disabled component's run on.
    if (!GetGameObject().ActiveInHierarchy()) {
        SettleCutShort(true);
    }
}

void EconomyPresenter::OnDestroy() {
    // At a scene load (the next level) a count-up still running is stored, not lost.
    SettleCutShort(false);
}

void EconomyPresenter::SettleCutShort(bool showOnCounter) {
    _coinsToShow = 0;
    _countedUp = 0;
    if (_countingUp) {
        const int32_t amount = *_countingUp;
        _countingUp.reset();
        Balance().Add(amount);
        // The count-up's loop and pops live on other objects, which may still be there.
        if (_moneyCollecting) {
            _moneyCollecting->SetLoop(false);
            _moneyCollecting->Stop();
        }
        if (_changingCounter) {
            _changingCounter->StopPopping();
        }
    }
    if (showOnCounter && _money && _counter) {
        ShowTotal();
    }
}

int32_t EconomyPresenter::ShownTotal() const {
    const int64_t total = static_cast<int64_t>(Balance().Amount()) + _rewardForLevel - _coinsToShow + _countedUp;
    // Stops at the 32-bit limits, as the stored balance does.
    return static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void EconomyPresenter::ShowTotal() { _counter->SetText(std::to_string(ShownTotal())); }

Money& EconomyPresenter::Balance() const {
    if (!_money) {
        throw Platform::InvalidOperationError("Start first");
    }
    return *_money;
}

std::shared_ptr<Data::KeyValueDataSource> EconomyPresenter::Store() const {
    return Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
}

} // namespace Quillmere::Presenters
