#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace Platform {

// A subsystem's state kept per scene or per engine (the physics world, the camera system, the sound
// device) without the scene or the engine knowing the subsystem. Made on first use.
class Extension {
public:
    virtual ~Extension() = default;
};

template <class Owner>
class Extensions {
public:
    template <class T>
    T& Get(Owner& owner) {
        auto it = _items.find(typeid(T));
        if (it == _items.end()) {
            it = _items.emplace(std::type_index(typeid(T)), std::make_unique<T>(owner)).first;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* Find() const {
        auto it = _items.find(typeid(T));
        return it == _items.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void Clear() { _items.clear(); }

private:
    std::map<std::type_index, std::unique_ptr<Extension>> _items;
};

} // namespace Platform
