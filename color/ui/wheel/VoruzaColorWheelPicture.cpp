#include "color/ui/wheel/VoruzaColorWheelPicture.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorWheelUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace voruzacolor {

cg::Image colorWheelPicture(double diameter, double scale)
{
    static std::map<std::pair<double, double>, cg::Image> cache;
    auto& cached = cache[{diameter, scale}];
    if (cached) {
        return cached;
    }
    const int side = std::max(1, static_cast<int>(std::lround(diameter * scale)));
    const double radius = std::max(0.0, diameter / 2 - kWheelInset);
    cg::Image image = cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* pixels = image.mutableData();
    auto color = VoruzaColor::create();
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = pixels + std::size_t(y) * image.bytesPerRow();
        for (int x = 0; x < side; ++x) {
            // The pixel's centre in the wheel's own square.
            cg::Point point{(x + 0.5) / scale - kWheelInset, (y + 0.5) / scale - kWheelInset};
            const double distance = std::hypot(point.x - radius, point.y - radius);
            // A pixel wide edge, so the rim is smooth at every scale.
            const double coverage = std::clamp((radius - distance) * scale + 0.5, 0.0, 1.0);
            if (coverage <= 0) {
                continue;
            }
            VoruzaColorWheelUtil::pointToColorWithPoint(point, *color, radius, 0);
            const cg::Color rgb = color->uicolor();
            auto channel = [coverage](double v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * coverage * 255));
            };
            std::uint8_t* p = row + std::size_t(x) * 4;
            p[0] = channel(rgb.red);
            p[1] = channel(rgb.green);
            p[2] = channel(rgb.blue);
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    cached = image.withScale(scale, cg::ImageOrientation::Up);
    return cached;
}

} // namespace voruzacolor
