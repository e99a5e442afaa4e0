/*
 * Checks the layout, timing and drawing of the busy alert, the progress bar and the page dots.
 * Time passes when a test calls app.advance, so delays, timer ticks and fades are stepped through
 * exactly. Layout is read from frames after a forced layout pass, and drawing from the pixels of a
 * layer rendered at one pixel per point. Some tests also save a picture of the window for a person
 * to look at, which has no part in the result.
 */
#include "imagepanel/MYRActivityCancelView.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "imagepanel/MYRPageControl.h"
#include "imagepanel/MYRProgressBar.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

class MYRBusyViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.85, 0.9, 0.95, 1});
        window->makeKeyAndVisible();
    }
    void writePng(const std::string& name)
    {
        // Does nothing unless the variable names a folder, so an ordinary run writes no files.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
};

// The alert is 220 wide at least, and otherwise the label's width plus 115. It is 60 high, or 112
// with a cancel action, and is centred in the window: 220 by 60 gives the origin 512 - 110 = 402
// and 384 - 30 = 354.
TEST_F(MYRBusyViewsTest, TheAlertFollowsTheLabelAndTheCancelAction)
{
    // "W" is wide in every face; enough of them pass 200 points.
    struct Case {
        const char* name;
        std::string label;
        bool withCancel;
        // A width of -1 means that it depends on the font, so the loop works it out from the
        // measured label.
        double width, height;
    } cases[] = {
        {"busy_short.png", "Saving...", false, 220, 60},
        {"busy_short_cancel.png", "Saving...", true, 220, 112},
        {"busy_long.png", "Converting all your projects now...", false, -1, 60},
        {"busy_long_cancel.png", "Converting all your projects now...", true, -1, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto busy = MYRActivityCancelView::createWithParentView(window);
        busy->setAccentColor(ui::Color{0.1, 0.5, 0.9, 1});
        busy->setLabel(c.label);
        if (c.withCancel)
            busy->setCancelAction([] {});
        // Frames are brought up to date by a layout pass; without this call they might not yet
        // reflect the label and the cancel action.
        busy->layoutIfNeeded();
        EXPECT_EQ(busy->frame(), (ui::Rect{0, 0, 1024, 768}));
        const double labelWidth = busy->alertLabel()->frame().width();
        const double width = c.width > 0 ? c.width : labelWidth + 115;
        if (c.width < 0) {
            // 105 + 115 = 220, so a label has to be wider than 105 before it stretches the alert
            // beyond its least width.
            EXPECT_GT(labelWidth, 105);
        }
        EXPECT_EQ(busy->alertView()->frame(),
                  (ui::Rect{std::round(512 - width / 2), std::round(384 - c.height / 2), width, c.height}));
        // The button keeps its place at y 60 whether or not it is used. In an alert 112 high it
        // ends at 110, inside; in one 60 high it starts right at the lower edge. The point tested
        // below, at y 85, is its centre.
        EXPECT_EQ(busy->cancelButton()->frame(), (ui::Rect{std::round(width / 2 - 110), 60, 220, 50}));
        EXPECT_EQ(busy->activityIndicatorView()->center(), (ui::Point{40, 30}));
        EXPECT_TRUE(busy->activityIndicatorView()->isAnimating());
        EXPECT_TRUE(busy->isShowing());
        app.advance(0.1);
        writePng(c.name);
        // Without a cancel action the button lies outside the alert and takes no touch.
        const ui::Point onButton = busy->alertView()->convertPointToView({width / 2, 85}, window.get());
        EXPECT_EQ(window->hitTest(onButton, nullptr) == busy->cancelButton(), c.withCancel);
        // All the cases share one window, so a view is dismissed before the next is made.
        busy->dismiss();
    }
}

TEST_F(MYRBusyViewsTest, ALabelOf200PointsGivesAnAlert315Wide)
{
    auto busy = MYRActivityCancelView::createWithParentView(window);
    // A text that measures exactly 200 points in the label's font.
    std::string label;
    // Tries up to 39 wide letters followed by up to 39 narrow ones. Both loops also test the
    // label, so the search stops at the first text that fits.
    for (int wide = 0; wide < 40 && label.empty(); ++wide)
        for (int narrow = 0; narrow < 40 && label.empty(); ++narrow) {
            const std::string text = std::string(wide, 'W') + std::string(narrow, 'i');
            if (twk::sizeForString(text, busy->alertLabel()->font()).width == 200)
                label = text;
        }
    ASSERT_FALSE(label.empty());
    busy->setLabel(label);
    busy->layoutIfNeeded();
    // The label starts at 80 and is 200 wide, which leaves 35 to its right: 80 + 200 + 35 = 315.
    EXPECT_EQ(busy->alertLabel()->frame(), (ui::Rect{80, 0, 200, 60}));
    EXPECT_EQ(busy->alertView()->frame().width(), 315);
}

// During the delay the view is already in the window and takes touches, though its alert is
// hidden. Dismissing it must also call off the pending show.
TEST_F(MYRBusyViewsTest, ADelayedViewDismissedEarlyNeverShowsAndCancelRunsOnce)
{
    auto busy = MYRActivityCancelView::createWithParentView(window);
    busy->setLabel("Initializing...");
    busy->setDelay(2);
    EXPECT_FALSE(busy->isShowing());
    EXPECT_TRUE(busy->alertView()->isHidden());
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), busy->backgroundView()) << "touches are held during the delay";
    app.advance(1);
    busy->dismiss();
    // Three seconds have now passed since the delay of two was set, so a show that was still
    // pending would have happened.
    app.advance(2);
    EXPECT_FALSE(busy->isShowing());
    EXPECT_TRUE(busy->alertView()->isHidden());

    auto shown = MYRActivityCancelView::createWithParentView(window);
    shown->setDelay(0.5);
    app.advance(0.4);
    EXPECT_FALSE(shown->isShowing());
    app.advance(0.2);
    EXPECT_TRUE(shown->isShowing());

    int cancels = 0;
    shown->setCancelAction([&] { ++cancels; });
    // The cancel action makes room for the button, so the view is laid out again before the
    // button's position is used.
    shown->layoutIfNeeded();
    ui::testing::TouchDriver touches(window);
    // The button is 220 by 50, so this is its middle.
    const ui::Point centre = shown->cancelButton()->convertPointToView({110, 25}, window.get());
    touches.tap(centre);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(shown->superview(), nullptr);
    // The view has left its parent, but this pointer keeps it alive, so a second cancel can be
    // tried directly.
    shown->cancelAction();
    EXPECT_EQ(cancels, 1) << "the block went with the first cancel";
}

