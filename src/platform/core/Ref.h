#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Platform {

class Component;
class GameObject;
class Transform;

namespace Detail {

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0: no handle
};

// The live objects and components of one scene, by slot. A slot's generation moves on when its
// occupant goes, so a handle taken before reads as gone even after the slot is reused. The scene
// owns the table through a shared pointer and closes it when it dies; references keep it alive, so
// a reference that outlives its scene still answers (gone) instead of reading freed memory.
// Changed by its scene's thread only.
class HandleTable {
public:
    HandleId Add() {
        uint32_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            index = static_cast<uint32_t>(_generations.size());
            _generations.push_back(0);
            _live.push_back(false);
        }
        // Odd and even both count; 0 is kept for "no handle".
        if (++_generations[index] == 0) {
            _generations[index] = 1;
        }
        _live[index] = true;
        return {index, _generations[index]};
    }
    void Remove(HandleId id) {
        if (IsLive(id)) {
            _live[id.index] = false;
            _free.push_back(id.index);
        }
    }
    bool IsLive(HandleId id) const {
        return !_closed && id.generation != 0 && id.index < _generations.size() && _live[id.index] &&
               _generations[id.index] == id.generation;
    }
    void Close() { _closed = true; }
    size_t LiveCount() const { return _closed ? 0 : _generations.size() - _free.size(); }

private:
    std::vector<uint32_t> _generations;
    std::vector<bool> _live;
    std::vector<uint32_t> _free;
    bool _closed = false;
};

struct HandleOwner {
    std::shared_ptr<HandleTable> table;
    HandleId id;
};

// The handle of the object or component that `p` lives on; defined for GameObject, Transform and
// components (an interface type finds its component by dynamic_cast).
HandleOwner HandleOf(const GameObject& object);
HandleOwner HandleOf(const Transform& transform);
HandleOwner HandleOf(const Component& component);

[[noreturn]] void ThrowGone(const std::type_info& type, bool wasSet);

template <class T>
HandleOwner HandleOfAny(T& target) {
    if constexpr (std::is_base_of_v<GameObject, T> || std::is_base_of_v<Transform, T> ||
                  std::is_base_of_v<Component, T>) {
        return HandleOf(target);
    } else {
        static_assert(std::is_polymorphic_v<T>, "a reference's target is an object, a transform or a component");
        const auto* component = dynamic_cast<const Component*>(&target);
        if (component == nullptr) {
            ThrowGone(typeid(T), false);
        }
        return HandleOf(*component);
    }
}

} // namespace Detail

// A reference to an object, a transform or a component (or an interface a component implements)
// that can tell when its target is gone: it reads as null from the moment the target is destroyed,
// and after its scene is gone. Copies are cheap; resolving is a table look-up.
//
// `->` and `*` on a reference that is empty or gone throw InvalidOperationError naming the type,
// so a stale use is a reported fault, never freed memory. `Get()` answers null instead.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {} // NOLINT(google-explicit-constructor): `ref = nullptr` reads as in pointer code
    Ref(T* target) {       // NOLINT(google-explicit-constructor)
        if (target != nullptr) {
            Detail::HandleOwner owner = Detail::HandleOfAny(*target);
            _table = std::move(owner.table);
            _id = owner.id;
            _target = target;
        }
    }
    Ref(T& target) : Ref(&target) {} // NOLINT(google-explicit-constructor)
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) // NOLINT(google-explicit-constructor)
        : _table(other._table), _id(other._id), _target(other._target) {}

    // The target, or null when none was set or it is gone.
    T* Get() const { return _table != nullptr && _table->IsLive(_id) ? _target : nullptr; }
    T* operator->() const { return &operator*(); }
    T& operator*() const {
        T* t = Get();
        if (t == nullptr) {
            Detail::ThrowGone(typeid(T), _table != nullptr);
        }
        return *t;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // True when a target was set, whether or not it is still there.
    bool IsSet() const { return _table != nullptr; }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <class U>
    friend class Ref;

    std::shared_ptr<Detail::HandleTable> _table;
    Detail::HandleId _id;
    T* _target = nullptr;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

} // namespace Platform
