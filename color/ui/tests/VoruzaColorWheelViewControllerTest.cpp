/*
 * Drives the colour wheel screen inside a real window and checks its layout, its marker positions
 * and what it tells its delegate. Each test calls open, which builds a new wheel controller,
 * configures it and puts it in the window; the test then touches it, or calls it directly, and
 * reads the result from the wheel's theme, its views or the recording designer's log. Options and
 * rule together pick between a five-colour theme and a single colour. The clock, random generator,
 * device idiom and menu are shared state, so tests advance time by hand and put changed settings
 * back.
 */
#include "color/ui/VoruzaColorWheelViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorHarmonyEngineAdapter.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/ui/controls/MenuController.h"

#include <cmath>
#include <numbers>

namespace {

// Holds the wheel under test and the designer that listens to it. A test may call open several
// times: the wheel is replaced each time, but the designer and its log stay, so tests clear the
// log before they count entries.
class WheelTest : public colorui::testing::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The picker starts from a random theme: the same five colours each time, so no start happens to sit
        // where a drag's result does.
        VoruzaColorThemeModel::setRandomGenerator([next = std::size_t(0)]() mutable {
            // The counter lives in the lambda, and SetUp installs a new lambda, so a test's first
            // draw is 0x3366CC. The sixth draw wraps round to that colour again.
            static constexpr int kStart[] = {0x3366CC, 0xCC3366, 0x66CC33, 0xFFAA00, 0x00AAFF};
            return kStart[next++ % 5];
        });
    }
    void TearDown() override
    {
        ui::MenuController::sharedMenuController().setMenuVisible(false, false);
        // The wheel is let go before the base class takes down the surroundings it was opened in.
        // The generator is static on the theme model, so without the reset it would carry over
        // into the next test.
        wheel.reset();
        VoruzaColorThemeModel::setRandomGenerator(nullptr);
        PanelTest::TearDown();
    }
    // The picker in a navigation controller filling a window of that size; options and rule as the designer
    // passes them.
    void open(double width, double height, std::uint64_t options, std::uint64_t rule,
              const std::shared_ptr<VoruzaColor>& current = nullptr)
    {
        useScreen(width, height);
        wheel = std::dynamic_pointer_cast<VoruzaColorWheelViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
                VoruzaColorWheelViewController::kStoryboardID));
        ASSERT_TRUE(wheel);
        // Options, rule, delegate and any current colour go in before the controller reaches the
        // window, because the view reads them as it loads. Setting them after
        // setRootViewController would test a different path.
        wheel->setHarmonyOptions(options);
        wheel->setDefaultHarmonyRule(rule);
        wheel->setDelegate(designer);
        if (current) {
            wheel->setCurrentColor(current);
        }
        auto navigation = ui::NavigationController::create(wheel);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        // Half a second of test time lets the opening settle, and the forced layout then makes the
        // frames ready to be read by the caller.
        app.advance(0.5);
        window->layoutIfNeeded();
    }
    // A point of the wheel's image in the window.
    ui::Point inWindow(ui::Point inImage) const
    {
        return wheel->colorWheelImageView()->convertPointToView(inImage, nullptr);
    }
    // Hands back the theme's own colour object, not a copy, so writing to the result changes the
    // theme. The harmony rule test relies on this.
    std::shared_ptr<VoruzaColor> themeColor(std::size_t i) const { return (*wheel->mTheme()->colors())[i]; }
    std::size_t count(const std::string& what) const
    {
        return static_cast<std::size_t>(std::count(designer->log.begin(), designer->log.end(), what));
    }

    std::shared_ptr<colorui::testing::RecordingDesigner> designer =
        std::make_shared<colorui::testing::RecordingDesigner>();
    std::shared_ptr<VoruzaColorWheelViewController> wheel;
};

