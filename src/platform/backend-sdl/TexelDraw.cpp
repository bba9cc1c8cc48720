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

// A texel's four bytes as one number: R lowest, A highest (little-endian RGBA32).
inline uint32_t Load(const void* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// RGBA32 into the target's order: as it is, or red and blue changed places.
template <bool Swap>
inline uint32_t Order(uint32_t s) {
    if constexpr (Swap) {
        return (s & 0xff00ff00u) | ((s & 0xffu) << 16) | ((s >> 16) & 0xffu);
    } else {
        return s;
    }
}

// Each colour byte times alpha over 255 (as Over255, two bytes at once in 16-bit lanes).
inline uint32_t Premultiply(uint32_t s) {
    const uint32_t a = s >> 24;
    uint32_t rb = (s & 0x00ff00ffu) * a;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    const uint32_t g = Over255(((s >> 8) & 0xffu) * a);
    return a << 24 | g << 8 | rb;
}

// A row of an upright picture, texel `columns[i]` of `row` onto pixel i: untinted, onto a target of
// RGBA's or BGRA's order, the texels need no unpacking.
template <bool Swap, bool Blend>
void PlainRow(uint8_t* d, const uint8_t* row, const int* columns, int count) {
    for (int i = 0; i < count; ++i, d += 4) {
        const uint32_t s = Order<Swap>(Load(row + 4 * static_cast<std::ptrdiff_t>(columns[i])));
        if constexpr (Blend) {
            const uint32_t alpha = s >> 24;
            if (alpha == 0) {
                continue;
            }
            if (alpha != 255) {
                const uint32_t texel = Over(Premultiply(s), Load(d));
                std::memcpy(d, &texel, 4);
                continue;
            }
        }
        std::memcpy(d, &s, 4);
    }
}

// Texels made ready (PrepareTexels) blended.
void PreparedRow(uint8_t* d, const uint32_t* row, const int* columns, int count) {
    for (int i = 0; i < count; ++i, d += 4) {
        uint32_t texel = row[columns[i]];
        const uint32_t alpha = texel >> 24;
        if (alpha == 0) {
            continue;
        }
        if (alpha != 255) {
            texel = Over(texel, Load(d));
        }
        std::memcpy(d, &texel, 4);
    }
}

// Two pixels' bytes in 16-bit lanes, eight lanes to a vector (GCC's vector extensions: whatever
// the machine has for them, SSE2 at least on x86-64).
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));

inline Lanes Over255(Lanes x) {
    // In 16 bits: a byte times a byte, plus its high byte and one, stays below 65536.
    return (x + 1 + (x >> 8)) >> 8;
}

// Texels (RGBA32 as loaded) tinted onto a target of RGBA's or BGRA's order, blended or not, two
// pixels at once: branch-free, an exact division keeping an opaque texel's colour as it is and a
// clear one's pixel as it was. The same arithmetic as Ready and Over, to the bit.
// Shuffles with constant lanes, which both g++ and clang take.
template <bool Swap>
Lanes InTargetOrder(Lanes t) {
    if constexpr (Swap) {
        return __builtin_shufflevector(t, t, 2, 1, 0, 3, 6, 5, 4, 7);
    } else {
        return t;
    }
}

Lanes EachPixelsAlpha(Lanes t) { return __builtin_shufflevector(t, t, 3, 3, 3, 3, 7, 7, 7, 7); }

