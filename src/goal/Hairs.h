#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Shavable;
namespace Quillmere::EditorHelper {
class HairsCollection;
}
namespace Quillmere::MainMenu::Gameplay {
class ContinuoseShavingSoundFX;
}

namespace Quillmere::Goal {

class NextHairTooltip;

// The level's goal: counts the monster's hairs down as they drop and raises Completed when the last
// one has dropped. Keeps the shaving noise going and tells the hint after every drop.
class Hairs final : public Platform::Component {
public:
    Hairs();
    ~Hairs() override;

    void Construct(NextHairTooltip* model, MainMenu::Gameplay::ContinuoseShavingSoundFX* soundFx);
    Platform::EventView<> Completed() { return _completed; }
    // Subscribes to every hair's drop, in array order.
    [[nodiscard]] Platform::SubscriptionBag SubscribeOnDrop(const std::function<void(Shavable&)>& callback);
    void Show();
    void Hide();
    // Puts every hair back and counts them all again; a new attempt begins.
    void Restore();
    // The attempt is over (lost): until Restore, a hair that still drops neither counts toward the
    // goal nor rearms the hint, so no win can follow a loss.
    void EndAttempt() { _attemptEnded = true; }
    bool AttemptEnded() const { return _attemptEnded; }

    const std::vector<Platform::Ref<Shavable>>& Shavables() const { return _hairs; }
    bool IsNoHairs() const { return _hairs.empty(); }
    int HairsCountdown() const { return _hairsCountdown; }

    static void Declare(Platform::ComponentDeclaration<Hairs>& d);

protected:
    void Start() override;
    void OnValidate() override;

private:
    void RemoveHair(Shavable& hair);
    void OnWinDetected();

    std::vector<Platform::Ref<Shavable>> _hairs;
    Platform::Ref<EditorHelper::HairsCollection> _collection;
    int _hairsCountdown = 0;
    bool _attemptEnded = false;
    std::recursive_mutex _synchronizer;
    // Plain objects made by the composition root, which outlives the scene's components.
    NextHairTooltip* _model = nullptr;
    bool _clearHairs = false;
    bool _clearHairsExcept10 = false;
    Platform::Ref<MainMenu::Gameplay::ContinuoseShavingSoundFX> _soundFx;
    Platform::Event<> _completed;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Goal