TEST_F(WheelTest, GeometryFollowsTheViewAndTheDevice)
{
    struct Case {
        double width, height;
        bool tablet;
        double diameter, strip, pad;
    };
    // The 320x480 size appears twice: a phone gets a 236 wheel there, a tablet 288. Width 375 sits
    // on the boundary for the offsets, which grow from 16 to 25 only above it.
    const Case cases[] = {{320, 480, false, 236, 74, 16},
                          {320, 568, false, 288, 74, 16},
                          {375, 667, false, 339, 84, 16},
                          {414, 736, false, 378, 84, 25},
                          {320, 480, true, 288, 74, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.tablet ? " tablet" : ""));
        // The idiom has to be set before open, since the layout is worked out while the screen
        // opens. It is a device-wide setting, hence the return to Phone after the loop.
        ns::Device::setUserInterfaceIdiom(c.tablet ? ns::Device::Idiom::Pad : ns::Device::Idiom::Phone);
        open(c.width, c.height, 3, 7);
        EXPECT_EQ(wheel->colorWheelHeightConstraint()->constant(), c.diameter);
        EXPECT_EQ(wheel->colorWheelWidthConstraint()->constant(), c.diameter);
        EXPECT_EQ(wheel->colorWheelImageView()->frame().width(), c.diameter);
        EXPECT_EQ(wheel->themeViewHeightConstraint()->constant(), c.strip);
        EXPECT_EQ(wheel->topPad(), c.pad);
        const auto slider = wheel->brightnessSlider()->convertRectToView(wheel->brightnessSlider()->bounds(), nullptr);
        const auto strip = wheel->themeView()->convertRectToView(wheel->themeView()->bounds(), nullptr);
        EXPECT_EQ(strip.minY() - slider.maxY(), c.pad) << "the strip sits the pad below the slider";
        const double offset = c.width > 375 ? 25 : 16;
        EXPECT_EQ(wheel->brightnessSliderVerticalOffsetConstraint()->constant(), offset);
        EXPECT_EQ(wheel->colorWheelTopOffsetConstraint()->constant(), offset);
        // The usable radius stops 17.5 short of the picture's edge. For the 288 wheel that is 144
        // - 17.5 = 126.5, the figure used in the marker checks further down.
        EXPECT_EQ(wheel->actualRadius(), c.diameter / 2 - 17.5);
        // The rule button sits in the container's top left corner and the save button in its top right, 8 in.
        EXPECT_EQ(wheel->harmonyRuleButton()->frame(), (ui::Rect{8, 0, 70, 44}));
        const auto& save = *wheel->saveThemeButton();
        EXPECT_EQ(save.frame().maxX(), save.superview()->bounds().width() - 8);
        EXPECT_EQ(save.frame().minY(), 0);
        EXPECT_EQ(save.frame().width(), 44);
    }
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);

    // Radius 126.5: grey at the middle of the picture, full red at angle 0 on the rim.
    open(320, 568, 3, 7);
    ASSERT_EQ(wheel->actualRadius(), 126.5);
    auto grey = VoruzaColor::create();
    grey->setRawR(0.5, 0.5, 0.5);
    auto red = VoruzaColor::create();
    red->setRawR(1, 0, 0);
    wheel->updateMarkerPositionForColor(grey, 0);
    wheel->updateMarkerPositionForColor(red, 1);
    // The marker view lies over the picture, so its points are the picture's.
    EXPECT_EQ(wheel->markerView()->frame(), wheel->colorWheelImageView()->frame());
    // The 288 picture has its centre at 144. Grey has no saturation and stays there, while pure
    // red lies a full radius to the right: 144 + 126.5 = 270.5.
    EXPECT_EQ(wheel->markerView()->mMarkers()[0]->center(), (ui::Point{144, 144}));
    EXPECT_EQ(wheel->markerView()->mMarkers()[1]->center(), (ui::Point{270.5, 144}));
}

