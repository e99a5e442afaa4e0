/*
 * Checks the spinner's tinted frames pixel by pixel against the untinted ones, then its hiding and
 * showing around an animation run in a window. The main bundle and the screen scale are set before
 * the frames are first asked for.
 */
#include "sharedui/base/OGQActivityIndicatorView.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(OGQActivityIndicatorViewTest, TurnsOnceASecondInTheAccentColourFromTheLibraryBundle)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ui::testing::ApplicationScope app;
    ui::Screen::mainScreen()->setScale(2);
    const auto& frames = OGQActivityIndicatorView::createAnimationImages();
    ASSERT_EQ(frames.size(), 24u);

    auto spinner = OGQActivityIndicatorView::init();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->frame(), (ui::Rect{0, 0, 30, 30}));
    EXPECT_EQ(spinner->animationDuration(), 1.0);
    const ui::Color accent{0.9, 0.2, 0.1, 1};
    spinner->setAccentColor(accent);
    const auto& shown = spinner->animationImages();
    ASSERT_EQ(shown.size(), 24u);
    // The tinted list runs backwards, each frame the shape of its source in the colour, at twice its points.
    const cg::Image last = frames.back().converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image first = shown.front().converted(cg::PixelFormat::RGBA8Premultiplied);
    // 60 pixels for 30 points, so the loops below count pixels, not points.
    ASSERT_EQ(first.width(), 60);
    EXPECT_EQ(first.size(), (cg::Size{30, 30}));
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint8_t* p = first.row(y) + 4 * x;
            // Byte 3 of a pixel is its alpha; tinting changes the colour and must keep the shape.
            EXPECT_EQ(p[3], last.row(y)[4 * x + 3]);
            inked += p[3] > 0;
            // Premultiplied channels equal the plain colour only at full alpha, so the colour is
            // checked there: 0.9 * 255 = 229.5 and 0.1 * 255 = 25.5.
            if (p[3] == 255) {
                ASSERT_NEAR(p[0], 230, 1);
                ASSERT_NEAR(p[2], 26, 1);
            }
        }
    // Without this count, frames that were wholly transparent would pass the comparisons above.
    EXPECT_GT(inked, 100);

    auto window = ui::Window::create({0, 0, 60, 60});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    spinner->setCenter({30, 30});
    window->addSubview(spinner);
    window->makeKeyAndVisible();
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    // The picture is for looking at: it is written only when the variable is set, and nothing is
    // asserted about it.
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / "sharedui_spinner.png").string(), cg::ImageType::PNG);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}

} // namespace