template <bool Swap>
void TintedLine(uint8_t* d, const uint32_t* line, int count, TexelTint tint, bool blend) {
    // In the target's order, as the texels are once shuffled.
    const uint8_t first = Swap ? tint.b : tint.r;
    const uint8_t third = Swap ? tint.r : tint.b;
    const Lanes by{first, tint.g, third, tint.a, first, tint.g, third, tint.a};
    const Lanes colours{0xffff, 0xffff, 0xffff, 0, 0xffff, 0xffff, 0xffff, 0};
    const Lanes opaque{0, 0, 0, 255, 0, 0, 0, 255};
    int i = 0;
    for (; i + 2 <= count; i += 2, d += 8) {
        Bytes8 texels;
        std::memcpy(&texels, line + i, 8);
        Lanes t = InTargetOrder<Swap>(__builtin_convertvector(texels, Lanes));
        t = Over255(t * by);
        if (blend) {
            const Lanes a = EachPixelsAlpha(t);
            // Colour times alpha, alpha as it is.
            t = Over255(t * ((a & colours) | opaque));
            Bytes8 under;
            std::memcpy(&under, d, 8);
            t += Over255(__builtin_convertvector(under, Lanes) * (255 - a));
        }
        const Bytes8 out = __builtin_convertvector(t, Bytes8);
        std::memcpy(d, &out, 8);
    }
    if (i < count) {
        // The last, odd one.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(line + i);
        const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
        const int r = Swap ? 2 : 0;
        const int b = Swap ? 0 : 2;
        uint32_t texel = blend ? Ready<true>(p, tint, tinted, r, 1, b) : Ready<false>(p, tint, tinted, r, 1, b);
        if (blend) {
            texel = Over(texel, Load(d));
        }
        std::memcpy(d, &texel, 4);
    }
}

// Tinted: the row's texels gathered into a line first.
template <bool Swap>
void TintedRow(uint8_t* d, const uint8_t* row, const int* columns, int count, TexelTint tint, bool blend) {
    thread_local std::vector<uint32_t> line;
    line.resize(static_cast<size_t>(count));
    uint32_t* l = line.data();
    for (int i = 0; i < count; ++i) {
        l[i] = Load(row + 4 * static_cast<std::ptrdiff_t>(columns[i]));
    }
    TintedLine<Swap>(d, l, count, tint, blend);
}

// Any other: an unusual byte order.
void GeneralRow(uint8_t* d, const uint8_t* row, const int* columns, int count, TexelTint tint, bool tinted, bool blend,
                int r, int g, int b) {
    for (int i = 0; i < count; ++i, d += 4) {
        const uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(columns[i]);
        if (!blend) {
            const uint32_t texel = Ready<false>(p, tint, tinted, r, g, b);
            std::memcpy(d, &texel, 4);
            continue;
        }
        if (p[3] == 0) {
            continue;
        }
        uint32_t texel = Ready<true>(p, tint, tinted, r, g, b);
        const uint32_t alpha = texel >> 24;
        if (alpha == 0) {
            continue;
        }
        if (alpha != 255) {
            texel = Over(texel, Load(d));
        }
        std::memcpy(d, &texel, 4);
    }
}

// The texel under each pixel centre along one axis of an upright picture: pixels [first, last) of
// [lo, hi) have centres on it. False when none has.
bool Axis(double at, double size, int texels, bool flip, int lo, int hi, std::vector<int>& out, int& first,
          int& last) {
    const double k = texels / size;
    // Centres at p + 0.5 inside [at, at + size).
    const double a = std::ceil(at - 0.5);
    const double b = std::ceil(at + size - 0.5);
    first = static_cast<int>(std::clamp(a, static_cast<double>(lo), static_cast<double>(hi)));
    last = static_cast<int>(std::clamp(b, static_cast<double>(lo), static_cast<double>(hi)));
    if (first >= last) {
        return false;
    }
    out.resize(static_cast<size_t>(last - first));
    for (int p = first; p < last; ++p) {
        double t = (p + 0.5 - at) * k;
        if (flip) {
            t = texels - t;
        }
        out[static_cast<size_t>(p - first)] = std::clamp(static_cast<int>(std::floor(t + Nudge)), 0, texels - 1);
    }
    return true;
}

