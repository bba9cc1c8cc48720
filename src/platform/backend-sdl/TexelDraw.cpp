#include "platform/backend-sdl/TexelDraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

namespace Platform::Sdl {

namespace {

// A texel ready for the target: tinted, colour times alpha (to blend), in the target's byte order,
// alpha fourth.
template <bool Premultiply>
inline uint32_t Ready(const uint8_t* texel, TexelTint tint, bool tinted, int r, int g, int b) {
    uint32_t sr = texel[0];
    uint32_t sg = texel[1];
    uint32_t sb = texel[2];
    uint32_t sa = texel[3];
    if (tinted) {
        sr = Over255(sr * tint.r);
        sg = Over255(sg * tint.g);
        sb = Over255(sb * tint.b);
        sa = Over255(sa * tint.a);
    }
    if (Premultiply && sa < 255) {
        sr = Over255(sr * sa);
        sg = Over255(sg * sa);
        sb = Over255(sb * sa);
    }
    return sr << (8 * r) | sg << (8 * g) | sb << (8 * b) | sa << 24;
}

// The pixel `under` with `over` (colour times alpha) on it: over + under * (255 - alpha) / 255 in
// each byte, the four at once in 16-bit lanes. Never carries: each of over's bytes is at most its alpha.
inline uint32_t Over(uint32_t over, uint32_t under) {
    const uint32_t keep = 255 - (over >> 24);
    uint64_t lanes = (under & 0x00ff00ffu) | (static_cast<uint64_t>(under & 0xff00ff00u) << 24);
    lanes *= keep;
    constexpr uint64_t Low = 0x00ff00ff00ff00ffull;
    lanes = ((lanes + ((lanes >> 8) & Low) + 0x0001000100010001ull) >> 8) & Low;
    return over + static_cast<uint32_t>(lanes | (lanes >> 24));
}

// Texel coordinate t(x) = t0 + x * step along a row, wanted in [0, size): narrows the pixels [lo, hi)
// to those where it holds (pixel x's centre is already in t0). `inverse` is 1 / step.
void Narrow(double t0, double step, double inverse, double size, double& lo, double& hi) {
    if (step == 0) {
        if (!(t0 >= 0 && t0 < size)) {
            hi = lo;
        }
        return;
    }
    const double a = -t0 * inverse;
    const double b = (size - t0) * inverse;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
}

// Texel coordinates in fixed point along a span, 32 bits after the point: over a span of a few
// thousand pixels the steps add up to an error of well under Nudge.
constexpr int Fraction = 32;
constexpr double One = 4294967296.0;
// A pixel centre that falls exactly on a texel's edge (a picture drawn at twice its size) takes the
// texel after it, as exact arithmetic would: nudged past what rounding takes away.
constexpr double Nudge = 1.0 / (1 << 20);

struct SpanArgs {
    uint8_t* d;
    int count;
    int64_t fx;
    int64_t fy;
    int64_t dfx;
    int64_t dfy;
};

// Prepared: texels ready for the target; else straight RGBA32, made ready here.
template <bool Prepared, bool Blend>
void Span(const TexelSource& s, const TexelTarget& t, TexelTint tint, bool tinted, SpanArgs a) {
    // Held in locals: the pixels written could alias the structs as far as the compiler knows.
    const int maxX = s.width - 1;
    const int maxY = s.height - 1;
    const std::ptrdiff_t width = s.width;
    const std::ptrdiff_t pitch = s.pitch;
    const uint32_t* const prepared = s.prepared;
    const uint8_t* const pixels = s.pixels;
    const int r = t.r;
    const int g = t.g;
    const int b = t.b;
    for (int i = 0; i < a.count; ++i, a.d += 4, a.fx += a.dfx, a.fy += a.dfy) {
        // Clamped: the span's ends were found in floating point, the steps add up in fixed point.
        const int ix = static_cast<int>(std::clamp<int64_t>(a.fx >> Fraction, 0, maxX));
        const int iy = static_cast<int>(std::clamp<int64_t>(a.fy >> Fraction, 0, maxY));
        uint32_t texel = 0;
        if constexpr (Prepared) {
            texel = prepared[iy * width + ix];
        } else {
            const uint8_t* straight = pixels + iy * pitch + 4 * ix;
            if (Blend && straight[3] == 0) {
                continue;
            }
            texel = Ready<Blend>(straight, tint, tinted, r, g, b);
        }
        if constexpr (Blend) {
            const uint32_t alpha = texel >> 24;
            if (alpha == 0) {
                continue;
            }
            if (alpha != 255) {
                uint32_t under = 0;
                std::memcpy(&under, a.d, 4);
                texel = Over(texel, under);
            }
        }
        std::memcpy(a.d, &texel, 4);
    }
}

// Where a picture's rows go: texel coordinates at pixel 0 of row py are base + (py + 0.5 - cy) slope,
// and move by step along the row.
struct Rows {
    int x0, x1, from, to;
    double cy;
    double baseX, slopeX, baseY, slopeY;
    double stepX, stepY, inverseX, inverseY;
    double sizeX, sizeY;
};

// The smallest whole number at least v, for v within an int's range.
inline int Ceiling(double v) {
    const int i = static_cast<int>(v);
    return i + (v > i ? 1 : 0);
}

template <bool Prepared, bool Blend>
void Draw(const TexelSource& source, const TexelTarget& target, const Rows& r, TexelTint tint, bool tinted) {
    const auto step = [](double v) { return static_cast<int64_t>(std::llround(v * One)); };
    const int64_t dfx = step(r.stepX);
    const int64_t dfy = step(r.stepY);
    for (int py = r.from; py < r.to; ++py) {
        const double dy = py + 0.5 - r.cy;
        const double tx0 = r.baseX + dy * r.slopeX;
        const double ty0 = r.baseY + dy * r.slopeY;
        double lo = r.x0;
        double hi = r.x1;
        Narrow(tx0, r.stepX, r.inverseX, r.sizeX, lo, hi);
        Narrow(ty0, r.stepY, r.inverseY, r.sizeY, lo, hi);
        if (!(lo < hi)) {
            continue; // also keeps a bound far off (a step of almost nothing) from the int casts
        }
        // The pixels whose centres are inside; where one falls on the edge to rounding, the clamps
        // in Span keep it on the picture.
        const int first = Ceiling(lo);
        const int last = Ceiling(hi);
        if (first >= last) {
            continue;
        }
        // Both are at least 0 at `first` (or a rounding below it): truncating is flooring.
        const auto fixedAt = [](double v) { return static_cast<int64_t>((v + Nudge) * One); };
        uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(py) * target.pitch + 4 * static_cast<std::ptrdiff_t>(first);
        Span<Prepared, Blend>(source, target, tint, tinted,
                              {d, last - first, fixedAt(tx0 + first * r.stepX), fixedAt(ty0 + first * r.stepY), dfx, dfy});
    }
}

} // namespace

bool KnowsLayout(const TexelTarget& t) {
    const auto colour = [](int byte) { return byte >= 0 && byte < 3; };
    return colour(t.r) && colour(t.g) && colour(t.b) && t.r != t.g && t.g != t.b && t.r != t.b;
}

void PrepareTexels(const TexelSource& source, TexelTint tint, const TexelTarget& target, std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
    const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.pixels + static_cast<std::ptrdiff_t>(y) * source.pitch;
        uint32_t* to = out.data() + static_cast<std::ptrdiff_t>(y) * source.width;
        for (int x = 0; x < source.width; ++x) {
            to[x] = Ready<true>(row + 4 * x, tint, tinted, target.r, target.g, target.b);
        }
    }
}

