/*
 * Gives the colour screen tests a window on a simulated phone, a touch driver bound to that
 * window, and helpers that draw a view and compare its pixels. SetUp registers resources and fonts
 * before any window exists, then opens a 320 point wide screen. A test that needs another width
 * calls useScreenWidth before it builds its views, because the window and the driver are both
 * replaced.
 */
#pragma once

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace colorui::testing {

// A phone screen at scale 2 with a white key window, the bundled resources and the manual clock.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        useScreenWidth(320);
    }
    void TearDown() override
    {
        // The window is dropped while the device settings it was made under are still in force.
        window = nullptr;
        ns::Device::reset();
    }
    void useScreenWidth(double width)
    {
        // A width of 320 gives a height of 568, and 375 gives 667.
        ui::Screen::mainScreen()->setBounds({0, 0, width, width < 375 ? 568.0 : 667.0});
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setBackgroundColor(ui::Color{1, 1, 1, 1});
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    // The view as the compositor draws it, at scale 2, also written to $PELLOC_TEST_PNG_DIR.
    cg::Image render(ui::View& view, const std::string& pngName)
    {
        // Constraints must be resolved into frames first, or the layers would be drawn at outdated
        // places.
        view.layoutIfNeeded();
        cg::Image image = ca::Compositor::renderImage(*view.layer(), 2);
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
            cg::writeImageFile(image, (std::filesystem::path(dir) / pngName).string(), cg::ImageType::PNG);
        }
        // The fixed format of four bytes a pixel is what pixel() relies on when it steps through a
        // row.
        return image.converted(cg::PixelFormat::RGBA8Premultiplied);
    }
    // RGBA at a pixel of an image from render().
    static std::array<int, 4> pixel(const cg::Image& image, int x, int y)
    {
        // Coordinates are pixels, not points: at scale 2 the point (10, 5) is pixel (20, 10). They
        // are not checked against the image's size.
        const std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Within one step of 255 in each channel.
    static bool near(const std::array<int, 4>& got, const std::array<int, 4>& want)
    {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(got[i] - want[i]) > 1) {
                return false;
            }
        }
        return true;
    }
    static ui::Point centre(const ui::Rect& r) { return {(r.minX() + r.maxX()) / 2, (r.minY() + r.maxY()) / 2}; }
    static std::array<int, 4> rgba255(const ui::Color& c)
    {
        // Adding 0.5 before the cast rounds to the nearest step for values from 0 up: 0.5 gives
        // 128, where plain truncation would give 127.
        auto to = [](double v) { return static_cast<int>(v * 255 + 0.5); };
        return {to(c.red), to(c.green), to(c.blue), to(c.alpha)};
    }

    // Declared first so that it is destroyed last, after the window and the touch driver.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

} // namespace colorui::testing
