/*
 * Launches coins one by one and steers each with a sequence of its own, so several can be in
 * flight at once. ShowAddingMoney only starts the launching and returns. Coins come from the pool
 * that Start builds, and each flight moves its coin once a frame until it stands on the
 * destination, then deactivates it.
 */
#include "effects/MoneyMovingFX.h"

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

#include <cmath>

namespace Quillmere::MainMenu::Economy {

namespace {
// The engine's vector-equality tolerance, squared.
constexpr float SamePositionSqr = 9.9999994e-11f;
} // namespace

void MoneyMovingFX::Declare(Platform::ComponentDeclaration<MoneyMovingFX>& d) {
    d.Field("_destinationForMoneyAnimation", &MoneyMovingFX::_destinationForMoneyAnimation);
    d.Field("_delayBetweenMovingStart", &MoneyMovingFX::_delayBetweenMovingStart);
    d.Field("_moneyPrefab", &MoneyMovingFX::_moneyPrefab);
    d.Field("_parentForMoney", &MoneyMovingFX::_parentForMoney);
    d.Field("_spawnPoint", &MoneyMovingFX::_spawnPoint);
    d.Field("_spawnSide", &MoneyMovingFX::_spawnSide);
}

void MoneyMovingFX::Start() {
    Platform::ObjectPool<Platform::GameObject*>::Callbacks callbacks;
    callbacks.create = [this] { return &GetScene().Instantiate(*_moneyPrefab, {}, {}, _parentForMoney.Get()); };
    _pool = std::make_unique<Platform::ObjectPool<Platform::GameObject*>>(std::move(callbacks), true, 10, 100);
}

void MoneyMovingFX::ShowAddingMoney(int32_t amount) { StartSequence(ShowAddingMoneySlowlyCoroutine(amount)); }

Platform::Sequence MoneyMovingFX::ShowAddingMoneySlowlyCoroutine(int32_t amount) {
    // An amount of zero or less launches nothing.
    for (int32_t i = 0; i < amount; ++i) {
        Platform::GameObject* coin = _pool->Get();
        StartSequence(MoveMoneyToTarget(coin));
        co_await Platform::WaitForSeconds(_delayBetweenMovingStart);
    }
}

Platform::Sequence MoneyMovingFX::MoveMoneyToTarget(Platform::GameObject* coin) {
    const Platform::Vector3 p = GetRandomPoint();
    coin->GetTransform().SetPosition(p);
    Platform::Vector3 current = p;
    float speed = 1;
    // Read once per flight, so a coin does not follow a destination that moves after its launch.
    const Platform::Vector3 destination = _destinationForMoneyAnimation->Position();
    while (true) {
        const Platform::Vector3 toGo = destination - current;
        const float sqr = toGo.x * toGo.x + toGo.y * toGo.y + toGo.z * toGo.z;
        if (sqr < SamePositionSqr) {
            coin->SetActive(false);
            co_return;
        }
        const float distance = std::sqrt(sqr);
        // Speed is a distance per frame. From 2.5 units away at 0.02 s a frame, the coin steps 1,
        // then 1.02, and then the remaining 0.48 is within reach, so it takes the destination
        // itself. That prevents overshooting and makes the next pass find a distance of zero.
        current = distance <= speed ? destination : current + toGo / distance * speed;
        coin->GetTransform().SetPosition(current);
        co_await Platform::EndOfFrame();
        // Adds 1 to the step length for each second of flight, whatever the frame rate.
        speed += Time().deltaTime;
    }
}

Platform::Vector3 MoneyMovingFX::GetRandomPoint() {
    // Picks from a square centred on the spawn point; z stays that of the point.
    const float x = GetRandom().Range(-_spawnSide, _spawnSide);
    const float y = GetRandom().Range(-_spawnSide, _spawnSide);
    return _spawnPoint->Position() + Platform::Vector3{x, y, 0};
}

} // namespace Quillmere::MainMenu::Economy