void DrawTexels(const TexelSource& source, const TexelTarget& target, const TexelPlacement& at, TexelTint tint,
                bool blend) {
    if ((source.pixels == nullptr && source.prepared == nullptr) || target.pixels == nullptr || source.width <= 0 ||
        source.height <= 0 || !KnowsLayout(target)) {
        return;
    }
    // Written so that NaN fails too.
    if (!(at.w > 0 && at.h > 0 && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.w) &&
          std::isfinite(at.h) && std::isfinite(at.degrees))) {
        return;
    }
    const int x0 = std::max(target.clipX0, 0);
    const int y0 = std::max(target.clipY0, 0);
    const int x1 = std::min(target.clipX1, target.width);
    const int y1 = std::min(target.clipY1, target.height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const double radians = static_cast<double>(at.degrees) * std::numbers::pi / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double w = at.w;
    const double h = at.h;
    const double cx = at.x + w / 2;
    const double cy = at.y + h / 2;
    // The rows the turned rect reaches, from its corners.
    const double reachY = std::abs(sine) * w / 2 + std::abs(cosine) * h / 2;
    const int rowFrom = static_cast<int>(std::clamp(std::floor(cy - reachY), static_cast<double>(y0), static_cast<double>(y1)));
    const int rowTo = static_cast<int>(std::clamp(std::ceil(cy + reachY), static_cast<double>(y0), static_cast<double>(y1)));
    const double sizeX = source.width;
    const double sizeY = source.height;
    const double kx = sizeX / w; // texels a pixel
    const double ky = sizeY / h;
    // A pixel's centre, relative to the rect's centre and turned back, is (u, v) in the rect; its
    // texel is at ((u + w/2) kx, (v + h/2) ky), mirrored for a flip. Along a row both move by a step.
    const double signX = at.flipX ? -1 : 1;
    const double signY = at.flipY ? -1 : 1;
    const double stepX = cosine * kx * signX;
    const double stepY = -sine * ky * signY;
    const double inverseX = stepX != 0 ? 1 / stepX : 0;
    const double inverseY = stepY != 0 ? 1 / stepY : 0;
    const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
    // Row py's texel coordinates at pixel 0 (its centre at 0.5) are linear in the row's centre dy.
    const double dx0 = 0.5 - cx;
    Rows rows{x0, x1, rowFrom, rowTo, cy, 0, 0, 0, 0, stepX, stepY, inverseX, inverseY, sizeX, sizeY};
    rows.baseX = (dx0 * cosine + w / 2) * kx;
    rows.slopeX = sine * kx;
    rows.baseY = (-dx0 * sine + h / 2) * ky;
    rows.slopeY = cosine * ky;
    if (at.flipX) {
        rows.baseX = sizeX - rows.baseX;
        rows.slopeX = -rows.slopeX;
    }
    if (at.flipY) {
        rows.baseY = sizeY - rows.baseY;
        rows.slopeY = -rows.slopeY;
    }
    if (source.prepared != nullptr) {
        blend ? Draw<true, true>(source, target, rows, tint, tinted) : Draw<true, false>(source, target, rows, tint, tinted);
    } else {
        blend ? Draw<false, true>(source, target, rows, tint, tinted)
              : Draw<false, false>(source, target, rows, tint, tinted);
    }
}

