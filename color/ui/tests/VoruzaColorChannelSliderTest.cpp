/*
 * Checks the channel slider by itself and then the CMYK picker built from such sliders. The slider
 * tests put one in the window and drag it, comparing the value and the number of events sent. The
 * picker tests make the screen through the storyboard, give it a black colour and a recording
 * designer, and compare the sliders, labels, drawn pixels and designer log. Several expectations
 * depend on order, above all that the designer hears of a change before the labels show it.
 */
#include "color/ui/sliders/VoruzaColorChannelSlider.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "platform/foundation/dates/TimeZone.h"

#include "ColorUiTestSupport.h"
#include "RecordingDesigner.h"

namespace {

class VoruzaColorChannelSliderTest : public colorui::testing::ScreenTest {
protected:
    // A slider at (100, 50) in the window; its travel is its height − 40.
    void makeSlider(double height)
    {
        slider = VoruzaColorChannelSlider::create({100, 50, 44, height});
        slider->setGradientWithColors({{1, 1, 1, 1}, {0, 0, 0, 1}});
        window->addSubview(slider);
        slider->addTarget(ns::Selector(this, "changed", [this] { ++events; }), ui::ControlEventValueChanged);
        window->layoutIfNeeded();
    }
    // A point of the slider, in the window.
    ui::Point at(double x, double y) const { return {100 + x, 50 + y}; }
    // Half of the 40 points that the thumb takes from the height. In a 240 high slider the middle
    // lies at 220 for value 0, at 120 for 0.5 and at 20 for 1.
    double thumbMiddle() const { return slider->thumbLayer()->frame().minY() + 20; }

    std::shared_ptr<VoruzaColorChannelSlider> slider;
    int events = 0;
};

TEST_F(VoruzaColorChannelSliderTest, TheThumbFollowsTheFingerOnlyWhenTheTouchStartsOnIt)
{
    makeSlider(240); // travel 200
    struct Case {
        const char* what;
        double start;
        bool onThumb;
        double toY; // in the slider, where the finger ends
        double value;
        bool sends;
    } cases[] = {
        {"up by half the travel", 0, true, 120, 0.5, true},
        {"up by three quarters from the middle, capped", 0.5, true, 0, 1, true},
        {"beside the thumb", 0, false, 20, 0, false},
        {"above the top", 0, true, -30, 1, true},
        {"below the bottom", 0.5, true, 300, 0, true},
    };
    // Traced with a travel of 200: the first row drags from 220 to 120, which is 100 / 200 = 0.5.
    // The second starts at 120 and goes up 220 to -100, so 0.5 + 1.1 is capped at 1. The fourth
    // goes from 220 to -30 and is capped at 1, and the last goes from 120 down to 300 and stops at
    // 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slider->setValue(c.start);
        events = 0;
        // With value 0 the thumb covers 200 to 240, so a touch at 10 lands on the bare track.
        const double fromY = c.onThumb ? thumbMiddle() : 10;
        // The same distance as the finger covers, from wherever the thumb's middle is.
        const double toY = c.onThumb && c.toY >= 0 && c.toY <= 240 ? fromY - (220 - c.toY) : c.toY;
        touches->drag(at(22, fromY), at(22, toY), 4, 0.2);
        touches->advance(0.1);
        EXPECT_NEAR(slider->value(), c.value, 1e-6);
        EXPECT_EQ(events > 0, c.sends) << events;
        // The hit flag has to be cleared when the touch ends, or the next touch beside the thumb
        // would drag it.
        EXPECT_FALSE(slider->thumbHit());
    }
}

TEST_F(VoruzaColorChannelSliderTest, SettingTheValueSendsNothingAndIsNotClamped)
{
    makeSlider(240);
    slider->setValue(1.5);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(slider->value(), 1.5);
    // The top of the thumb is at travel × (1 − value): 200 × (1 − 1.5) = -100.
    EXPECT_EQ(slider->thumbLayer()->frame().minY(), -100) << "above the top of the travel";
}

