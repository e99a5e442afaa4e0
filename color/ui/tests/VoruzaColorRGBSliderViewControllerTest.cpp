/*
 * Drives the RGB slider screen and the slider it is built from inside a test window, mostly with
 * simulated touches. The picker tests take the controller from the storyboard and attach a
 * recording designer, whose log and last colour show what was sent and in what order; labels,
 * swatches and the save button are then read from the view. The slider tests build the control
 * directly and check its value mapping, painted ends and touch reach. Positions are in points,
 * while rendered images are sampled at two pixels to the point.
 */
#include "color/ui/sliders/VoruzaColorRGBSliderViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/sliders/VoruzaColorBrightnessSlider.h"
#include "color/ui/VoruzaColorStoryboard.h"

#include "ColorUiTestSupport.h"
#include "RecordingDesigner.h"

#include <optional>

namespace {

class VoruzaColorRGBSliderViewControllerTest : public colorui::testing::ScreenTest {
protected:
    std::shared_ptr<VoruzaColorRGBSliderViewController> makePicker()
    {
        auto picker = std::dynamic_pointer_cast<VoruzaColorRGBSliderViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
                VoruzaColorRGBSliderViewController::kStoryboardID));
        picker->setDelegate(designer);
        return picker;
    }
    static std::shared_ptr<VoruzaColor> rgb(double r, double g, double b)
    {
        auto color = VoruzaColor::create();
        color->setRawR(r, g, b);
        return color;
    }
    // Owned by the fixture, so the recorder and its log last for the whole test however the picker
    // holds its delegate.
    std::shared_ptr<colorui::testing::RecordingDesigner> designer =
        std::make_shared<colorui::testing::RecordingDesigner>();
};

TEST_F(VoruzaColorRGBSliderViewControllerTest, TheLabelsShowTheChannelsFrom0To255)
{
    auto picker = makePicker();
    picker->setInitialColor(rgb(0.2, 0.2, 0.6));
    picker->setCurrentColor(rgb(1, 0.5, 0));
    window->addSubview(picker->view());
    EXPECT_EQ(picker->view()->accessibilityLabel(), "voruzaColorRGBPickerViewMain");
    EXPECT_EQ(picker->labels()[0]->text(), "255");
    // 0.5 × 255 is 127.5 and the label reads 128, so the channel is rounded and not cut off.
    EXPECT_EQ(picker->labels()[1]->text(), "128");
    EXPECT_EQ(picker->labels()[2]->text(), "0");
    EXPECT_EQ(picker->sliders()[1]->value(), 0.5);
    // A track runs from the current colour with its own channel at 0 to the same colour with it at
    // 1. For red, with green 0.5 and blue 0, that is {0, 0.5, 0} to {1, 0.5, 0}.
    EXPECT_EQ(picker->sliders()[0]->trackLayer()->colors(), (std::vector<cg::Color>{{0, 0.5, 0, 1}, {1, 0.5, 0, 1}}));
    EXPECT_EQ(picker->initialDisplay()->backgroundColor(), (ui::Color{0.2, 0.2, 0.6, 1}));
    EXPECT_EQ(picker->currentDisplay()->backgroundColor(), (ui::Color{1, 0.5, 0, 1}));
    render(*picker->view(), "colour_rgb_picker.png");
}