void FillTexels(const TexelTarget& target, TexelTint colour) {
    const int x0 = std::max(target.clipX0, 0);
    const int y0 = std::max(target.clipY0, 0);
    const int x1 = std::min(target.clipX1, target.width);
    const int y1 = std::min(target.clipY1, target.height);
    if (target.pixels == nullptr || !KnowsLayout(target) || x0 >= x1 || y0 >= y1 || colour.a == 0) {
        return;
    }
    // The colour times its alpha in the target's order, laid out for a block of pixels, so the
    // compiler does many bytes at once.
    const uint8_t straight[4] = {colour.r, colour.g, colour.b, colour.a};
    const uint32_t ready = Ready<true>(straight, {}, false, target.r, target.g, target.b);
    constexpr size_t Block = 64;
    uint8_t pattern[Block];
    for (size_t k = 0; k < Block; k += 4) {
        std::memcpy(pattern + k, &ready, 4);
    }
    const auto keep = static_cast<uint16_t>(255 - colour.a);
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + 4 * static_cast<std::ptrdiff_t>(x0);
        size_t i = 0;
        for (; i + Block <= bytes; i += Block) {
            for (size_t k = 0; k < Block; ++k) {
                // In 16 bits: a byte times keep, plus its high byte and one, stays below 65536.
                const auto x = static_cast<uint16_t>(p[i + k] * keep);
                p[i + k] = static_cast<uint8_t>(pattern[k] + ((x + 1 + (x >> 8)) >> 8));
            }
        }
        for (; i < bytes; ++i) {
            p[i] = static_cast<uint8_t>(pattern[i % 4] + Over255(p[i] * keep));
        }
    }
}

} // namespace Platform::Sdl
