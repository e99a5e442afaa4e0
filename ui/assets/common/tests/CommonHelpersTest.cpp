/*
 * Exercises the small common helpers: hexadecimal colours, the storage spinner, the activity
 * indicator's fades, the screen shot and the dark image effect. The timed tests never sleep; they
 * move the application's clock with advance, so the number of timer ticks is known exactly. A fade
 * is checked twice, right after the call and again once its duration has passed. The picture tests
 * read single pixels back as four values from 0 to 255.
 */
#include "ui/assets/common/VoruzaCommonHelpers.h"

#include "platform/ca/Animation.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(CommonHexColorTest, PairsReadAfterAnOptionalHash)
{
    struct Case {
        const char* text;
        double alpha;
        float red, green, blue; // of 255
    };
    // "fff" splits into "ff" and a lone "f": the first pair is 255, the lone digit counts as a
    // missing pair, and the result is red, not white. Alpha is not read from the text, even when
    // it has eight digits; it is the second argument.
    for (const Case& c : {
             Case{"ff0000", 1, 255, 0, 0},
             Case{"#ff0000", 1, 255, 0, 0},
             Case{"FFFFFF", 0.5, 255, 255, 255},
             Case{"#3f4c56", 1, 63, 76, 86},
             Case{"#2098f5ab", 1, 32, 152, 245}, // digits after the sixth are ignored
             Case{"fff", 1, 255, 0, 0},          // a short text reads its missing pairs as 0
             Case{"#zz8000", 1, 0, 128, 0},      // so does a pair that is not hexadecimal
             Case{"", 0.25, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.text);
        const cg::Color color = VoruzaCommonColorWithHexString::colorWithHexString(c.text, c.alpha);
        EXPECT_FLOAT_EQ(float(color.red), c.red / 255.0f);
        EXPECT_FLOAT_EQ(float(color.green), c.green / 255.0f);
        EXPECT_FLOAT_EQ(float(color.blue), c.blue / 255.0f);
        EXPECT_EQ(color.alpha, c.alpha);
    }
}

// One step of the spinner in radians: a fifteenth of a turn, 24 degrees.
constexpr double kStep = 2 * std::numbers::pi / 15;

TEST(StorageSpinnerTest, TurnsOnceInFifteenStepsRestartsAtZeroWithOneTimerAndStopsReset)
{
    ui::testing::ApplicationScope app;
    auto spinner = VoruzaStorageSpinnerView::create(cg::Image::create(12, 12, cg::PixelFormat::RGBA8Premultiplied));
    EXPECT_EQ(spinner->autoresizingMask(), ui::ViewAutoresizingNone);
    spinner->setHidden(true);
    spinner->start(0.2, 0.1);
    EXPECT_FALSE(spinner->isHidden());
    ASSERT_TRUE(spinner->animationTimer());
    EXPECT_EQ(spinner->animationTimer()->timeInterval(), std::chrono::milliseconds(34));
    // 14 ticks of 34 ms give 14 steps, so turning begins with start itself; waiting 0.1 s first
    // would lose about three of them.
    app.advance(0.034 * 14);
    EXPECT_NEAR(spinner->rotations(), 14 * kStep, 1e-9);
    app.advance(0.034);
    EXPECT_NEAR(spinner->rotations(), 2 * std::numbers::pi, 1e-9) << "a whole turn in 15 steps";
    EXPECT_NEAR(spinner->transform().a, 1, 1e-9);
    EXPECT_NEAR(spinner->transform().b, 0, 1e-9);
    app.advance(0.034 * 2);
    // The sine is the same at 2 and at 17 steps, so this checks the angle shown without fixing how
    // the count goes on after a whole turn.
    EXPECT_NEAR(spinner->transform().b, std::sin(2 * kStep), 1e-9);

    // Started again while turning: back at angle 0, and one timer turns it.
    auto first = spinner->animationTimer();
    spinner->start(0.2, 0);
    EXPECT_EQ(spinner->rotations(), 0);
    EXPECT_EQ(spinner->transform(), cg::AffineTransform::identity());
    EXPECT_FALSE(first->isValid());
    // Time for one tick: a second timer still running would make it two steps.
    app.advance(0.034);
    EXPECT_NEAR(spinner->rotations(), kStep, 1e-9);

    // Started twice before its first turn it still keeps one timer.
    spinner->stop(0);
    // Gives the zero-length fade time to finish before the two starts below.
    app.advance(0.01);
    spinner->start(0.2, 0);
    spinner->start(0.2, 0);
    app.advance(0.034);
    EXPECT_NEAR(spinner->rotations(), kStep, 1e-9);

    spinner->stop(0.25);
    EXPECT_FALSE(spinner->isHidden()) << "it fades out first";
    app.advance(0.3);
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->transform(), cg::AffineTransform::identity());
    EXPECT_EQ(spinner->rotations(), 0);
    EXPECT_FALSE(spinner->animationTimer());
    // Room for two more ticks of 34 ms, had a timer survived.
    app.advance(0.1);
    EXPECT_EQ(spinner->rotations(), 0) << "no timer left turning it";
}

