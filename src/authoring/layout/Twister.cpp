/*
 * Turns one seed into a repeatable stream of 32-bit numbers and shapes it into fractions, bounded
 * whole numbers and weighted picks. The constructor fills the state and marks it used up, so the
 * first Next() renews the whole block before handing a word out. Everything draws from that one
 * stream, so an added, dropped or reordered call changes all later results.
 */
#include "authoring/layout/Twister.h"

#include <algorithm>

namespace Quillmere::Authoring::LayoutParts {

Twister::Twister(uint32_t seed) {
    Init(19650218u);
    const uint32_t key = seed;
    int i = 1;
    for (int k = kN; k > 0; --k) {
        _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1664525u)) + key;
        if (++i >= kN) {
            _mt[0] = _mt[kN - 1];
            i = 1;
        }
    }
    for (int k = kN - 1; k > 0; --k) {
        _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        if (++i >= kN) {
            _mt[0] = _mt[kN - 1];
            i = 1;
        }
    }
    // A set bit keeps the state from being all zeros, from which Next() would yield nothing but
    // zeros.
    _mt[0] = 0x80000000u;
    _next = kN;
}

double Twister::Real() {
    const uint32_t a = Next() >> 5;
    const uint32_t b = Next() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

size_t Twister::Below(size_t n) {
    int bits = 0;
    while ((size_t{1} << bits) <= n) {
        ++bits;
    }
    for (;;) {
        // n must be at least 1, since 0 would shift by 32. For n = 4 bits is 3, and draws of 4 to
        // 7 are thrown away.
        const size_t r = Next() >> (32 - bits);
        if (r < n) {
            return r;
        }
    }
}

size_t Twister::Weighted(const std::vector<double>& weights) {
    std::vector<double> cumulative;
    double sum = 0;
    for (double w : weights) {
        cumulative.push_back(sum += w);
    }
    const double x = Real() * cumulative.back();
    // Leaving the last sum out of the search caps the index at the last weight; weights must not
    // be empty. With {1, 3} and x = 2 the answer is 1.
    return static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end() - 1, x) - cumulative.begin());
}

void Twister::Init(uint32_t s) {
    _mt[0] = s;
    for (int i = 1; i < kN; ++i) {
        _mt[i] = 1812433253u * (_mt[i - 1] ^ (_mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
}

uint32_t Twister::Next() {
    if (_next >= kN) {
        for (int k = 0; k < kN; ++k) {
            const uint32_t y = (_mt[k] & 0x80000000u) | (_mt[(k + 1) % kN] & 0x7fffffffu);
            _mt[k] = _mt[(k + 397) % kN] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
        }
        _next = 0;
    }
    uint32_t y = _mt[_next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

} // namespace Quillmere::Authoring::LayoutParts
