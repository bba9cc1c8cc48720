#pragma once

#include <vector>

namespace Quillmere::Authoring::LayoutParts {

struct P {
    double x = 0;
    double y = 0;
};

double Dist(P a, P b);
// Decimal rounding as the files have always been written: to the nearest, exact ties to even.
double Round(double v, int digits);
double Degrees(double radians);
double Radians(double degrees);

struct Along {
    P p;
    P tangent;
};

// `count` points evenly spaced along the closed polygon, with the unit tangent at each.
std::vector<Along> Resample(const std::vector<P>& poly, int count);
bool Inside(const std::vector<P>& poly, P p);
double DistanceToPolyline(const std::vector<P>& poly, P p);

// The face pictures are this many pixels square, y down; a world unit is kPixelsPerUnit of them at scale 1.
inline constexpr double kPictureSize = 900;
inline constexpr double kPictureCentre = kPictureSize / 2;
inline constexpr double kPixelsPerUnit = 100;

// Picture pixels to the template's space (y up), for a face at `pos` x `scale`.
struct Frame {
    P pos;
    double scale;
    P operator()(P px) const {
        return {pos.x + (px.x - kPictureCentre) / kPixelsPerUnit * scale, pos.y - (px.y - kPictureCentre) / kPixelsPerUnit * scale};
    }
};

// Twice the signed area: above 0 for a counter-clockwise walk.
double Area(const std::vector<P>& outline, const Frame& frame);

} // namespace Quillmere::Authoring::LayoutParts
