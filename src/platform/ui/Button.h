#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/scene/ComponentEvent.h"

#include <functional>

namespace Platform {

class UiSystem;

// Clicks when a press and its release both land on it (its object's Image is what is hit). Wired
// listeners run first, in file order, then code listeners.
class Button final : public Component {
public:
    static void Declare(ComponentDeclaration<Button>& d);

    [[nodiscard]] Subscription AddListener(std::function<void()> listener) {
        return _onClick.AddListener(std::move(listener));
    }
    ComponentEvent<>& OnClick() { return _onClick; }

    bool Interactable() const { return _interactable; }
    // A button made non-interactable while pressed will not click on release.
    void SetInteractable(bool value);
    // Active, enabled and interactable.
    bool AcceptsPress() const { return IsActiveAndEnabled() && _interactable; }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    void Forget();

    bool _interactable = true;
    ComponentEvent<> _onClick;
};

} // namespace Platform
