#pragma once

#include "platform/core/Errors.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Platform {

// A pool of reusable objects. `Get` hands out a kept object or makes a new one; `Release` keeps it
// for reuse up to `maxSize` and destroys the rest. Releasing an object twice is a misuse error.
template <class T>
class ObjectPool {
public:
    struct Callbacks {
        std::function<T()> create;
        std::function<void(T)> onGet;
        std::function<void(T)> onRelease;
        std::function<void(T)> onDestroy;
    };

    ObjectPool(Callbacks callbacks, bool collectionCheck = true, size_t defaultCapacity = 10,
               size_t maxSize = 10000)
        : _callbacks(std::move(callbacks)), _collectionCheck(collectionCheck), _maxSize(maxSize) {
        _free.reserve(defaultCapacity);
    }

    T Get() {
        T item;
        if (_free.empty()) {
            item = _callbacks.create();
            ++_countAll;
        } else {
            item = _free.back();
            _free.pop_back();
        }
        if (_callbacks.onGet) {
            _callbacks.onGet(item);
        }
        return item;
    }

    void Release(T item) {
        if (_collectionCheck && std::find(_free.begin(), _free.end(), item) != _free.end()) {
            throw InvalidOperationError(
                "Trying to release an object that has already been released to the pool.");
        }
        if (_callbacks.onRelease) {
            _callbacks.onRelease(item);
        }
        if (_free.size() < _maxSize) {
            _free.push_back(item);
        } else {
            --_countAll;
            if (_callbacks.onDestroy) {
                _callbacks.onDestroy(item);
            }
        }
    }

    size_t CountInactive() const { return _free.size(); }
    size_t CountAll() const { return _countAll; }
    size_t CountActive() const { return _countAll - _free.size(); }

    void Clear() {
        if (_callbacks.onDestroy) {
            for (auto& item : _free) {
                _callbacks.onDestroy(item);
            }
        }
        _countAll -= _free.size();
        _free.clear();
    }

private:
    Callbacks _callbacks;
    bool _collectionCheck;
    size_t _maxSize;
    size_t _countAll = 0;
    std::vector<T> _free;
};

} // namespace Platform
