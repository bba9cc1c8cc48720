#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeindex>

namespace Platform {

class Component;

// An operation of a component type that scene files may wire an event to, by name.
struct MethodInfo {
    std::string name;
    std::type_index signature;  // typeid(void(Args...)) of the decayed arguments
    std::string signatureText;  // "(int, float)" for messages
    std::any invoker;           // std::function<void(Component&, Args...)>

    template <class... Args>
    bool Takes() const {
        return signature == std::type_index(typeid(void(Args...)));
    }
    template <class... Args>
    void Invoke(Component& target, Args... args) const {
        std::any_cast<const std::function<void(Component&, Args...)>&>(invoker)(target, args...);
    }
};

} // namespace Platform
