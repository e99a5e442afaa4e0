/*
 * Checks the AirPlay views by moving time on with app.advance and then reading frames, layers and
 * flags, so a fade or fold can be looked at just before and just after its end. Where the outcome
 * is a picture, the test renders it and compares pixels, once runMainUntil has waited for any
 * image to load. The second screen is tried as a bare controller in a window, then through a
 * manager with a screen and a data source. The playback control goes through one long sequence,
 * where a step starts from the state the last one left.
 */
#include "publish/airplay/AirplayExternalController.h"
#include "publish/airplay/AirplayPlaybackControl.h"
#include "publish/airplay/tests/AirplayFixture.h"

#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/images/GXImageView.h"

#include <array>

namespace {

using Rgba = std::array<int, 4>;

// Compares alpha as well as the colours. The tolerance is inclusive: with the default of 3, 240
// matches 243 but not 244, which leaves room for rounding in scaling and drawing.
bool near(const Rgba& a, const Rgba& b, int tolerance = 3)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace

// Each new image fades in over a second above the last, which goes once the new one is in; reset leaves none.
TEST_F(AirplayTest, TheSecondScreenStacksItsImagesAndFadesEachIn)
{
    auto controller = AirplayExternalController::create();
    auto window = ui::Window::create({0, 0, 320, 180});
    window->setRootViewController(controller);
    window->setHidden(false);
    EXPECT_TRUE(controller->spinner()->isAnimating()) << "until the first image";
    EXPECT_EQ(controller->view()->backgroundColor(), (ui::Color{0, 0, 0, 1}));

    controller->showImageWithURL(image("e02020"), AirplayAnimation::Immediate);
    EXPECT_FALSE(controller->spinner()->isAnimating());
    ASSERT_EQ(controller->imageViews().size(), 1u);
    app.advance(0.01);
    controller->showImageWithURL(image("20a040"), ui::Color{1, 1, 1, 1}, AirplayAnimation::Animated);
    ASSERT_EQ(controller->imageViews().size(), 2u);
    // A copy of the pointer, so it still names this layer after the older one has gone and this
    // one has moved from index 1 to 0.
    const auto top = controller->imageViews().back();
    EXPECT_EQ(top->frame(), (ui::Rect{0, 0, 320, 180}));
    auto fade = top->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade) << "the new layer fades in";
    EXPECT_DOUBLE_EQ(fade->duration(), 1.0);
    // 0.9 s is inside the one-second fade and 0.9 + 0.2 = 1.1 s is past it, so the two counts
    // bracket the moment the old layer goes.
    app.advance(0.9);
    EXPECT_EQ(controller->imageViews().size(), 2u) << "the old one stays while the new fades in";
    app.advance(0.2);
    ASSERT_EQ(controller->imageViews().size(), 1u);
    EXPECT_EQ(controller->imageViews().front(), top);
    EXPECT_EQ(top->superview(), controller->view().get());

    // Without animation the new layer is in at once, and the one below goes with it.
    controller->showImageWithURL(std::nullopt, AirplayAnimation::Immediate);
    ASSERT_EQ(controller->imageViews().size(), 1u);
    // A missing address still makes a new layer, opaque and without a picture, so the earlier
    // image goes instead of staying on the screen.
    EXPECT_NE(controller->imageViews().front(), top);
    EXPECT_EQ(controller->imageViews().front()->alpha(), 1);
    EXPECT_TRUE(controller->imageViews().front()->subviews().empty()) << "no address, no image";
    controller->reset();
    EXPECT_TRUE(controller->imageViews().empty());
    // Runs past the length of a fade, so a layer brought back by something still pending would
    // show up here.
    app.advance(2);
    EXPECT_TRUE(controller->imageViews().empty());
    // Only the controller's own spinner is left on its view.
    EXPECT_EQ(controller->view()->subviews().size(), 1u);
}