TEST_F(WheelTest, TapsReportTheColourUnderTheFingerAndTheCentreIsGrey)
{
    open(320, 568, 2, 0);
    ASSERT_TRUE(wheel->isSingleColorMarker());
    const cg::Image picture = render(*wheel->colorWheelImageView(), "colour_wheel_picture_288.png");
    const double middle = 144;
    const double radius = wheel->actualRadius();
    // The slider's value becomes the value of the reported colour, as the 0.6 check below shows,
    // so it is set to full before taps are compared with the picture.
    wheel->brightnessSlider()->setValue(1);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Alternating between two rings, far from the marker the last tap left behind.
        const double angle = i * 2 * std::numbers::pi / 12 + (i % 2) * std::numbers::pi;
        // Tap 0 is at 0 degrees and 116.4 points out, tap 1 at 210 degrees and 63.25 points out.
        // Both rings stay clear of the 40 point grey zone round the centre and inside the 126.5
        // radius.
        const double r = (i % 2 ? 0.5 : 0.92) * radius;
        const ui::Point p{middle + r * std::cos(angle), middle + r * std::sin(angle)};
        designer->log.clear();
        touches->tap(inWindow(p));
        touches->advance(0.5);
        ASSERT_EQ(count("set"), 2u) << "a tap reports its colour twice";
        ASSERT_TRUE(designer->last);
        const auto got = rgba255(designer->last->uicolor());
        // The rendered picture has two pixels to a point, so tap 0 at (260.38, 144) is compared
        // with pixel (520, 288). A difference of 2 in 255 is allowed for rounding.
        const auto want = pixel(picture, static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::abs(got[k] - want[k]), 2) << "channel " << k;
        }
    }
    // Outside the circle but inside the picture's square: nothing.
    designer->log.clear();
    // This point is about 195 from the centre, well past the radius of 126.5, though still within
    // the 288 square.
    touches->tap(inWindow({6, 6}));
    touches->advance(0.5);
    EXPECT_TRUE(designer->log.empty());

    // Within 40 points of the centre a tap gives the grey of the slider.
    wheel->brightnessSlider()->setValue(0.6);
    // The offset (35, -10) is 36.4 points long, just inside the limit of 40. Hue is left unchecked
    // below because a grey has none.
    touches->tap(inWindow({middle + 35, middle - 10}));
    touches->advance(0.5);
    ASSERT_TRUE(designer->last);
    const auto& hsv = designer->last->hsv();
    EXPECT_NEAR(hsv->rawS(), 0, 1e-9);
    EXPECT_NEAR(hsv->rawV(), 0.6, 1e-6);
    // A drag within 10 points of the centre lands on it too.
    const ui::Point near = wheel->markerOfIndex(wheel->mTheme()->selectedIndex(), {middle + 6, middle + 5});
    // The offset (6, 5) is 7.8 points long, so it snaps to the centre. The point goes in as
    // picture coordinates, but the result is shifted by the picture's frame origin, which the
    // expected value has to add.
    EXPECT_EQ(near, (ui::Point{middle + wheel->colorWheelImageView()->frame().minX(),
                               middle + wheel->colorWheelImageView()->frame().minY()}));
}

TEST_F(WheelTest, AnAnalogousDragMovesTheStripAsTheAdapterDoesAndTheSliderSetsTheValue)
{
    open(320, 568, 1, 1);
    ASSERT_EQ(wheel->mTheme()->harmonyRule(), 0);
    // Marker 0 is selected so that the later setCurrentColor and the slider act on theme colour 0,
    // the one the checks read.
    wheel->setSelectedMarker(0);
    // The drag changes the live theme, so the comparison needs a copy taken beforehand.
    const auto before = wheel->mTheme()->copy();
    const ui::Point start =
        wheel->markerView()->convertPointToView(wheel->markerView()->mMarkers()[0]->center(), nullptr);
    // The target is 96.6 points from the centre, within the radius and far from the 10 point snap,
    // so the marker can follow the finger all the way.
    touches->drag(start, inWindow({230, 100}), 6, 0.3);
    touches->advance(0.5);

    // The strip shows the theme as the adapter left it.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto strip = rgba255(*wheel->themeView()->mSwatchs()[i]->backgroundColor());
        EXPECT_TRUE(near(strip, rgba255(themeColor(i)->uicolor())));
    }
    EXPECT_FALSE(near(rgba255(themeColor(1)->uicolor()), rgba255((*before->colors())[1]->uicolor())))
        << "the other colours followed the drag";
    render(*wheel->view(), "colour_wheel_analogous_drag.png");

    // Brightness 0.25 on a red: value 0.25, hue and saturation kept, a track from black to bright red.
    auto red = VoruzaColor::create();
    red->setRawR(1, 0.2, 0.2);
    wheel->setCurrentColor(red);
    // The saturation is read back before the slider moves; for this red it comes to (1 - 0.2) / 1
    // = 0.8. Lowering the value must leave it alone.
    const double saturation = themeColor(0)->hsv()->rawS();
    wheel->brightnessSlider()->setValue(0.25);
    // The value was set from code, so the test calls the handler itself in place of a finger
    // moving the slider.
    wheel->sliderChanged();
    const auto& hsv = themeColor(0)->hsv();
    EXPECT_NEAR(hsv->rawV(), 0.25, 1e-6);
    EXPECT_NEAR(hsv->rawH(), 0, 1e-6);
    EXPECT_NEAR(hsv->rawS(), saturation, 1e-6);
    const cg::Image slider = render(*wheel->brightnessSlider(), "colour_wheel_brightness_red.png");
    const int y = slider.height() / 2;
    // The ends of the track, 2 points in: within the gradient's step there.
    const auto dark = pixel(slider, 8, y);
    const auto bright = pixel(slider, slider.width() - 8, y);
    const int black[3] = {0, 0, 0};
    // The bright end shows the colour at full value, not at the slider's 0.25: red 1 gives 255 and
    // 0.2 * 255 gives 51.
    const int red255[3] = {255, 51, 51};
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(std::abs(dark[k] - black[k]), 8) << k;
        EXPECT_LE(std::abs(bright[k] - red255[k]), 8) << k;
    }
}