// Each tick adds 4% of what is left: 0.04, then 0.04 + 0.04 * 0.96 = 0.0784, and 1 - 0.96^n after
// n ticks. That is about 0.9492 after 73 ticks and 0.9512 after 74, where the progress stops.
TEST_F(MYRBusyViewsTest, ProgressCreepsTowardsNinetyFivePercent)
{
    // The timer's interval is the single-precision 0.2, a little over 0.2 s.
    auto tick = [&] { app.advance(0.2001); };
    auto bar = MYRProgressBar::initWithFrame({0, 0, 200, 4}, ui::Color{0.2, 0.6, 1, 1});
    window->addSubview(bar);
    EXPECT_TRUE(bar->isHidden());
    bar->startFakeProgressAnimation();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->progress(), 0);
    tick();
    EXPECT_NEAR(bar->progress(), 0.04, 1e-6);
    tick();
    EXPECT_NEAR(bar->progress(), 0.0784, 1e-6);
    // The coloured bar is as wide as the view and is shifted left by the part still missing: -200
    // * 0.9216 = -184.32 here.
    EXPECT_NEAR(bar->colorBar()->transform().tx, -200 * (1 - bar->progress()), 1e-9);
    // Runs ticks 3 to 73, after the two above.
    for (int n = 3; n < 74; ++n)
        tick();
    EXPECT_LT(bar->progress(), 0.95) << "73 ticks";
    tick();
    EXPECT_NEAR(bar->progress(), 0.951, 0.001) << "the 74th";
    const double held = bar->progress();
    app.advance(4);
    EXPECT_EQ(bar->progress(), held);

    bar->endFakeProgressAnimationWithComplete(MYRProgressBar::Completion::Complete);
    EXPECT_EQ(bar->progress(), 1);
    app.advance(0.5);
    EXPECT_TRUE(bar->isHidden());
    // The bar is hidden, but its opacity is back at 1, so a later start can show it again.
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_EQ(bar->progress(), 1);

    bar->startFakeProgressAnimation();
    tick();
    bar->endFakeProgressAnimationWithComplete(MYRProgressBar::Completion::Incomplete);
    // The progress had been left at 1, so 0.04 after one tick shows that starting sets it back to
    // 0. An incomplete end keeps the value it finds.
    EXPECT_NEAR(bar->progress(), 0.04, 1e-6);
    app.advance(0.3);
    EXPECT_TRUE(bar->isHidden());
    app.advance(1);
    EXPECT_NEAR(bar->progress(), 0.04, 1e-6) << "the timer went with the end";
}