// The second screen's picture: a project's image fitted on its own background colour, a work's revision on white.
TEST_F(AirplayTest, TheSecondScreenShowsTheImageOnItsBackground)
{
    auto tv = attachScreen();
    auto m = manager();
    auto p = project(21, {module(image("2040e0", 100, 100), 500)});
    p->backgroundColor = "#f0c000";
    auto pages = std::make_shared<PagesDouble>();
    m->setDataSource(pages);
    pages->answer(std::vector<std::any>{p, wip(22, {revision(1, image("e02020", 200, 100), 700)})}, false);
    // The newest layer's picture has come, and its fade has ended.
    const auto topImageLoaded = [&] {
        // Looked up afresh on each call, so the same check serves the second object later. It
        // needs a layer with a view in it: front() of an empty list is undefined, and a layer
        // without an address has no subviews.
        const auto& layers = m->externalController()->imageViews();
        auto view = std::dynamic_pointer_cast<GXImageView>(layers.back()->subviews().front());
        return view && view->isLoaded();
    };
    ASSERT_TRUE(ns::testing::runMainUntil(topImageLoaded));
    // Past the one-second fade. Sampled earlier, the pixels could be a blend with what lies
    // beneath.
    app.advance(1.1);
    // The 100 x 100 image fitted into 180 rows covers columns 70 to 250. Column 20 is therefore
    // background, #f0c000 or 240, 192, 0, and column 160 is image, #2040e0 or 32, 64, 224.
    const cg::Image projectPicture = screens.picture(tv);
    ui::testing::writeTestPng(projectPicture, "airplay_screen_project");
    // 320 x 180 with a square image fitted in the middle: colour at the sides, the image in the centre.
    EXPECT_TRUE(near(ui::testing::pixel(projectPicture, 20, 90), Rgba{240, 192, 0, 255}));
    EXPECT_TRUE(near(ui::testing::pixel(projectPicture, 160, 90), Rgba{32, 64, 224, 255}));

    // With the 1.1 s before it this makes 6.1 s, past one 5-second step and short of a second.
    app.advance(5);
    ASSERT_EQ(m->currentIndex(), 1u);
    ASSERT_TRUE(ns::testing::runMainUntil(topImageLoaded));
    app.advance(1.1);
    const cg::Image workPicture = screens.picture(tv);
    ui::testing::writeTestPng(workPicture, "airplay_screen_work");
    // A 2:1 image in 16:9: white bands above and below.
    EXPECT_TRUE(near(ui::testing::pixel(workPicture, 160, 4), Rgba{255, 255, 255, 255}));
    // Fitted at 320 x 160, the 200 x 100 image covers rows 10 to 170, so row 90 hits it while row
    // 4 lies in the upper band.
    EXPECT_TRUE(near(ui::testing::pixel(workPicture, 160, 90), Rgba{224, 32, 32, 255}));
}