TEST_F(VoruzaColorChannelSliderTest, ASliderWithNoTravelKeepsItsValue)
{
    // Taking 40 off these heights leaves a travel of 0 and of -10, so there is no length to divide
    // a drag by. The value must then stay finite and unchanged.
    for (double height : {40.0, 30.0}) {
        SCOPED_TRACE(height);
        makeSlider(height);
        slider->setValue(0.25);
        events = 0;
        touches->drag(at(22, height / 2), at(22, -50), 4, 0.2);
        touches->advance(0.1);
        EXPECT_EQ(slider->value(), 0.25);
        EXPECT_EQ(events, 0);
        // Otherwise the first slider would still lie at the same place in the window during the
        // second round.
        slider->removeFromSuperview();
    }
}

class VoruzaColorCMYKScreenTest : public colorui::testing::ScreenTest {
protected:
    std::shared_ptr<VoruzaColorCMYKSliderViewController> makeScreen()
    {
        auto screen = std::dynamic_pointer_cast<VoruzaColorCMYKSliderViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
                VoruzaColorCMYKSliderViewController::kStoryboardID));
        // As the designer drives it, before it first asks for the content size.
        screen->setCurrentColor(VoruzaColor::initWithHex(0));
        screen->setDelegate(designer);
        screen->setSaveThemeEnabled(true);
        screen->setSaveThemeHidden(false);
        screen->setSwatchIsDirty(false);
        return screen;
    }
    std::shared_ptr<colorui::testing::RecordingDesigner> designer =
        std::make_shared<colorui::testing::RecordingDesigner>();
};

TEST_F(VoruzaColorCMYKScreenTest, BlackShowsABlackTrackFromWhiteToBlack)
{
    auto screen = makeScreen();
    EXPECT_EQ(screen->contentSize(), (cg::Size{320, 400}));
    window->addSubview(screen->view());
    EXPECT_EQ(screen->view()->accessibilityLabel(), "voruzaColorCMYKPickerViewMain");
    const auto& black = screen->blackSlider();
    EXPECT_EQ(black->trackLayer()->colors(), (std::vector<cg::Color>{{1, 1, 1, 1}, {0, 0, 0, 1}}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->sliders()[i]->value(), 0);
    }
    EXPECT_NEAR(black->value(), 1, 1e-6);
    EXPECT_EQ(screen->labels()[3]->text(), "100%");
    EXPECT_EQ(screen->labels()[0]->text(), "0%");

    const cg::Image image = render(*screen->view(), "colour_cmyk_screen.png");
    const ui::Rect track = black->convertRectToView(black->trackLayer()->frame(), screen->view().get());
    // The middle of the track in points is half the sum, and the factor 2 turns points into pixels
    // of the scale 2 image.
    const int x = static_cast<int>(2 * (track.minX() + track.maxX()) / 2);
    // Sampled two pixels inside the track's lower end. The thumb is at the top because the value
    // is 1, so the white end of the gradient is uncovered here.
    const auto bottom = pixel(image, x, static_cast<int>(2 * track.maxY()) - 2);
    const auto top = pixel(image, x, static_cast<int>(2 * track.minY()) + 2);
    // Under the thumb at the top the track is hidden; just below it, nearly black.
    EXPECT_GE(bottom[0], 250);
    const auto nearTop = pixel(image, x, static_cast<int>(2 * (track.minY() + 44)));
    EXPECT_LE(nearTop[0], 60) << top[0];
}

