/*
 * Maps HSV hues to wheel angles and back with one piecewise linear walk over two breakpoint
 * tables, swapped for the reverse direction. The two point functions build on it, turning a colour
 * into an offset from the wheel's centre or an offset into hue and saturation. Angles change sign
 * between the two because y grows downwards.
 */
#include "color/model/VoruzaColorWheelUtil.h"

#include "color/model/VoruzaColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// (HSV hue, artistic angle) breakpoints.
constexpr double kHue[] = {0, 35, 60, 120, 180, 240, 300, 360};
constexpr double kArt[] = {0, 60, 122, 165, 218, 275, 330, 360};
constexpr int kSegments = 7;

// Piecewise linear from `from` to `to`; below the first and past the last breakpoint the end segments go on.
double mapThrough(double v, const double* from, const double* to)
{
    int segment = 0;
    // Stopping at the last segment keeps segment + 1 inside the table, so 370 still maps, to 330 +
    // 70 * 30 / 60 = 365.
    while (segment < kSegments - 1 && v >= from[segment + 1]) {
        ++segment;
    }
    // Hue 47.5 lies in segment 1 and gives 60 + 12.5 * 62 / 25 = 91.
    return to[segment] + (v - from[segment]) * (to[segment + 1] - to[segment]) / (from[segment + 1] - from[segment]);
}

} // namespace

double VoruzaColorWheelUtil::scientificToArtisticSmooth(double hue)
{
    return mapThrough(hue, kHue, kArt);
}

double VoruzaColorWheelUtil::artisticToScientificSmooth(double angle)
{
    return mapThrough(angle, kArt, kHue);
}

void VoruzaColorWheelUtil::colorToPointWithColor(VoruzaColor& color, cg::Point& point, double radius)
{
    const auto& hsv = color.hsv();
    const double a = -scientificToArtisticSmooth(hsv->h()) * std::numbers::pi / 180;
    const double s = hsv->rawS();
    point = cg::Point{radius * (1 + s * std::cos(a)), radius * (1 + s * std::sin(a))};
}

void VoruzaColorWheelUtil::pointToColorWithPoint(cg::Point& point, VoruzaColor& color, double radius, double darkness)
{
    const double x = point.x - radius, y = point.y - radius;
    const double c = std::sqrt(x * x + y * y);
    if (c > radius) {
        // The slope form would divide by zero straight above or below the centre.
        if (x != 0) {
            const double slope = y / x;
            const double e = radius / std::sqrt(slope * slope + 1);
            point = x < 0 ? cg::Point{radius - e, radius - slope * e} : cg::Point{radius + e, radius + slope * e};
        } else {
            point = y < 0 ? cg::Point{radius, 0} : cg::Point{radius, 2 * radius};
        }
    }
    // Adding 360 before fmod brings atan2's -180..180 into 0..360.
    const double d = std::fmod(std::atan2(y, x) * 180 / std::numbers::pi + 360, 360);
    const double hue = artisticToScientificSmooth(360 - d) * double(1.0f / 360.0f);
    color.setRawH(hue, radius > 0 ? std::min(c, radius) / radius : 0, 1 - darkness);
}