TEST_F(WheelTest, AColourGivenBeforeTheViewLoadsIsTheSelectedSwatchAndTheSelectedColourTintsTheTrack)
{
    auto teal = VoruzaColor::create();
    teal->setRawR(0, 0.5, 0.5);
    open(320, 568, 3, 7, teal);
    const auto shown = themeColor(wheel->mTheme()->selectedIndex())->rgb();
    // The components are compared exactly, so the colour must not pass through 8-bit channels on
    // its way in: 0.5 would come back as 128 / 255, about 0.502.
    EXPECT_EQ(shown->rawR(), 0);
    EXPECT_EQ(shown->rawG(), 0.5);
    EXPECT_EQ(shown->rawB(), 0.5);

    // A new colour for the selected marker gives the brightness track its hue; another marker's leaves it.
    auto green = VoruzaColor::create();
    green->setRawR(0.1, 0.4, 0.1);
    const auto selected = wheel->mTheme()->selectedIndex();
    wheel->updateMarkerPositionForColor(green, selected);
    // The end colour is the green raised to full value: dividing by its largest part, 0.4, gives
    // (0.25, 1, 0.25), or (64, 255, 64) in bytes.
    EXPECT_TRUE(near(rgba255(wheel->brightnessSlider()->endColor()), {64, 255, 64, 255}));
    EXPECT_TRUE(near(rgba255(wheel->brightnessSlider()->startColor()), {0, 0, 0, 255}));
    auto blue = VoruzaColor::create();
    blue->setRawR(0.1, 0.1, 0.9);
    // The remainder keeps the neighbour's index in range: with 4 selected, the blue goes to marker
    // 0.
    wheel->updateMarkerPositionForColor(blue, (selected + 1) % 5);
    EXPECT_TRUE(near(rgba255(wheel->brightnessSlider()->endColor()), {64, 255, 64, 255}));
}