TEST(ActivityIndicatorFadeTest, StartsAnimatingAndEndsHiddenAtFullAlpha)
{
    ui::testing::ApplicationScope app;
    auto indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    VoruzaActivityIndicator::start(*indicator, 0.2, 0.1);
    EXPECT_TRUE(indicator->isAnimating());
    app.advance(0.5);
    EXPECT_EQ(indicator->alpha(), 1);
    // An alpha other than 1 shows that stop begins its fade from 1 and not from where the view
    // stands.
    indicator->setAlpha(0.3);
    VoruzaActivityIndicator::stop(*indicator, 0.2);
    auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(indicator->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(fade->fromValue()), 1) << "the fade starts from full alpha";
    EXPECT_TRUE(indicator->isAnimating()) << "it stops once faded";
    app.advance(0.3);
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_TRUE(indicator->isHidden());
    // The indicator ends hidden and not transparent, so showing it again needs no change of alpha.
    EXPECT_EQ(indicator->alpha(), 1);
}

TEST(ScreenShotTest, AViewLargerThanTheScreenIsCutToIt)
{
    ui::testing::ApplicationScope app;
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 480});
    auto view = ui::View::create({0, 0, 600, 900});
    view->setBackgroundColor(cg::Color{1, 0, 0, 1});
    auto corner = ui::View::create({310, 470, 10, 10}); // the screen's last points
    corner->setBackgroundColor(cg::Color{0, 0, 1, 1});
    view->addSubview(corner);
    // Begins 10 points past the screen's right edge but still inside the view.
    auto beyond = ui::View::create({330, 0, 200, 200});
    beyond->setBackgroundColor(cg::Color{0, 1, 0, 1});
    view->addSubview(beyond);

    const cg::Image shot = VoruzaCommonScreenShot::captureScreenShot(*view);
    // A failing ASSERT leaves the test at once, so the bounds are put back before the first one.
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    ASSERT_EQ(shot.width(), 320);
    ASSERT_EQ(shot.height(), 480);
    EXPECT_EQ(ui::testing::pixel(shot, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    // A picture scaled down from 600 x 900 would be red here; blue shows that the view is cut at
    // its own size, from its top left corner.
    EXPECT_EQ(ui::testing::pixel(shot, 315, 475), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(ui::testing::pixel(shot, 319, 100), (std::array<int, 4>{255, 0, 0, 255}))
        << "nothing of the green beyond";
    // No screen width: no picture.
    ui::Screen::mainScreen()->setBounds({0, 0, 0, 480});
    EXPECT_TRUE(VoruzaCommonScreenShot::captureScreenShot(*view).isNull());
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
}

// A flat picture darkened stays flat away from its edges, where the blur reaches beyond it: every pixel there takes
// the same opaque grey, darker than the white.
TEST(DarkEffectTest, AFlatPictureDarkensEvenly)
{
    auto context = cg::BitmapContext::create(160, 90);
    context->setFillColor(cg::Color{1, 1, 1, 1});
    context->fillRect({0, 0, 160, 90});
    const cg::Image dark = VoruzaStorageImageEffects::applyDarkEffect(context->makeImage());
    ASSERT_EQ(dark.width(), 160);
    ASSERT_EQ(dark.height(), 90);
    // The block compared with this pixel spans x 40 to 119 and y 40 to 49, which leaves 40 pixels
    // to each edge of the 160 x 90 picture.
    const auto first = ui::testing::pixel(dark, 40, 40);
    EXPECT_LT(first[0], 128);
    EXPECT_EQ(first[3], 255);
    for (int y = 40; y < 50; ++y)
        for (int x = 40; x < 120; ++x)
            ASSERT_EQ(ui::testing::pixel(dark, x, y), first) << x << ", " << y;
}

} // namespace
