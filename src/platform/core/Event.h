#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

namespace Detail {
struct SlotBase {
    bool connected = true;
    virtual ~SlotBase() = default;
};
struct EventCore {
    std::vector<std::shared_ptr<SlotBase>> slots;
    int raising = 0;
    void Compact() {
        if (raising == 0) {
            std::erase_if(slots, [](const auto& s) { return !s->connected; });
        }
    }
};
template <class... Args>
struct Slot : SlotBase {
    std::function<void(Args...)> handler;
};
} // namespace Detail

template <class... Args>
class EventView;

// A move-only handle to one handler of an Event. The handler is removed when the handle is reset or
// destroyed, so a subscriber that dies can never be called. Safe to outlive the event.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<Detail::EventCore> core, std::weak_ptr<Detail::SlotBase> slot)
        : _core(std::move(core)), _slot(std::move(slot)) {}
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _core = std::move(other._core);
            _slot = std::move(other._slot);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto slot = _slot.lock()) {
            slot->connected = false;
            if (auto core = _core.lock()) {
                core->Compact();
            }
        }
        _slot.reset();
        _core.reset();
    }
    bool Connected() const {
        auto slot = _slot.lock();
        return slot && slot->connected;
    }
    // Keeps the handler for as long as the event lives; for wiring that is never undone.
    void Release() {
        _slot.reset();
        _core.reset();
    }

private:
    std::weak_ptr<Detail::EventCore> _core;
    std::weak_ptr<Detail::SlotBase> _slot;
};

// Multicast event. Handlers run synchronously in subscription order. During a raise, a handler added
// is first called by the next raise, and a handler removed is not called any more, even later in
// the same raise. The owner raises; everybody else only subscribes.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _core(std::make_shared<Detail::EventCore>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) { return Subscribe(_core, std::move(handler)); }

    void Raise(Args... args) {
        // Keep the core alive: a handler may destroy the object that owns this event.
        auto core = _core;
        const size_t count = core->slots.size();
        ++core->raising;
        struct Guard {
            Detail::EventCore& c;
            ~Guard() {
                --c.raising;
                c.Compact();
            }
        } guard{*core};
        for (size_t i = 0; i < count; ++i) {
            auto slot = core->slots[i];
            if (slot->connected) {
                static_cast<Slot&>(*slot).handler(args...);
            }
        }
    }

    size_t HandlerCount() const { return HandlerCount(*_core); }

private:
    friend class EventView<Args...>;
    using Slot = Detail::Slot<Args...>;

    static Subscription Subscribe(const std::shared_ptr<Detail::EventCore>& core, Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        core->slots.push_back(slot);
        return Subscription(core, slot);
    }
    static size_t HandlerCount(const Detail::EventCore& core) {
        size_t n = 0;
        for (const auto& s : core.slots) {
            n += s->connected ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<Detail::EventCore> _core;
};

// What an event's owner hands out: others may subscribe, only the owner raises. A view kept after its
// event is gone subscribes nothing (an empty subscription).
template <class... Args>
class EventView {
public:
    EventView(const Event<Args...>& event) : _core(event._core) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] Subscription Subscribe(typename Event<Args...>::Handler handler) const {
        auto core = _core.lock();
        return core ? Event<Args...>::Subscribe(core, std::move(handler)) : Subscription();
    }
    size_t HandlerCount() const {
        auto core = _core.lock();
        return core ? Event<Args...>::HandlerCount(*core) : 0;
    }

private:
    std::weak_ptr<Detail::EventCore> _core;
};

// Holds subscriptions for the lifetime of their owner.
class SubscriptionBag {
public:
    void Add(Subscription s) { _items.push_back(std::move(s)); }
    SubscriptionBag& operator+=(Subscription s) {
        Add(std::move(s));
        return *this;
    }
    void Clear() { _items.clear(); }
    size_t Size() const { return _items.size(); }

private:
    std::vector<Subscription> _items;
};

} // namespace Platform
