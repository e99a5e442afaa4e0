/*
 * Renders gradient layers through the compositor and compares sampled pixels with colours computed
 * independently. Each sample is projected onto the start-to-end axis, and expected() turns that
 * position into a colour. It also checks that nothing is drawn outside the frame or for a single
 * colour.
 */
#include "platform/ca/Compositor.h"
#include "platform/ca/GradientLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The colour a linear gradient of evenly spread stops has at t along its axis, worked out apart from cairo.
cg::Color expected(const std::vector<cg::Color>& stops, double t)
{
    // Scales t to count in segments: with three stops, 0.75 becomes 1.5, halfway between the
    // second and third.
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    // At t = 1 the index would be the last stop, with none after it; the cap keeps the last
    // segment and lets f reach 1. At least two stops are needed, as the unsigned subtraction would
    // wrap below that.
    const std::size_t i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    const cg::Color &a = stops[i], &b = stops[i + 1];
    return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f, 1};
}

TEST(GradientLayerTest, TheGradientRunsFromTheStartPointToTheEndPointOverTheBounds)
{
    struct Case {
        const char* what;
        cg::Point start, end;
        std::vector<cg::Color> colors;
    } cases[] = {
        {"left to right", {0, 0.5}, {1, 0.5}, {{1, 0, 0, 1}, {0, 0, 1, 1}}},
        {"bottom to top, three stops", {0.5, 1}, {0.5, 0}, {{1, 1, 1, 1}, {0.2, 0.8, 0.1, 1}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = ca::Layer::create();
        root->setBounds({0, 0, 60, 40});
        auto gradient = ca::GradientLayer::create();
        gradient->setFrame({10, 5, 40, 30});
        gradient->setColors(c.colors);
        gradient->setStartPoint(c.start);
        gradient->setEndPoint(c.end);
        root->addSublayer(gradient);
        const cg::Image image = ca::Compositor::renderImage(*root, 1).converted(cg::PixelFormat::RGBA8Premultiplied);
        for (int y = 5; y < 35; y += 3) {
            for (int x = 10; x < 50; x += 3) {
                // Pixel centres, in the gradient's unit square, projected on its axis.
                const double u = (x + 0.5 - 10) / 40, v = (y + 0.5 - 5) / 30;
                const double ax = c.end.x - c.start.x, ay = c.end.y - c.start.y;
                // Dot product over squared axis length gives 0 at start and 1 at end. For the
                // bottom-to-top case this is 1 - v, so the top row, v = 0.5 / 30, gets t of about
                // 0.98, nearly black.
                const double t = ((u - c.start.x) * ax + (v - c.start.y) * ay) / (ax * ax + ay * ay);
                const cg::Color want = expected(c.colors, t);
                const std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
                // The stops are opaque, so premultiplied bytes equal the plain colour; 2 of 255
                // allows for rounding.
                EXPECT_NEAR(p[0], want.red * 255, 2) << x << "," << y;
                EXPECT_NEAR(p[1], want.green * 255, 2) << x << "," << y;
                EXPECT_NEAR(p[2], want.blue * 255, 2) << x << "," << y;
                EXPECT_EQ(p[3], 255);
            }
        }
        // Outside its frame nothing.
        EXPECT_EQ(image.row(2)[2 * 4 + 3], 0);
    }
    // One colour draws nothing of its own.
    auto lone = ca::GradientLayer::create();
    lone->setBounds({0, 0, 4, 4});
    lone->setColors({{1, 0, 0, 1}});
    const cg::Image image = ca::Compositor::renderImage(*lone, 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(image.row(1)[1 * 4 + 3], 0);
}

} // namespace
