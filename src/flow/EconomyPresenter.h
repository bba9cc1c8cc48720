#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>
#include <memory>
#include <optional>

class Shavable;
namespace Platform {
class AudioSource;
class Text;
} // namespace Platform
namespace Quillmere::Data {
class KeyValueDataSource;
}
namespace Quillmere::Goal {
class Hairs;
}
namespace Quillmere::Gameplay::Rules {
class Borders;
}
namespace Quillmere::MainMenu::Economy {
class CounterChangingFX;
class Money;
} // namespace Quillmere::MainMenu::Economy

namespace Quillmere::Presenters {

// The coin counter and every change of the stored balance. An insect (a rewarded hair) that drops is
// worth 10 coins, pending until the attempt is won and forfeited when it is lost; the completion
// reward is counted up on the counter during the win's photo and then stored.
//
// The books are kept apart from the counter. The pending coins are booked inside the drop, completion
// and loss handlers, whose order the wiring fixes (the drop handler runs before the goal's count, so
// the last hair's insect is booked before Completed); only the counter waits an insect's 0.1 s. An
// insect still waiting when the level completes is thus already in the balance when it shows, and
// one still waiting when the attempt is lost shows nothing. Booked after the wait instead, a late
// insect would find its attempt settled and show coins that never reach the balance; booked here,
// every insect of the winning attempt is stored exactly once. A loss puts the counter back on the
// balance, and a count-up cut short (the next level loaded mid-count) is stored when it ends, so the
// counter never shows a total the balance will not hold. It always reads: balance + pending - coins
// still waiting to show + the count-up so far.
class EconomyPresenter final : public Platform::Component {
public:
    static constexpr int32_t CoinsPerInsect = 10;
    static constexpr float InsectShowDelay = 0.1f;
    static constexpr float CountUpTick = 0.05f;

    EconomyPresenter();
    ~EconomyPresenter() override;

    // Called once by the composition root, as its last wiring step and before the goal starts, so the
    // drop handler runs before the goal's bookkeeping. The subscriptions are this component's own and
    // end with it.
    void Construct(Goal::Hairs* hairs, Gameplay::Rules::Borders* lost);
    // Counts the completion reward up on the counter, then stores it. A reward of 0 does nothing; a
    // second call while counting is refused (InvalidOperationError).
    void AddMoneyForLevel();

    static void Declare(Platform::ComponentDeclaration<EconomyPresenter>& d);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnHairDropped(Shavable& drop);
    void OnLevelCompleted();
    void OnLost();
    Platform::Sequence InsectPickedUp(uint32_t attempt);
    Platform::Sequence AddMoneyAnimation(int32_t amount);
    // Its sequences end with it: coins still waiting show at once and a count-up cut short is stored.
    void SettleCutShort(bool showOnCounter);
    int32_t ShownTotal() const;
    void ShowTotal();
    MainMenu::Economy::Money& Balance() const;
    std::shared_ptr<Data::KeyValueDataSource> Store() const;

    Platform::Ref<Platform::Text> _counter;
    std::unique_ptr<MainMenu::Economy::Money> _money;
    Platform::Ref<MainMenu::Economy::CounterChangingFX> _changingCounter;
    int32_t _rewardForCompletion = 0;
    Platform::Ref<Platform::AudioSource> _moneyCollecting;
    Platform::Ref<Platform::AudioSource> _insect;
    Platform::Ref<Platform::AudioSource> _moneyCollectingLonger;
    Platform::Ref<Goal::Hairs> _hairs;
    // Coins of the current attempt's insects that are not in the balance yet.
    int32_t _rewardForLevel = 0;
    bool _enableCoinSound = false;

    // Raised by each loss: an insect of an earlier attempt shows nothing when its wait ends.
    uint32_t _attempt = 0;
    // The current attempt was won: its coins are in the balance, and a late drop goes straight there.
    bool _settled = false;
    // Booked coins whose insects are still in their 0.1 s wait.
    int32_t _coinsToShow = 0;
    // What a running count-up shows above the balance, and the reward it has still to store.
    int32_t _countedUp = 0;
    std::optional<int32_t> _countingUp;

    Platform::SubscriptionBag _drops;
    Platform::Subscription _completed;
    Platform::Subscription _lost;
};

} // namespace Quillmere::Presenters
