/*
 * Renders the page control and reads the dots back from the pixels: where they lie, which one is
 * dark, and that a single page shows none. A Dots object is a snapshot, so a new one is made after
 * the control changes.
 */
#include "sharedui/paging/OGQPageControl.h"

#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The dots' pixels at scale 1 in a 100 x 8 control: the colour at each dot's centre and the columns inked.
struct Dots {
    cg::Image image;
    explicit Dots(OGQPageControl& control)
        : image(ca::Compositor::renderImage(*control.layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied))
    {
    }
    // Four bytes per pixel; x and y must lie inside the image.
    const std::uint8_t* at(int x, int y) const { return image.row(y) + 4 * x; }
    bool inkedColumn(int x) const
    {
        // The control is transparent between the dots, so any alpha in the column means ink.
        for (int y = 0; y < image.height(); ++y)
            if (at(x, y)[3] > 0)
                return true;
        return false;
    }
    // Row 4 is the middle of the 8 high control.
    std::uint8_t grey(int x) const { return at(x, 4)[0]; }
};

TEST(OGQPageControlTest, DotsAreCentredAndOnlyTheCurrentOneIsDark)
{
    ui::testing::ApplicationScope app;
    auto control = OGQPageControl::initWithFrame({0, 0, 100, 8});
    control->setNumberOfPages(1);
    Dots none(*control);
    for (int x = 0; x < 100; ++x)
        ASSERT_FALSE(none.inkedColumn(x)) << x;

    control->setNumberOfPages(3);
    // Pages count from 0, so this is the middle dot. The inked span from 30 to 69 is 40 wide,
    // centred in 100.
    control->setCurrentPage(1);
    Dots three(*control);
    EXPECT_FALSE(three.inkedColumn(29));
    EXPECT_TRUE(three.inkedColumn(30));
    EXPECT_TRUE(three.inkedColumn(69));
    EXPECT_FALSE(three.inkedColumn(70));
    EXPECT_FALSE(three.inkedColumn(39)) << "gap";
    EXPECT_EQ(three.grey(34), 0xD6);
    EXPECT_EQ(three.grey(50), 0x85);
    EXPECT_EQ(three.grey(66), 0xD6);

    // One past the last page, 2: no dot is dark.
    control->setCurrentPage(3);
    Dots outside(*control);
    for (int x : {34, 50, 66})
        EXPECT_EQ(outside.grey(x), 0xD6) << x;

    auto window = ui::Window::create({0, 0, 120, 40});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    control->setCurrentPage(0);
    control->setFrame({10, 16, 100, 8});
    window->addSubview(control);
    window->makeKeyAndVisible();
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / "sharedui_page_dots.png").string(), cg::ImageType::PNG);
}

} // namespace
