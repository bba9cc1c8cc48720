/*
 * Declares a coin shower with one public call to start it; the private sequences launch the coins
 * and fly each one, using references and tuning values bound by name in Declare.
 */
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectPool.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>
#include <memory>

namespace Platform {
class GameObject;
class Transform;
} // namespace Platform

namespace Quillmere::MainMenu::Economy {

// Coins appear one after another around a spawn point and fly, ever faster, to a destination.
class MoneyMovingFX final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<MoneyMovingFX>& d);

    // Does not wait for the coins; overlapping calls run side by side and draw on the same pool.
    void ShowAddingMoney(int32_t amount);

protected:
    void Start() override;

private:
    Platform::Sequence ShowAddingMoneySlowlyCoroutine(int32_t amount);
    Platform::Sequence MoveMoneyToTarget(Platform::GameObject* coin);
    Platform::Vector3 GetRandomPoint();

    Platform::Ref<Platform::Transform> _destinationForMoneyAnimation;
    float _delayBetweenMovingStart = 0;
    Platform::Ref<Platform::GameObject> _moneyPrefab;
    Platform::Ref<Platform::Transform> _parentForMoney;
    Platform::Ref<Platform::Transform> _spawnPoint;
    // Half the side of the spawn square: 2 lets x and y vary from -2 to 2.
    float _spawnSide = 0;
    // Null until Start has run, so no coins can be launched before that.
    std::unique_ptr<Platform::ObjectPool<Platform::GameObject*>> _pool;
};

} // namespace Quillmere::MainMenu::Economy
