#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/MethodInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// An event whose listeners are wired in a scene file: each calls a declared operation of a component,
// in file order. Code may add listeners too; they run after the wired ones.
//
//   "_valueChanged": [ { "target": "Wheel", "method": "PriorityMiddleware.RequestValueChange" } ]
template <class... Args>
class ComponentEvent {
public:
    struct Listener {
        Ref<Component> target;
        const MethodInfo* method = nullptr;
    };

    // A target destroyed since the wiring is passed over.
    void Invoke(Args... args) {
        // A copy: a listener may rewire this event.
        const auto listeners = _listeners;
        for (const Listener& l : listeners) {
            if (Component* target = l.target.Get()) {
                l.method->template Invoke<Args...>(*target, args...);
            }
        }
        _runtime.Raise(args...);
    }

    [[nodiscard]] Subscription AddListener(std::function<void(Args...)> handler) {
        return _runtime.Subscribe(std::move(handler));
    }
    const std::vector<Listener>& Listeners() const { return _listeners; }
    std::vector<Listener>& MutableListeners() { return _listeners; }

private:
    std::vector<Listener> _listeners;
    Event<Args...> _runtime;
};

} // namespace Platform