TEST_F(WheelTest, HarmonyOptionsAndRulesChooseTheMode)
{
    open(320, 568, 2, 0);
    EXPECT_TRUE(wheel->harmonyRuleButton()->isHidden());
    // Hidden markers may still be in the list, so only the visible ones are counted.
    EXPECT_EQ(std::count_if(wheel->markerView()->mMarkers().begin(), wheel->markerView()->mMarkers().end(),
                            [](const auto& m) { return !m->isHidden(); }),
              1);
    EXPECT_EQ(wheel->themeViewHeightConstraint()->constant(), 0);

    open(320, 568, 1, 0);
    EXPECT_FALSE(wheel->isSingleColorMarker());
    EXPECT_EQ(wheel->mTheme()->harmonyRule(), 0) << "rules only: analogous";

    // With options 3 the default rule decides how the wheel opens: 9 gives a single colour here,
    // while 7 gives the theme strip in the geometry test.
    open(320, 568, 3, 9);
    EXPECT_TRUE(wheel->isSingleColorMarker());

    // Leaving single colour makes the selected colour the base.
    wheel->setSelectedMarker(4);
    wheel->setSelectedHarmonyRule(0);
    EXPECT_FALSE(wheel->isSingleColorMarker());
    EXPECT_EQ(wheel->mTheme()->baseColorIndex(), 4u);
    EXPECT_EQ(wheel->themeViewHeightConstraint()->constant(), 74);

    // The rule the theme has already: nothing is worked out again, even a colour off the rule stays.
    themeColor(1)->setRawR(0.1, 0.9, 0.3);
    wheel->setSelectedHarmonyRule(0);
    EXPECT_TRUE(near(rgba255(themeColor(1)->uicolor()), {26, 230, 77, 255}));
    // Another rule rewrites it.
    wheel->setSelectedHarmonyRule(2);
    EXPECT_FALSE(near(rgba255(themeColor(1)->uicolor()), {26, 230, 77, 255}));
}

TEST_F(WheelTest, TheChosenSwatchAloneWearsTheWhiteBorder)
{
    open(320, 568, 1, 0);
    // Collects the indices of all swatches that have a border, so comparing the whole list catches
    // a missing border as well as a second one.
    const auto bordered = [&] {
        std::vector<std::size_t> found;
        const auto& swatches = wheel->themeView()->mSwatchs();
        for (std::size_t i = 0; i < swatches.size(); ++i)
            if (swatches[i]->layer()->borderWidth() > 0)
                found.push_back(i);
        return found;
    };
    EXPECT_EQ(bordered(), std::vector<std::size_t>{wheel->mTheme()->selectedIndex()}) << "as the theme loads";
    // Picks an index that is sure to differ from the selected one, 3 or else 1; choosing the same
    // swatch again would prove nothing about the old border.
    const std::size_t other = wheel->mTheme()->selectedIndex() == 3 ? 1 : 3;
    wheel->setSelectedMarker(other);
    EXPECT_EQ(bordered(), std::vector<std::size_t>{other}) << "the earlier swatch gives its border up";
}

TEST_F(WheelTest, RendersInThemeAndSingleColourModes)
{
    for (auto [w, h] : {std::pair{320.0, 480.0}, std::pair{375.0, 667.0}, std::pair{414.0, 736.0}}) {
        for (auto [options, mode] : {std::pair{3u, "theme"}, std::pair{2u, "single"}}) {
            open(w, h, options, options == 3 ? 7 : 0);
            wheel->setSaveThemeEnabled(true);
            const std::string name = std::string("colour_wheel_") + mode + "_" + std::to_string(int(w)) + "x" +
                                     std::to_string(int(h)) + ".png";
            render(*window, name);
            // Under the markers the picture is the wheel: red on the rim at angle 0.
            const cg::Image picture = render(*wheel->colorWheelImageView(), "colour_wheel_picture.png");
            const double d = wheel->colorWheelImageView()->bounds().width();
            // The rim is at d - 17.5, and 3 points further in avoids its edge. For the 236 wheel
            // that is pixel x = (236 - 20.5) * 2 = 431, at y = 236.
            const auto rim = pixel(picture, int((d - 17.5 - 3) * 2), int((d / 2) * 2));
            EXPECT_GT(rim[0], 200) << name;
            EXPECT_LT(rim[2], 90) << name;
        }
    }
}

