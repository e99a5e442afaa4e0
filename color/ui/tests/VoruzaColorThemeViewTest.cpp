/*
 * Checks the five-swatch theme strip: how it divides its width, which swatch a touch selects, and
 * how a selected swatch is drawn. Each test builds a coloured strip in the window through
 * makeStrip. Touches end in a recording delegate as swatch indexes, while setSelected is called
 * directly and judged by layer values and rendered pixels.
 */
#include "color/ui/themes/VoruzaColorThemeView.h"

#include "ColorUiTestSupport.h"

#include <vector>

namespace {

class RecordingThemeDelegate : public ThemeViewDelegate {
public:
    void setSelectedMarker(unsigned long index) override { selected.push_back(index); }
    std::vector<unsigned long> selected;
};

class VoruzaColorThemeViewTest : public colorui::testing::ScreenTest {
protected:
    // Builds the strip at x 10, y 100. It is created in code, so awakeFromNib is called by hand
    // before the strip is used, and updateThemeFrame comes last, once the swatches have their
    // colours.
    void makeStrip(double width)
    {
        strip = VoruzaColorThemeView::create({10, 100, width, 74});
        strip->awakeFromNib();
        window->addSubview(strip);
        strip->setDelegate(delegate);
        const ui::Color colors[5] = {
            {0.85, 0.25, 0.2, 1}, {0.95, 0.6, 0.15, 1}, {0.95, 0.85, 0.3, 1}, {0.3, 0.65, 0.4, 1}, {0.2, 0.4, 0.75, 1}};
        for (unsigned long i = 0; i < 5; ++i) {
            strip->updateSwatchAtIndex(i, colors[i]);
        }
        strip->updateThemeFrame({10, 100, width, 74});
    }

    std::shared_ptr<RecordingThemeDelegate> delegate = std::make_shared<RecordingThemeDelegate>();
    std::shared_ptr<VoruzaColorThemeView> strip;
};

TEST_F(VoruzaColorThemeViewTest, FiveEqualSwatchesAndTheTallStripOnWideScreens)
{
    makeStrip(300);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(strip->mSwatchs()[i]->frame(), (ui::Rect{60.0 * static_cast<double>(i), 0, 60, 74})) << i;
    }
    // The screen's width decides the height, not the strip's: a requested 74 stays 74 at 320 and
    // becomes 84 from 375 on. The swatches share the requested width, 375 / 5 = 75 each, so the
    // last starts at 4 × 75 = 300.
    struct Case {
        double screenWidth, height;
    } cases[] = {{320, 74}, {375, 84}, {414, 84}};
    for (const Case& c : cases) {
        ui::Screen::mainScreen()->setBounds({0, 0, c.screenWidth, 667});
        strip->updateThemeFrame({0, 0, 375, 74});
        EXPECT_EQ(strip->frame().height(), c.height) << c.screenWidth;
        EXPECT_EQ(strip->themeBorder()->frame(), (ui::Rect{0, 0, 375, c.height}));
        EXPECT_EQ(strip->mSwatchs()[4]->frame(), (ui::Rect{300, 0, 75, c.height}));
    }
}

TEST_F(VoruzaColorThemeViewTest, ATapAndAOneSecondPressSelectAlike)
{
    makeStrip(300);
    // The 10 is the strip's offset in the window. With swatches 60 wide, 90 falls in swatch 1 (60
    // to 120), and 270 below falls in swatch 4 (240 to 300).
    touches->tap({10 + 90, 130});
    touches->advance(0.5);
    EXPECT_EQ(delegate->selected, (std::vector<unsigned long>{1}));

    delegate->selected.clear();
    const int finger = touches->down({10 + 270, 130});
    touches->advance(0.9);
    EXPECT_TRUE(delegate->selected.empty()) << "not yet a long press";
    // 0.9 + 0.2 seconds takes the press past the one-second mark.
    touches->advance(0.2);
    touches->up(finger);
    touches->advance(0.1);
    ASSERT_FALSE(delegate->selected.empty());
    for (unsigned long index : delegate->selected) {
        EXPECT_EQ(index, 4u) << "every state of the press names the swatch";
    }
}

TEST_F(VoruzaColorThemeViewTest, TheSelectedSwatchComesToTheFrontWithItsWhiteBorder)
{
    makeStrip(300);
    strip->setSelected(true, 3);
    const auto& swatch = strip->mSwatchs()[3];
    EXPECT_EQ(swatch->layer()->borderWidth(), 2);
    EXPECT_EQ(swatch->layer()->borderColor(), (ui::Color{1, 1, 1, 0.9}));
    // The last subview is drawn on top, so the neighbouring swatches cannot cover the border.
    EXPECT_EQ(strip->subviews().back(), swatch);
    const cg::Image image = render(*strip, "colour_theme_strip.png");
    // The border lies over the neighbour's edge: at x 180.5 (the swatch's first point) it is near white.
    const auto edge = pixel(image, 2 * 180, 2 * 37);
    // White at 0.9 gives at least 229 of 255 whatever lies beneath it, which is above the limit of
    // 225.
    EXPECT_GT(edge[0], 225);
    EXPECT_GT(edge[1], 225);
    // Inside, its own colour.
    EXPECT_TRUE(near(pixel(image, 2 * 210, 2 * 37), rgba255({0.3, 0.65, 0.4, 1})));

    strip->setSelected(false, 3);
    EXPECT_EQ(swatch->layer()->borderWidth(), 0);
    const cg::Image plain = render(*strip, "colour_theme_strip_plain.png");
    // The pixel that was near white now shows the swatch's own green, so deselecting leaves no
    // border behind.
    EXPECT_TRUE(near(pixel(plain, 2 * 180, 2 * 37), rgba255({0.3, 0.65, 0.4, 1})));
}

} // namespace