// The control's frame and strip, folding to its button at the right edge, and the loading state.
TEST_F(AirplayTest, ThePlaybackControlOpensFoldsAndShowsLoading)
{
    auto control = AirplayPlaybackControl::create();
    // The width is 768 less 8 at each side, 752. The strip holds three 44-point buttons with gaps
    // of 8, 3 * 44 + 2 * 8 = 148, and centred it starts at (752 - 148) / 2 = 302. The AirPlay
    // button runs from 700 to 744, 8 short of the right edge.
    EXPECT_EQ(control->frame(), (ui::Rect{8, 0, 768 - 16, 48})) << "the main screen is 1024 x 768";
    EXPECT_EQ(control->controlsContainer()->frame(), (ui::Rect{302, 0, 148, 48}));
    EXPECT_EQ(control->airplayButton()->frame(), (ui::Rect{768 - 16 - 52, 0, 44, 48}));
    // The three buttons are placed from the strip's left edge: next ends at 104 + 44 = 148, the
    // strip's whole width. The loading indicator has the frame of next because it takes that
    // button's place.
    const struct {
        const char* name;
        ui::View* view;
        ui::Rect frame;
    } parts[] = {
        {"cover", control->coverImageView().get(), {16, 7, 44, 34}},
        {"previous", control->prevButton().get(), {0, 0, 44, 48}},
        {"play/pause", control->playPauseButton().get(), {52, 0, 44, 48}},
        {"next", control->nextButton().get(), {104, 0, 44, 48}},
        {"loading", control->loadingActivityIndicatorView().get(), {104, 0, 44, 48}},
    };
    for (const auto& part : parts)
        EXPECT_EQ(part.view->frame(), part.frame) << part.name;
    EXPECT_FALSE(control->isControlVisible());

    auto host = ui::Window::create({0, 0, 600, 120});
    host->setBackgroundColor(ui::Color{0.85, 0.87, 0.9, 1});
    host->addSubview(control);
    host->setHidden(false);
    // Joining a superview refits the control to it: 600 - 16 = 584, and the strip moves to (584 -
    // 148) / 2 = 218.
    EXPECT_EQ(control->frame(), (ui::Rect{8, 0, 584, 48}));
    EXPECT_EQ(control->controlsContainer()->frame().minX(), std::floor((584 - 148) / 2.0)) << "kept centred";
    control->setControlVisible(true);
    EXPECT_TRUE(control->isControlVisible());
    control->layoutIfNeeded();
    // Half of the 48-point height, which makes the ends half circles.
    EXPECT_DOUBLE_EQ(control->layer()->cornerRadius(), 24);
    const cg::Image open = ui::testing::render(*host, 2);
    ui::testing::writeTestPng(open, "airplay_control_open");
    // The buttons' white pictures on the dark strip, the AirPlay one tinted white too.
    for (const auto& button :
         {control->prevButton(), control->playPauseButton(), control->nextButton(), control->airplayButton()}) {
        // With no target view the rectangle is in window coordinates. The picture was rendered at
        // scale 2, so the bounds are doubled and a 44 x 48 button is searched over 88 x 96 pixels.
        const ui::Rect r = button->convertRectToView(button->bounds(), nullptr);
        int white = 0;
        for (int y = int(2 * r.minY()); y < int(2 * r.maxY()); ++y)
            for (int x = int(2 * r.minX()); x < int(2 * r.maxX()); ++x) {
                const auto p = ui::testing::pixel(open, x, y);
                white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        EXPECT_GT(white, 40) << r.minX();
    }

    control->airplayButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The frame takes its folded value at once, from 600 - 68 = 532 to 592, the same right edge as
    // the open control's 8 + 584. The visible flag follows only when the animation ends, so during
    // the fold the two disagree.
    EXPECT_EQ(control->frame(), (ui::Rect{600 - 68, 0, 60, 48}));
    EXPECT_TRUE(control->isControlVisible()) << "until the fold has played";
    app.advance(0.31);
    EXPECT_FALSE(control->isControlVisible());
    EXPECT_EQ(control->controlsContainer()->alpha(), 0);
    EXPECT_EQ(control->coverImageView()->alpha(), 0);
    // The button stays inside what is left.
    const ui::Rect button = control->airplayButton()->frame();
    EXPECT_GE(button.minX(), 0);
    EXPECT_LE(button.maxX(), 60);
    const cg::Image folded = ui::testing::render(*host, 2);
    ui::testing::writeTestPng(folded, "airplay_control_folded");
    // Point (100, 24) lay in the open strip, and (100, 100) is below the 48-point control on the
    // bare host.
    EXPECT_TRUE(near(ui::testing::pixel(folded, 2 * 100, 2 * 24), ui::testing::pixel(folded, 2 * 100, 2 * 100)))
        << "the host shows where the strip was";

    // Without animation it opens at once.
    control->setControlVisible(true);
    EXPECT_TRUE(control->isControlVisible());
    EXPECT_EQ(control->frame(), (ui::Rect{8, 0, 584, 48}));
    EXPECT_EQ(control->controlsContainer()->alpha(), 1);
    // The toggle animates, so its result is read 0.31 s later, while setControlVisible without an
    // animation argument is done when it returns.
    control->toggleControlVisibility();
    app.advance(0.31);
    EXPECT_FALSE(control->isControlVisible());
    control->toggleControlVisibility();
    app.advance(0.31);
    EXPECT_TRUE(control->isControlVisible());
    EXPECT_EQ(control->frame(), (ui::Rect{8, 0, 584, 48}));
    control->showLoadingMore(true);
    // Next and the indicator share one place, so they swap: one is hidden whenever the other is
    // shown.
    EXPECT_TRUE(control->nextButton()->isHidden());
    EXPECT_TRUE(control->loadingActivityIndicatorView()->isAnimating());
    EXPECT_FALSE(control->loadingActivityIndicatorView()->isHidden());
    ui::testing::writeTestPng(ui::testing::render(*host, 2), "airplay_control_loading");
    control->showLoadingMore(false);
    EXPECT_FALSE(control->nextButton()->isHidden());
    EXPECT_TRUE(control->loadingActivityIndicatorView()->isHidden());

    // Without a superview the control does not fold.
    auto loose = AirplayPlaybackControl::create();
    // The folded place is measured from the superview, as in 600 - 68 above. With none, the
    // control keeps its width of 752 although a fold was asked for.
    loose->setControlVisible(false, AirplayAnimation::Animated);
    EXPECT_EQ(loose->frame().width(), 768 - 16);
}

// The control's five pictures, as the build drew them, read back by libpng at both scales.
TEST_F(AirplayTest, TheControlsPicturesAreDrawn)
{
    for (const char* name :
         {"airplay_icon_prev", "airplay_icon_pause", "airplay_icon_play", "airplay_icon_next", "icon_airplay"}) {
        for (const char* suffix : {"", "@2x"}) {
            const std::string path =
                ns::Bundle::builtResourcesPath() + "/VoruzaCirraneKitFolivoResources.bundle/" + name + suffix + ".png";
            const auto png = cg::testing::PngPixels::read(path);
            // The plain file's suffix is empty, so its first character is the terminating zero and
            // the scale is 1. "@2x" gives 2 and a picture of 88 x 96 pixels.
            const int scale = *suffix ? 2 : 1;
            EXPECT_EQ(png.width, 44 * scale) << path;
            EXPECT_EQ(png.height, 48 * scale) << path;
            // Counts pixels more than half opaque. Area grows with the square of the scale, so the
            // count must pass 20 at scale 1 and 80 at scale 2.
            int inked = 0;
            for (int y = 0; y < png.height; ++y)
                for (int x = 0; x < png.width; ++x)
                    inked += png.at(x, y)[3] > 128;
            EXPECT_GT(inked, 20 * scale * scale) << path << " is blank";
        }
    }
}
