#pragma once

#include <chrono>
#include <ratio>

namespace Bench {

// Wall time per call of `body(i)` over `count` calls, in `Unit` (std::micro, std::milli).
template <class Unit, class F>
double TimePerCall(int count, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        body(i);
    }
    const std::chrono::duration<double, Unit> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

} // namespace Bench