TEST_F(MYRBusyViewsTest, TheBarFillsWithItsColourFromTheLeftEdgeUpToTheProgress)
{
    auto bar = MYRProgressBar::initWithFrame({0, 0, 200, 4}, ui::Color{0.2, 0.6, 1, 1});
    // The bar starts hidden, and the progress is set directly here without the animation that
    // would show it.
    bar->setHidden(false);
    bar->setProgress(0.25);
    // The conversion fixes the byte order, so the checks can index four bytes a pixel as red,
    // green, blue and alpha.
    const cg::Image picture =
        ca::Compositor::renderImage(*bar->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    ASSERT_EQ(picture.width(), 200);
    // Column 10 lies well inside the filled part, which is 0.25 * 200 = 50 columns, 0 to 49. The
    // colour is opaque, so its bytes are plain products: 0.2 * 255 = 51 and 0.6 * 255 = 153.
    const std::uint8_t* filled = picture.row(2) + 4 * 10;
    EXPECT_EQ((std::array<int, 4>{filled[0], filled[1], filled[2], filled[3]}),
              (std::array<int, 4>{51, 153, 255, 255}));
    EXPECT_EQ(picture.row(2)[4 * 49 + 3], 255) << "the last filled column";
    EXPECT_EQ(picture.row(2)[4 * 50 + 3], 0) << "the first clear column";
    EXPECT_EQ(picture.row(2)[4 * 190 + 3], 0);
}

TEST_F(MYRBusyViewsTest, PageDotsAreCentredEightPointsApart)
{
    auto dots = MYRPageControl::initWithFrame({0, 0, 100, 20});
    // Finds the dots in the middle row as runs of pixels more than half opaque. The same control
    // is used for every call, so dots left over from an earlier page count would be found too.
    auto columnsWithInk = [&](long pages, long current) {
        dots->setNumberOfPages(pages);
        dots->setCurrentPage(current);
        const cg::Image picture =
            ca::Compositor::renderImage(*dots->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
        std::vector<std::pair<int, int>> runs; // first column and its red level in the middle row
        bool inside = false;
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t* p = picture.row(10) + 4 * x;
            // The red level is read three columns into the dot, away from its soft edge, where
            // partial opacity would darken a premultiplied colour.
            if (p[3] > 128 && !inside)
                runs.push_back({x, picture.row(10)[4 * (x + 3)]});
            inside = p[3] > 128;
        }
        return runs;
    };
    const auto three = columnsWithInk(3, 1);
    ASSERT_EQ(three.size(), 3u);
    // Three dots of 8 with two gaps of 8 take 40 points, so they start at (100 - 40) / 2 = 30 and
    // follow every 16.
    EXPECT_EQ(three[0].first, 30);
    EXPECT_EQ(three[1].first, 46);
    EXPECT_EQ(three[2].first, 62);
    EXPECT_EQ(three[1].second, 0x85) << "the current page";
    EXPECT_EQ(three[0].second, 0xD6);
    // A single page needs no dots, so one page draws as little as none.
    EXPECT_TRUE(columnsWithInk(1, 0).empty());
    EXPECT_TRUE(columnsWithInk(0, 0).empty());

    // From here on the control is placed in the window for the saved picture; nothing more is
    // checked.
    window->addSubview(dots);
    dots->setCenter({512, 384});
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    app.advance(0.1);
    writePng("page_dots.png");
}

} // namespace
