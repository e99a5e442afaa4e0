/*
 * Checks how the page control clamps its current page and how it places and colours one layer per
 * dot. Layout is forced before frames are read, and the page count is then changed to see the dots
 * go and come back.
 */
#include "platform/ui/controls/PageControl.h"

#include "platform/ca/Layer.h"

#include <gtest/gtest.h>

namespace {

TEST(PageControlTest, DotsCentreInTheBoundsAndTheCurrentOneTakesItsColour)
{
    auto dots = ui::PageControl::create({0, 0, 200, 45});
    dots->setPageIndicatorTintColor(ui::Color{0.5, 0.5, 0.5, 1});
    dots->setCurrentPageIndicatorTintColor(ui::Color{0, 0, 1, 1});
    dots->setNumberOfPages(4);
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 3) << "clamped";
    dots->setCurrentPage(1);
    dots->layoutIfNeeded();
    ASSERT_EQ(dots->dotLayers().size(), 4u);
    // Four dots of 7 with three gaps of 9 make 55, so the row starts at 72.5. The last dot starts
    // three steps of 16 later, at 120.5.
    const double row = 4 * 7 + 3 * 9;
    EXPECT_EQ(dots->dotLayers()[0]->frame(), (ui::Rect{(200 - row) / 2, 19, 7, 7}));
    EXPECT_EQ(dots->dotLayers()[3]->frame().minX(), (200 - row) / 2 + 3 * 16);
    EXPECT_EQ(dots->dotLayers()[1]->backgroundColor(), (ui::Color{0, 0, 1, 1}));
    EXPECT_EQ(dots->dotLayers()[2]->backgroundColor(), (ui::Color{0.5, 0.5, 0.5, 1}));

    dots->setNumberOfPages(0);
    EXPECT_TRUE(dots->dotLayers().empty());
    EXPECT_EQ(dots->currentPage(), 0);
    dots->setNumberOfPages(1);
    EXPECT_EQ(dots->dotLayers().size(), 1u);
    dots->setHidesForSinglePage(true);
    EXPECT_TRUE(dots->dotLayers().empty());
}

} // namespace