TEST_F(VoruzaColorRGBSliderViewControllerTest, DraggingRedTellsAtOnceRepaintsOneTurnLaterAndSetsOnLift)
{
    auto picker = makePicker();
    picker->setCurrentColor(rgb(0, 0.5, 0.5));
    picker->setSaveThemeEnabled(true);
    window->addSubview(picker->view());
    // The thumb's frame is read below and turned into a touch point, so layout has to be done
    // first.
    window->layoutIfNeeded();
    EXPECT_FALSE(picker->saveThemeButton()->isEnabled()) << "not dirty yet";

    const auto& red = picker->redSlider();
    // Touches are given in window coordinates, while the thumb's frame belongs to the slider.
    const ui::Rect thumb = red->convertRectToView(red->thumbLayer()->frame(), window.get());
    std::vector<std::optional<ui::Color>> shownWhenTold;
    std::vector<std::string> labelWhenTold;
    // Copies what the screen shows at the moment of the call. Reading it after the move would only
    // find the repainted state and could not prove the order.
    designer->onChanged = [&] {
        shownWhenTold.push_back(picker->currentDisplay()->backgroundColor());
        labelWhenTold.push_back(picker->labels()[0]->text());
    };
    const int finger = touches->down(centre(thumb));
    // Up is more: red starts at 0, so moving the finger up by the whole track length takes it to
    // exactly 1.
    touches->move(finger, {centre(thumb).x, centre(thumb).y - red->validTrackLength()});
    EXPECT_EQ(designer->log, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(designer->last->rgb()->rawR(), 1);
    // Told at once, before the swatch and the labels follow on the next turn of the main queue.
    EXPECT_EQ(shownWhenTold, (std::vector<std::optional<ui::Color>>{ui::Color{0, 0.5, 0.5, 1}}));
    EXPECT_EQ(labelWhenTold, (std::vector<std::string>{"0"}));
    EXPECT_TRUE(picker->saveThemeButton()->isEnabled()) << "the first move makes it dirty";
    // By the time the move returns, the deferred repaint has run, so the swatch and the label now
    // agree with the colour already sent.
    EXPECT_EQ(picker->currentDisplay()->backgroundColor(), (ui::Color{1, 0.5, 0.5, 1}));
    EXPECT_EQ(picker->labels()[0]->text(), "255");
    touches->up(finger);
    touches->advance(0.1);
    EXPECT_EQ(designer->log.back(), "set");
    EXPECT_EQ(designer->last->rgb()->rawR(), 1);
    render(*picker->view(), "colour_rgb_picker_red.png");

    touches->tap(
        centre(picker->saveThemeButton()->convertRectToView(picker->saveThemeButton()->bounds(), window.get())));
    touches->advance(0.1);
    EXPECT_EQ(designer->log.back(), "save");
    // Saving clears the dirty state, so the button goes off again although the setting is still
    // on.
    EXPECT_FALSE(picker->saveThemeButton()->isEnabled());
}

TEST_F(VoruzaColorRGBSliderViewControllerTest, TheSaveButtonNeedsBothTheSettingAndADirtySwatch)
{
    auto picker = makePicker();
    picker->setCurrentColor(rgb(0.1, 0.2, 0.3));
    // Asked for only so that the view is loaded and the button exists before the cases read it.
    static_cast<void>(picker->view());
    // All four combinations of setting and dirty state; the last alone enables the button.
    struct Case {
        bool enabled, dirty, shown;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        picker->setSaveThemeEnabled(c.enabled);
        picker->setSwatchIsDirty(c.dirty);
        EXPECT_EQ(picker->saveThemeButton()->isEnabled(), c.shown) << c.enabled << c.dirty;
    }
    picker->setSaveThemeHidden(true);
    EXPECT_TRUE(picker->saveThemeButton()->isHidden());
}

TEST_F(VoruzaColorRGBSliderViewControllerTest, WidePhonesGetTallerSliders)
{
    // The tall sliders need both a phone and a width of at least 375: 374 is one point short. On
    // the phone the content is the sliders plus 104 (296 + 104 = 400, 374 + 104 = 478). The tablet
    // keeps sliders of 296 but still reports a height of 478.
    struct Case {
        ns::Device::Idiom idiom;
        double width, sliders, height;
    } cases[] = {{ns::Device::Idiom::Phone, 374, 296, 400},
                 {ns::Device::Idiom::Phone, 375, 374, 478},
                 {ns::Device::Idiom::Pad, 375, 296, 478}};
    for (const Case& c : cases) {
        // Idiom and width are set before the picker is made, so a new picker is built for each
        // case.
        ns::Device::setUserInterfaceIdiom(c.idiom);
        useScreenWidth(c.width);
        auto picker = makePicker();
        EXPECT_EQ(picker->contentSize(), (cg::Size{c.width, c.height}));
        EXPECT_EQ(picker->sliderHeightConstraints()->constant(), c.sliders) << c.width;
    }
}

class VoruzaColorBrightnessSliderTest : public colorui::testing::ScreenTest {};

TEST_F(VoruzaColorBrightnessSliderTest, TheTrackRunsTwoPointsInAndItsEndsAreTheTwoColours)
{
    auto slider = VoruzaColorBrightnessSlider::create({40, 100, 240, 31});
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    window->addSubview(slider);
    // With 2 points left off at each end of 240, the track covers 2 to 238. Point 120 is therefore
    // (120 - 2) / 236 = 0.5.
    EXPECT_EQ(slider->valueForPointOnTrack(2), 0);
    EXPECT_EQ(slider->valueForPointOnTrack(238), 1);
    EXPECT_EQ(slider->valueForPointOnTrack(120), 0.5);

    const ui::Color start{0.9, 0.1, 0.2, 1}, end{0.1, 0.3, 0.95, 1};
    slider->setStartColor(start, end);
    // The middle value keeps the thumb away from both ends, where the pixels are sampled.
    slider->setValue(0.5);
    window->layoutIfNeeded();
    // 240 - 2 × 2 gives the width of 236, and (31 - 6) / 2 = 12.5 centres the 6-point track in the
    // height.
    EXPECT_EQ(slider->trackLayer()->frame(), (ui::Rect{2, 12.5, 236, 6}));
    const cg::Image image = render(*slider, "colour_brightness_slider.png");
    // Pixel 5 lies 2.5 points in, just past the track's start at 2, and pixel 474 lies at 237, one
    // point before its end. The gradient has moved by less than one level of 255 there, which the
    // tolerance of 2 covers.
    const auto left = pixel(image, 2 * 2 + 1, 2 * 15 + 1);
    const auto right = pixel(image, 2 * 238 - 2, 2 * 15 + 1);
    const auto want = [](const ui::Color& c) { return rgba255(c); };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(left[i], want(start)[i], 2) << i;
        EXPECT_NEAR(right[i], want(end)[i], 2) << i;
    }
}

TEST_F(VoruzaColorBrightnessSliderTest, TouchesReachSixteenPointsOutside)
{
    auto slider = VoruzaColorBrightnessSlider::create({40, 100, 240, 31});
    window->addSubview(slider);
    // The reach is inclusive: -16 hits and -17 does not. On the right the limit is 240 + 16 = 256,
    // and below it is 31 + 16 = 47, so 48 misses.
    struct Case {
        ui::Point point; // in the slider
        bool hits;
    } cases[] = {{{-16, 15}, true},  {{-17, 15}, false}, {{256, 15}, true},
                 {{257, 15}, false}, {{120, -16}, true}, {{120, 48}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(slider->pointInside(c.point, nullptr), c.hits) << c.point.x << "," << c.point.y;
        // The slider's origin is (40, 100), so its point (-16, 15) is (24, 115) in the window. The
        // window's own hit test has to agree with pointInside, or touches in the margin would not
        // arrive.
        const ui::Point inWindow{40 + c.point.x, 100 + c.point.y};
        EXPECT_EQ(window->hitTest(inWindow, nullptr) == slider, c.hits);
    }
}

} // namespace