TEST_F(WheelTest, SavingAddsTheThemeOnceThenOffersChangesOrACopy)
{
    open(320, 568, 3, 7);
    wheel->setSaveThemeEnabled(true);
    // Moving a marker changes the theme, which is what makes the save button available for the
    // assertion below.
    touches->drag(wheel->markerView()->convertPointToView(wheel->markerView()->mMarkers()[2]->center(), nullptr),
                  inWindow({200, 120}), 4, 0.2);
    touches->advance(0.5);
    ASSERT_TRUE(wheel->saveThemeButton()->isEnabled());
    ASSERT_EQ(elementCount(), 0u);

    // Read just before the save and compared exactly with sort_order afterwards, so nothing that
    // moves the clock may come between the two.
    const double now = ns::clockDate().timeIntervalSince1970();
    wheel->saveTheme();
    ASSERT_EQ(elementCount(), 1u);
    const auto themes = bridge()->currentLibraryThemes()->objects();
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0]->currentSaveState(), 1);
    EXPECT_EQ(themes[0]->expectedSaveState(), 3);
    const auto elementId = wheel->mTheme()->elementId();
    ASSERT_TRUE(elementId);
    // The wheel's theme takes on the id of the stored element. That id is what lets a later save
    // rewrite the element instead of adding one.
    EXPECT_EQ(elementId, themes[0]->elementId());
    EXPECT_EQ(wheel->mTheme()->libraryId(), library->libraryId());
    EXPECT_EQ(wheel->mTheme()->sort_order(), now);
    EXPECT_FALSE(wheel->saveThemeButton()->isEnabled());
    EXPECT_FALSE(wheel->themeSavedLabel()->isHidden());
    app.advance(2.0);
    EXPECT_TRUE(wheel->themeSavedLabel()->isHidden());
    ASSERT_TRUE(wheel->isMyTheme());

    // Saved again: the two-item menu.
    wheel->saveTheme();
    auto& menu = ui::MenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    ASSERT_EQ(menu.itemButtons().size(), 2u);
    EXPECT_EQ(menu.menuItems()[0].title, "Save Changes");
    EXPECT_EQ(menu.menuItems()[1].title, "Save a Copy");
    // The menu takes touches once it has faded in.
    touches->advance(0.3);
    render(*window, "colour_wheel_save_menu.png");
    touches->tap(centre(menu.itemButtons()[0]->convertRectToView(menu.itemButtons()[0]->bounds(), nullptr)));
    touches->advance(0.5);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(elementCount(), 1u) << "changes rewrite the same element";
    EXPECT_EQ(wheel->mTheme()->elementId(), elementId);
    EXPECT_FALSE(wheel->themeSavedLabel()->isHidden()) << "saved";

    wheel->saveTheme();
    ASSERT_TRUE(menu.isMenuVisible());
    // The menu was shown afresh, so its button is fetched again rather than reused from the first
    // showing.
    const auto copyButton = menu.itemButtons()[1];
    touches->advance(0.3);
    touches->tap(centre(copyButton->convertRectToView(copyButton->bounds(), nullptr)));
    touches->advance(0.5);
    EXPECT_EQ(elementCount(), 2u) << "a copy is a second element";
}

TEST_F(WheelTest, TheSingleColourSaveHandsTheSelectedColourToTheDesigner)
{
    open(320, 568, 2, 0);
    wheel->setSaveThemeEnabled(true);
    designer->log.clear();
    wheel->saveTheme();
    // The whole log is compared, so an extra report such as a "set" during the save would fail the
    // test too.
    ASSERT_EQ(designer->log, std::vector<std::string>{"save"});
    EXPECT_EQ(designer->last->hex(), themeColor(wheel->mTheme()->selectedIndex())->hex());
}

TEST_F(WheelTest, WithoutACurrentLibraryNothingIsSavedAndTheButtonStaysEnabled)
{
    open(320, 568, 3, 7);
    wheel->setSaveThemeEnabled(true);
    // The user logs out after the wheel has opened, so saveTheme itself has to notice that no
    // library is there.
    bridge()->logoutUser();
    ASSERT_FALSE(bridge()->currentLibrary());
    touches->drag(wheel->markerView()->convertPointToView(wheel->markerView()->mMarkers()[2]->center(), nullptr),
                  inWindow({200, 120}), 4, 0.2);
    touches->advance(0.5);
    wheel->saveTheme();
    EXPECT_EQ(elementCount(), 0u);
    EXPECT_TRUE(wheel->themeSavedLabel()->isHidden());
    EXPECT_TRUE(wheel->saveThemeButton()->isEnabled());
    // The failed save leaves the theme marked as changed and without an element id, so the edit is
    // still pending and has not been taken for a stored theme.
    EXPECT_TRUE(wheel->themeIsDirty());
    EXPECT_FALSE(wheel->mTheme()->elementId());
}

} // namespace