// An upright picture (flipped or not, stretched or not), row by row from a table of its columns: no
// coordinates stepped per pixel. False when it is turned.
bool Upright(const TexelSource& s, const TexelTarget& t, const TexelPlacement& at, TexelTint tint, bool blend, int x0,
             int y0, int x1, int y1) {
    if (at.degrees != 0 || std::abs(at.x) > 1e8f || std::abs(at.y) > 1e8f ||
        at.w > 1e8f || at.h > 1e8f) {
        return false;
    }
    thread_local std::vector<int> columns;
    thread_local std::vector<int> rows;
    int from = 0;
    int to = 0;
    int rowFrom = 0;
    int rowTo = 0;
    if (!Axis(at.x, at.w, s.width, at.flipX, x0, x1, columns, from, to) ||
        !Axis(at.y, at.h, s.height, at.flipY, y0, y1, rows, rowFrom, rowTo)) {
        return true;
    }
    const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
    const int count = to - from;
    const bool rgba = t.r == 0 && t.g == 1 && t.b == 2;
    const bool bgra = t.r == 2 && t.g == 1 && t.b == 0;
    // Texel for texel from the left: a copy of the row.
    const bool copy = !blend && !tinted && rgba && !at.flipX && at.w == static_cast<float>(s.width) &&
                      columns.back() - columns.front() == count - 1;
    for (int y = rowFrom; y < rowTo; ++y) {
        uint8_t* d = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + 4 * static_cast<std::ptrdiff_t>(from);
        const int ty = rows[static_cast<size_t>(y - rowFrom)];
        if (s.prepared != nullptr && blend) {
            PreparedRow(d, s.prepared + static_cast<std::ptrdiff_t>(ty) * s.width, columns.data(), count);
            continue;
        }
        const uint8_t* row = s.pixels + static_cast<std::ptrdiff_t>(ty) * s.pitch;
        if (copy) {
            std::memcpy(d, row + 4 * static_cast<std::ptrdiff_t>(columns.front()), static_cast<size_t>(count) * 4);
        } else if (!tinted && rgba) {
            blend ? PlainRow<false, true>(d, row, columns.data(), count)
                  : PlainRow<false, false>(d, row, columns.data(), count);
        } else if (!tinted && bgra) {
            blend ? PlainRow<true, true>(d, row, columns.data(), count)
                  : PlainRow<true, false>(d, row, columns.data(), count);
        } else if (rgba) {
            TintedRow<false>(d, row, columns.data(), count, tint, blend);
        } else if (bgra) {
            TintedRow<true>(d, row, columns.data(), count, tint, blend);
        } else {
            GeneralRow(d, row, columns.data(), count, tint, tinted, blend, t.r, t.g, t.b);
        }
    }
    return true;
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
    if (Upright(source, target, at, tint, blend, x0, y0, x1, y1)) {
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

void WriteTexels(const TexelTarget& target, TexelTint colour) {
    const int x0 = std::max(target.clipX0, 0);
    const int y0 = std::max(target.clipY0, 0);
    const int x1 = std::min(target.clipX1, target.width);
    const int y1 = std::min(target.clipY1, target.height);
    if (target.pixels == nullptr || !KnowsLayout(target) || x0 >= x1 || y0 >= y1) {
        return;
    }
    const uint8_t straight[4] = {colour.r, colour.g, colour.b, colour.a};
    const uint32_t value = Ready<false>(straight, {}, false, target.r, target.g, target.b);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + 4 * static_cast<std::ptrdiff_t>(x0);
        for (int x = x0; x < x1; ++x, p += 4) {
            std::memcpy(p, &value, 4);
        }
    }
}

namespace {

struct Point {
    int64_t x;
    int64_t y;
};

// AB x AC
int64_t Cross(Point a, Point b, int64_t cx, int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool TopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) {
        return (a.y == b.y && a.x < b.x) || b.y < a.y;
    }
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Half-pixel fixed point: the corner's whole pixel doubled, as SDL keeps them.
constexpr int Half = 1;

Point Corner(const TexelVertex& v) {
    // Far-off corners are held where the products below still fit.
    const auto whole = [](float f) {
        return static_cast<int64_t>(std::clamp(std::isfinite(f) ? f : 0.0f, -1.0e7f, 1.0e7f));
    };
    return {whole(v.x) << Half, whole(v.y) << Half};
}

void Triangle(const TexelTarget& t, const TexelVertex& v0, const TexelVertex& v1, const TexelVertex& v2) {
    const Point d0 = Corner(v0);
    const Point d1 = Corner(v1);
    const Point d2 = Corner(v2);
    int64_t area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) {
        return;
    }
    const int64_t minX = std::min({d0.x, d1.x, d2.x});
    const int64_t maxX = std::max({d0.x, d1.x, d2.x});
    const int64_t minY = std::min({d0.y, d1.y, d2.y});
    const int64_t maxY = std::max({d0.y, d1.y, d2.y});
    // SDL's bounding box: its corner and its size each shifted back to whole pixels.
    const int64_t bx = minX >> Half;
    const int64_t by = minY >> Half;
    const int64_t bw = (maxX - minX) >> Half;
    const int64_t bh = (maxY - minY) >> Half;
    const int64_t x0 = std::max<int64_t>({bx, 0, t.clipX0});
    const int64_t y0 = std::max<int64_t>({by, 0, t.clipY0});
    const int64_t x1 = std::min<int64_t>({bx + bw, t.width, t.clipX1});
    const int64_t y1 = std::min<int64_t>({by + bh, t.height, t.clipY1});
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const bool clockwise = area > 0;
    area = std::abs(area);
    const int64_t sign = clockwise ? 1 : -1;
    const int64_t d2d1y = sign * ((d1.y - d2.y) << Half);
    const int64_t d0d2y = sign * ((d2.y - d0.y) << Half);
    const int64_t d1d0y = sign * ((d0.y - d1.y) << Half);
    const int64_t d1d2x = sign * ((d2.x - d1.x) << Half);
    const int64_t d2d0x = sign * ((d0.x - d2.x) << Half);
    const int64_t d0d1x = sign * ((d1.x - d0.x) << Half);
    const int64_t px = (x0 << Half) + (1 << Half) / 2;
    const int64_t py = (y0 << Half) + (1 << Half) / 2;
    int64_t w0Row = sign * Cross(d1, d2, px, py);
    int64_t w1Row = sign * Cross(d2, d0, px, py);
    int64_t w2Row = sign * Cross(d0, d1, px, py);
    const int64_t bias0 = TopLeft(d1, d2, clockwise) ? 0 : -1;
    const int64_t bias1 = TopLeft(d2, d0, clockwise) ? 0 : -1;
    const int64_t bias2 = TopLeft(d0, d1, clockwise) ? 0 : -1;
    const TexelTint c0 = v0.colour;
    const TexelTint c1 = v1.colour;
    const TexelTint c2 = v2.colour;
    const bool uniform = c0 == c1 && c1 == c2;
    const auto mix = [&](int64_t w0, int64_t w1, int64_t w2, uint8_t a, uint8_t b, uint8_t c) {
        return static_cast<uint8_t>((w0 * a + w1 * b + w2 * c) / area);
    };
    for (int64_t y = y0; y < y1; ++y, w0Row += d1d2x, w1Row += d2d0x, w2Row += d0d1x) {
        int64_t w0 = w0Row;
        int64_t w1 = w1Row;
        int64_t w2 = w2Row;
        uint8_t* d = t.pixels + y * t.pitch + 4 * x0;
        for (int64_t x = x0; x < x1; ++x, d += 4, w0 += d2d1y, w1 += d0d2y, w2 += d1d0y) {
            if (w0 + bias0 < 0 || w1 + bias1 < 0 || w2 + bias2 < 0) {
                continue;
            }
            uint8_t straight[4] = {c0.r, c0.g, c0.b, c0.a};
            if (!uniform) {
                straight[0] = mix(w0, w1, w2, c0.r, c1.r, c2.r);
                straight[1] = mix(w0, w1, w2, c0.g, c1.g, c2.g);
                straight[2] = mix(w0, w1, w2, c0.b, c1.b, c2.b);
                straight[3] = mix(w0, w1, w2, c0.a, c1.a, c2.a);
            }
            if (straight[3] == 0) {
                continue;
            }
            uint32_t texel = Ready<true>(straight, {}, false, t.r, t.g, t.b);
            if (straight[3] != 255) {
                uint32_t under = 0;
                std::memcpy(&under, d, 4);
                texel = Over(texel, under);
            }
            std::memcpy(d, &texel, 4);
        }
    }
}

} // namespace

void DrawTriangles(const TexelTarget& target, const TexelVertex* vertices, int count) {
    if (target.pixels == nullptr || !KnowsLayout(target) || vertices == nullptr) {
        return;
    }
    for (int i = 0; i + 2 < count; i += 3) {
        Triangle(target, vertices[i], vertices[i + 1], vertices[i + 2]);
    }
}

} // namespace Platform::Sdl
