#include "authoring/layout/HairGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// Every this many points of the outline make the coarse one.
constexpr size_t kCoarseStep = 4;
// The grid's rows, from kGridTop down to kGridEnd, kRowStep gaps apart; each from kGridLeft, odd
// rows half a gap in; each point jittered up to a 1/kJitterAcross gap across, 1/kJitterDown down.
constexpr double kGridTop = 60.0;
constexpr double kGridLeft = 40.0;
constexpr double kGridEnd = 880;
constexpr double kRowStep = 0.87;
constexpr double kJitterAcross = 4;
constexpr double kJitterDown = 5;
// An eye is bare out to kBrowSide beyond it either side and kBrowHeight above and below, the whole
// raised by kBrowLift: its brow goes with it.
constexpr double kBrowSide = 22;
constexpr double kBrowHeight = 62;
constexpr double kBrowLift = 20;
constexpr double kNoseClear = 55;
// The mouth: kMouthSide of its width either side, from kMouthAbove over it to kMouthBelow of its width under.
constexpr double kMouthSide = 1.08;
constexpr double kMouthAbove = 25;
constexpr double kMouthBelow = 0.85;
constexpr double kLandingClear = 75;
// The zones: a beard from a little above the mouth down, cheeks beside and below the eyes, a crown above.
constexpr double kBeardAboveMouth = 10;
constexpr double kCheeksBelowEyeTop = 40;
constexpr double kCheeksBesideEyes = 10;
constexpr double kCrownAboveEyes = 30;
// World units between a hair and a spur's pieces.
constexpr double kSpurClear = 0.3;

} // namespace

HairGrid::HairGrid(const Character& c, const Description& d, const std::vector<P>& outline,
                   const std::vector<Piece>& spurPieces)
    : _c(c), _d(d), _spurPieces(spurPieces), _frame(c.FaceFrame()), _margin(d.margin / c.faceScale * kPixelsPerUnit) {
    for (size_t i = 0; i < outline.size(); i += kCoarseStep) {
        _coarse.push_back(outline[i]);
    }
    _eyeTop = std::numeric_limits<double>::infinity();
    _eyeLeft = _eyeTop;
    _eyeRight = -_eyeTop;
    for (const auto& e : c.eyes) {
        _eyeTop = std::min(_eyeTop, e.y - e.ry);
        _eyeLeft = std::min(_eyeLeft, e.x - e.rx);
        _eyeRight = std::max(_eyeRight, e.x + e.rx);
    }
}

std::vector<P> HairGrid::Spots(Twister& rng) const {
    std::vector<P> spots;
    const double gap = _d.gap;
    int row = 0;
    for (double py = kGridTop; py < kGridEnd; py += gap * kRowStep, ++row) {
        for (double px = kGridLeft + (row % 2 != 0 ? gap / 2 : 0); px < kGridEnd;) {
            const double jx = px + rng.Uniform(-gap / kJitterAcross, gap / kJitterAcross);
            const double jy = py + rng.Uniform(-gap / kJitterDown, gap / kJitterDown);
            px += gap;
            const P q{jx, jy};
            if (!Inside(_coarse, q) || EdgeDistance(q) <= _margin) {
                continue;
            }
            if (Bare(q) || !Grows(q) || SpurDistance(q) < kSpurClear) {
                continue;
            }
            spots.push_back(q);
        }
    }
    return spots;
}

double HairGrid::EdgeDistance(P q) const { return DistanceToPolyline(_coarse, q); }

double HairGrid::SpurDistance(P q) const { return DistanceToPieces(_spurPieces, _frame(q)); }

bool HairGrid::Bare(P p) const {
    for (const auto& e : _c.eyes) {
        if (std::pow((p.x - e.x) / (e.rx + kBrowSide), 2) + std::pow((p.y - e.y + kBrowLift) / (e.ry + kBrowHeight), 2) < 1) {
            return true;
        }
    }
    if (_c.nose && Dist(p, *_c.nose) < kNoseClear) {
        return true;
    }
    if (std::abs(p.x - _c.mouthX) < _c.mouthWidth * kMouthSide && _c.mouthY - kMouthAbove < p.y &&
        p.y < _c.mouthY + _c.mouthWidth * kMouthBelow) {
        return true;
    }
    return Dist(p, _c.landing) < kLandingClear;
}

bool HairGrid::Grows(P p) const {
    const auto& zones = _d.zones;
    if (zones.count("all") != 0) {
        return true;
    }
    return (zones.count("beard") != 0 && p.y > _c.mouthY - kBeardAboveMouth) ||
           (zones.count("cheeks") != 0 && p.y > _eyeTop + kCheeksBelowEyeTop &&
            (p.x < _eyeLeft - kCheeksBesideEyes || p.x > _eyeRight + kCheeksBesideEyes)) ||
           (zones.count("crown") != 0 && p.y < _eyeTop - kCrownAboveEyes);
}

} // namespace Quillmere::Authoring::LayoutParts
