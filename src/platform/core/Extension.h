#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace Platform {

// A subsystem's state kept per scene or per engine (the physics world, the camera system, the sound
// device) without the scene or the engine knowing the subsystem. Made on first use.
class Extension {
public:
    virtual ~Extension() = default;
};

namespace Detail {
// A small number of its own for each extension type, handed out on the type's first use in the
// process: where its extension sits in each owner's lookup table.
inline std::atomic<size_t> nextExtensionSlot{0};
template <class T>
size_t ExtensionSlot() {
    static const size_t slot = nextExtensionSlot.fetch_add(1, std::memory_order_relaxed);
    return slot;
}
} // namespace Detail

template <class Owner>
class Extensions {
public:
    template <class T>
    T& Get(Owner& owner) {
        if (T* found = Find<T>()) {
            return *found;
        }
        auto it = _items.emplace(std::type_index(typeid(T)), std::make_unique<T>(owner)).first;
        T& made = static_cast<T&>(*it->second);
        const size_t slot = Detail::ExtensionSlot<T>();
        if (slot >= _bySlot.size()) {
            _bySlot.resize(slot + 1, nullptr);
        }
        _bySlot[slot] = &made;
        return made;
    }
    // A table look-up, not a search: the frame asks for extensions many times over.
    template <class T>
    T* Find() const {
        const size_t slot = Detail::ExtensionSlot<T>();
        return slot < _bySlot.size() ? static_cast<T*>(_bySlot[slot]) : nullptr;
    }
    void Clear() {
        // What an extension's destructor looks up while the rest go reads as gone.
        _bySlot.clear();
        _items.clear();
    }

private:
    // Owns them; destroyed in this map's order, as they always were.
    std::map<std::type_index, std::unique_ptr<Extension>> _items;
    std::vector<Extension*> _bySlot;
};

} // namespace Platform
