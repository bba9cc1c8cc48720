#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Platform {

// Registered components of one kind, in the order they registered. A component that goes while
// the list is being walked leaves a gap that is closed after the walk.
template <class T>
struct Roster {
    std::vector<T*> items;
    int walking = 0;

    void Add(T& item) { items.push_back(&item); }
    void Remove(T& item) {
        const auto it = std::find(items.begin(), items.end(), &item);
        if (it == items.end()) {
            return;
        }
        if (walking > 0) {
            *it = nullptr;
        } else {
            items.erase(it);
        }
    }
    template <class F>
    void Each(F f) {
        struct Walk {
            Roster& r;
            explicit Walk(Roster& roster) : r(roster) { ++r.walking; }
            ~Walk() {
                if (--r.walking == 0) {
                    std::erase(r.items, nullptr);
                }
            }
            Walk(const Walk&) = delete;
            Walk& operator=(const Walk&) = delete;
        } walk(*this);
        // By index, and only what was there at the start: a hook may add components.
        const size_t count = items.size();
        for (size_t i = 0; i < count; ++i) {
            if (T* item = items[i]) {
                f(*item);
            }
        }
    }
};

} // namespace Platform
