#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

// The layouts were first drawn with a Mersenne twister seeded from a whole number through
// init_by_array, and real numbers of 53 bits from two draws; keeping that generator keeps every
// shipped level what it is.
class Twister {
public:
    explicit Twister(uint32_t seed);

    double Real();
    double Uniform(double a, double b) { return a + (b - a) * Real(); }
    // A whole number in [0, n), drawing just enough bits and drawing again when too big.
    size_t Below(size_t n);
    // An index picked by weight.
    size_t Weighted(const std::vector<double>& weights);

private:
    static constexpr int kN = 624;
    void Init(uint32_t s);
    uint32_t Next();

    std::array<uint32_t, kN> _mt{};
    int _next = kN;
};

} // namespace Quillmere::Authoring::LayoutParts