TEST_F(VoruzaColorCMYKScreenTest, AChannelAtFiftyPercentIsItsSinglePrecisionHundredths)
{
    auto screen = makeScreen();
    auto half = VoruzaColor::create();
    half->setC(50, 0, 0, 0);
    screen->setCurrentColor(half);
    // The size itself is not needed here; it is asked for before the sliders and labels are read,
    // in the order in which the designer drives the screen.
    static_cast<void>(screen->contentSize());
    // In single precision 0.01 is slightly low, about 0.00999999977648, and 50 times that gives
    // this number. Dividing by 100 in double precision would give exactly 0.5 and fail.
    EXPECT_DOUBLE_EQ(screen->sliders()[0]->value(), 0.49999998882412910);
    EXPECT_EQ(screen->labels()[0]->text(), "50%");
    EXPECT_EQ(screen->currentDisplay()->backgroundColor(), half->uicolor());
    // Compares pointers, not colours: the screen must hold a different object so that moving its
    // sliders leaves the caller's colour alone.
    EXPECT_NE(screen->currentColor(), half) << "the screen edits a copy";

    // The labels speak the current locale.
    ns::Locale::setCurrentLocaleIdentifier("de_DE");
    auto german = makeScreen();
    // Changed again before any text is read, so the German label below shows that the locale was
    // taken while the screen was being made.
    ns::Locale::setCurrentLocaleIdentifier("");
    german->setCurrentColor(half);
    static_cast<void>(german->contentSize());
    // The two escaped bytes are the UTF-8 form of a no-break space, which German formatting puts
    // before the percent sign.
    EXPECT_EQ(german->labels()[0]->text(), "50\xc2\xa0%");
}

TEST_F(VoruzaColorCMYKScreenTest, TheContentFollowsTheWidthAndWideSlidersGrow)
{
    // The wider screen's extra height goes entirely to the sliders: 478 − 400 and 374 − 296 are
    // both 78.
    struct Case {
        double width;
        cg::Size content;
        double sliders;
    } cases[] = {{320, {320, 400}, 296}, {375, {375, 478}, 374}};
    for (const Case& c : cases) {
        // The width has to be set before the screen is made, because the scene reads the screen's
        // bounds while it is built.
        useScreenWidth(c.width);
        auto screen = makeScreen();
        EXPECT_EQ(screen->contentSize(), c.content);
        EXPECT_EQ(screen->slidersHeightConstraint()->constant(), c.sliders);
        window->addSubview(screen->view());
        window->layoutIfNeeded();
        EXPECT_EQ(screen->sliders()[0]->frame().height(), c.sliders);
        if (c.width == 375) {
            render(*screen->view(), "colour_cmyk_screen_375.png");
        }
    }
}

TEST_F(VoruzaColorCMYKScreenTest, ADragTellsTheDesignerFirstAndRefreshesOneTurnLater)
{
    auto screen = makeScreen();
    window->addSubview(screen->view());
    window->layoutIfNeeded();
    const auto& cyan = screen->sliders()[0];
    // The driver works in window coordinates, while the thumb's frame is in the slider's own.
    const ui::Rect thumb = cyan->convertRectToView(cyan->thumbLayer()->frame(), window.get());
    const double travel = cyan->validTrackLength();
    std::vector<std::string> labelWhenTold;
    // The lambda holds references to locals of this test, so it must not run after the test body
    // ends.
    designer->onChanged = [&] { labelWhenTold.push_back(screen->labels()[0]->text()); };
    const int finger = touches->down(centre(thumb));
    // The thumb starts at the bottom with value 0, so moving up half the travel makes cyan 50%.
    touches->move(finger, {centre(thumb).x, centre(thumb).y - travel / 2});
    EXPECT_EQ(designer->log, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(labelWhenTold, (std::vector<std::string>{"0%"})) << "the labels follow one main-queue turn later";
    // The same label read 0% inside the callback, so the delayed refresh has already run by the
    // time move() returns.
    EXPECT_EQ(screen->labels()[0]->text(), "50%");
    touches->up(finger);
    touches->advance(0.1);
    ASSERT_GE(designer->log.size(), 2u);
    EXPECT_EQ(designer->log.back(), "set");
    // The model counts cyan from 0 to 100 while the slider runs from 0 to 1. The tolerance covers
    // the single precision step between them.
    EXPECT_NEAR(designer->last->cmyk()->c(), 50, 0.01);
    EXPECT_TRUE(screen->swatchIsDirty());
    EXPECT_TRUE(screen->saveThemeButton()->isEnabled());
    render(*screen->view(), "colour_cmyk_screen_cyan.png");
}

} // namespace
