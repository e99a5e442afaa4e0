/*
 * Drives the eyedropper's loupe and its button bar and checks them in three ways: by frames, by
 * delegates that record their calls, and by pixels of a rendered window or layer. The pixel tests
 * build on grid(), whose colours change from cell to cell, so a sample taken at a wrong place
 * shows as a wrong colour. The expected sizes are a phone's, which SetUp() sets before a loupe is
 * made, until a test switches the idiom. Effects that take time are given it through app.advance()
 * before they are measured.
 */
#include "imagepanel/MYREyedropperMenuView.h"
#include "imagepanel/MYREyedropperView.h"

#include "kit/utils/TWKImagePixelData.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// A picture whose every pixel tells where it is: red the column, green the row, blue their sum, all in steps of 4.
cg::Image grid(int width, int height)
{
    cg::Image image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) {
            // Pixel (162, 286) lies in cell (40, 71): red is 40 * 37 % 256 = 200, green 71 * 53 %
            // 256 = 179, blue 111 * 11 % 256 = 197. As 37 and 53 are odd, red and green repeat
            // only after 256 cells, which is 1024 pixels.
            p[0] = std::uint8_t((x / 4) * 37 % 256);
            p[1] = std::uint8_t((y / 4) * 53 % 256);
            p[2] = std::uint8_t((x / 4 + y / 4) * 11 % 256);
            p[3] = 255;
        }
    return image;
}

// Reads one pixel as an opaque colour. The premultiplied channels are not divided by alpha, so
// this is the source colour only where alpha is 255. Nothing checks x and y; callers must stay
// inside the image.
ui::Color at(const cg::Image& image, int x, int y)
{
    const std::uint8_t* p = image.data() + std::size_t(y) * image.bytesPerRow() + std::size_t(x) * 4;
    if (image.format() == cg::PixelFormat::BGRA8Premultiplied)
        return {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, 1};
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
}

// The default slack lets a channel be off by one level of 255 but not by two. Alpha is not
// compared.
void expectColour(const ui::Color& seen, const ui::Color& want, double slack = 1.5 / 255)
{
    EXPECT_NEAR(seen.red, want.red, slack);
    EXPECT_NEAR(seen.green, want.green, slack);
    EXPECT_NEAR(seen.blue, want.blue, slack);
}

class RecordingSampler : public MYREyedropperDelegate {
public:
    void eyedropperDidSampleColor(const ui::Color& color) override { colours.push_back(color); }
    std::vector<ui::Color> colours;
};

class RecordingBarHost : public MYREyedropperMenuDelegate {
public:
    void cancelEyedropper() override { calls.push_back("cancel"); }
    void finishEyedropper() override { calls.push_back("finish"); }
    std::vector<std::string> calls;
};

class MYREyedropperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The idiom is shared by the whole process, so it is saved before it is overwritten and
        // TearDown() puts it back, also after the test that switches to Pad midway.
        previousIdiom = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(previousIdiom); }
    // The loupe is not added to a window here; a test that renders the window must do that itself.
    // All loupes of one test report to the same sampler.
    std::shared_ptr<MYREyedropperView> loupe(const ui::Rect& parent = {0, 0, 320, 568})
    {
        auto view = MYREyedropperView::createEyedropperView(parent);
        view->setDelegate(sampler);
        return view;
    }
    static ui::Point centre(const ui::View& view)
    {
        const ui::Rect f = view.frame();
        return {f.minX() + f.width() / 2, f.minY() + f.height() / 2};
    }
    // Leaves a picture to look at, with two pixels per point, only when PELLOC_TEST_PNG_DIR is
    // set. No expectation depends on it.
    void writePng(const std::shared_ptr<ui::Window>& window, const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(out) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom previousIdiom{};
    std::shared_ptr<RecordingSampler> sampler = std::make_shared<RecordingSampler>();
};

TEST_F(MYREyedropperTest, TheLoupeRidesAboveTheTouchAndStaysInsideItsParent)
{
    struct Case {
        ui::Point touch;
        std::optional<ui::Rect> frame;
        std::optional<ui::Point> centre;
    };
    // The loupe's centre goes 83 above the touch, half of its 106 plus a gap of 30, so (200, 400)
    // gives a top of 400 - 83 - 53 = 264. Near the upper edge the centre stops at y = 53 and moves
    // sideways instead: for (100, 50) it lies 82.9 to the right and 3 below, still about 83 from
    // the touch.
    const Case cases[] = {
        {{200, 400}, ui::Rect{147, 264, 106, 106}, std::nullopt},
        {{100, 50}, std::nullopt, ui::Point{182.9, 53}},
        {{0, 300}, std::nullopt, ui::Point{53, 217}},
        {{160, -40}, std::nullopt, std::nullopt},
        {{160, -500}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch.x << ", " << c.touch.y);
        auto view = loupe();
        view->moveEyedropperToPosition(c.touch);
        const ui::Rect f = view->frame();
        if (c.frame) {
            EXPECT_EQ(f, *c.frame);
        }
        if (c.centre) {
            EXPECT_NEAR(centre(*view).x, c.centre->x, 0.1);
            EXPECT_NEAR(centre(*view).y, c.centre->y, 0.1);
        }
        // The touches at y = -40 and y = -500 are 93 and 553 away from the highest centre, 53.
        // That is more than 83, so no sideways shift can keep the distance, and the root of a
        // negative remainder would be NaN.
        for (double v : {f.minX(), f.minY(), f.width(), f.height()})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(f.minX(), 0);
        EXPECT_GE(f.minY(), 0);
        EXPECT_LE(f.maxX(), 320);
        EXPECT_LE(f.maxY(), 568);
    }
    // On a pad's parent the loupe is 120 across with a window of 100.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = loupe({0, 0, 1024, 768});
    EXPECT_EQ(pad->frame().width(), 120);
    EXPECT_EQ(pad->loupeImageView()->frame(), (ui::Rect{10, 10, 100, 100}));
    pad->moveEyedropperToPosition({500, 600});
    // The gap is 30 here too: the centre is at 600 - 60 - 30 = 510 and the top at 450.
    EXPECT_EQ(pad->frame(), (ui::Rect{440, 450, 120, 120}));
}

// Picture, window and parent are all 320 x 568, so a touch point is also the pixel's index in the
// picture and in a shot rendered at scale 1.
TEST_F(MYREyedropperTest, TheSampleIsTheSourcePixelUnderTheTouchAndTheWindowMagnifiesItTwoTimes)
{
    const cg::Image picture = grid(320, 568);
    auto window = ui::Window::create({0, 0, 320, 568});
    auto backdrop = ui::ImageView::create(picture);
    backdrop->setFrame({0, 0, 320, 568});
    window->addSubview(backdrop);
    window->makeKeyAndVisible();
    auto view = loupe();
    window->addSubview(view);
    view->prepareEyedropperWithImage(picture, ui::Color{1, 1, 1, 1});
    view->appear();
    app.advance(0.3);
    struct Case {
        const char* name;
        ui::Point touch;
    };
    // Inside a cell of the grid, 2 pixels from its edges.
    for (const Case& c : {Case{"centre", {162, 286}}, Case{"top", {102, 50}}, Case{"side", {6, 302}}}) {
        SCOPED_TRACE(c.name);
        // Cleared so that the count of one below belongs to this move alone.
        sampler->colours.clear();
        view->moveEyedropperToPosition(c.touch);
        ASSERT_EQ(sampler->colours.size(), 1u);
        expectColour(sampler->colours[0], at(picture, int(c.touch.x), int(c.touch.y)));
        // The window's centre shows the pixel under the touch; two window points step over one source point.
        const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
        const ui::Rect w = view->loupeImageView()->convertRectToView(view->loupeImageView()->bounds(), nullptr);
        const int cx = int(w.minX() + w.width() / 2), cy = int(w.minY() + w.height() / 2);
        expectColour(at(shot, cx, cy), at(picture, int(c.touch.x), int(c.touch.y)), 3.0 / 255);
        // Sixteen window points to the left are 8 picture pixels, or two cells. For the touch
        // (162, 286) red is 38 * 37 % 256 = 126 there against 200 in the centre, so a wrong
        // magnification is noticed. For x = 6 the pixel would be column -2, outside the picture,
        // so the check is left out.
        if (c.touch.x >= 10)
            expectColour(at(shot, cx - 16, cy), at(picture, int(c.touch.x) - 8, int(c.touch.y)), 3.0 / 255);
        writePng(window, std::string("eyedropper_loupe_") + c.name + ".png");
    }
    // Beyond the picture's edge, the window shows black.
    view->moveEyedropperToPosition({0, 300});
    const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
    const ui::Rect w = view->loupeImageView()->convertRectToView(view->loupeImageView()->bounds(), nullptr);
    // The window is 84 wide, so 12 from its left edge is 30 from its centre, or 15 picture pixels
    // left of column 0.
    expectColour(at(shot, int(w.minX() + 12), int(w.minY() + w.height() / 2)), ui::Color{0, 0, 0, 1});

    // A second picture shows in the window.
    const cg::Image second = cg::Image::create(320, 568, cg::PixelFormat::RGBA8Premultiplied);
    view->prepareEyedropperWithImage(second, ui::Color{1, 1, 1, 1});
    view->moveEyedropperToPosition({160, 284});
    const cg::Image after = ca::Compositor::renderImage(*window->layer(), 1);
    const ui::Rect moved = view->loupeImageView()->convertRectToView(view->loupeImageView()->bounds(), nullptr);
    // The grid has (200, 179, 197) at this touch, so black shows that the first picture is gone.
    expectColour(at(after, int(moved.minX() + moved.width() / 2), int(moved.minY() + moved.height() / 2)),
                 ui::Color{0, 0, 0, 1});
}

// A phone's loupe is 106 across: the ring's radius is 51 around (53, 53), the window's 42.
TEST_F(MYREyedropperTest, TheRingShowsTheSampleAboveAndThePreviousColourBelowAndTheSpinnerSitsInTheMiddle)
{
    cg::Image red = cg::Image::create(320, 568, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = red.mutableData();
    for (int i = 0; i < 320 * 568; ++i, p += 4) {
        p[0] = 255;
        p[1] = p[2] = 0;
        p[3] = 255;
    }
    auto window = ui::Window::create({0, 0, 320, 568});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->makeKeyAndVisible();
    auto view = loupe();
    window->addSubview(view);
    view->prepareEyedropperWithImage(red, ui::Color{0, 0, 1, 1});
    view->appear();
    app.advance(0.3);
    view->moveEyedropperToPosition({160, 300});
    window->layoutIfNeeded();
    writePng(window, "eyedropper_ring.png");
    // The loupe's own layer is rendered, so (0, 0) is its corner wherever it stands. The width
    // check ends the test before fixed coordinates are read from a shot of another size.
    const cg::Image shot = ca::Compositor::renderImage(*view->layer(), 1);
    ASSERT_EQ(shot.width(), 106);
    // Both points are 47 away from (53, 53), between the window's 42 and the ring's 51, one
    // straight up and one straight down.
    expectColour(at(shot, 53, 6), ui::Color{1, 0, 0, 1});
    expectColour(at(shot, 53, 100), ui::Color{0, 0, 1, 1});

    // Window, frame picture, spinner, bottom to top; the frame picture covers the loupe.
    ASSERT_EQ(view->subviews().size(), 3u);
    EXPECT_EQ(view->subviews()[1]->frame(), (ui::Rect{0, 0, 106, 106}));
    EXPECT_EQ(view->indicatorView()->center(), (ui::Point{53, 53}));
    view->sourceViewBeingTransformed();
    EXPECT_TRUE(view->indicatorView()->isAnimating());
}

TEST_F(MYREyedropperTest, LargePicturesAreSampledThroughReducedPixels)
{
    const cg::Image large = grid(4096, 3072);
    // The area over 2^20 divides each side: 12, so 342 x 256 pixels.
    EXPECT_EQ(MYREyedropperView::reductionFactor(large), 12);
    auto data = MYREyedropperView::createPixelData(large);
    ASSERT_TRUE(data);
    // 4096 / 12 is 341.3 and is rounded up; 3072 / 12 is exactly 256. A picture of exactly 2^20
    // pixels, as below, keeps the factor 1.
    EXPECT_EQ(data->xsize(), 342u);
    EXPECT_EQ(data->ysize(), 256u);
    EXPECT_EQ(MYREyedropperView::reductionFactor(grid(1024, 1024)), 1);
    auto view = loupe({0, 0, 4096, 3072});
    view->prepareEyedropperWithImage(large, ui::Color{1, 1, 1, 1});
    sampler->colours.clear();
    view->moveEyedropperToPosition({2048, 1536});
    ASSERT_EQ(sampler->colours.size(), 1u);
    // One reduced pixel stands for 12 x 12 source pixels, nine cells of the grid, so the expected
    // colour is read from the reduced data and not from the picture. The touch is the parent's
    // middle, hence (0.5, 0.5).
    expectColour(sampler->colours[0], data->pointSampleColorAtUV({0.5, 0.5}));
}

TEST_F(MYREyedropperTest, TrackingFollowsDragsAndSettlesOnThePlaceHeldBeforeTheLift)
{
    auto view = loupe();
    view->prepareEyedropperWithImage(grid(320, 568), ui::Color{0.5, 0.5, 0.5, 1});
    const ui::Rect start = view->frame();
    view->continueMoveEyedropperToPosition({50, 400});
    EXPECT_EQ(view->frame(), start) << "continue without begin does nothing";
    view->endMoveEyedropperToPosition({200, 400});
    EXPECT_EQ(view->frame(), (ui::Rect{147, 264, 106, 106})) << "an end without a drag moves there";

    view->beginMoveEyedropperToPosition({100, 300});
    app.advance(0.1);
    view->continueMoveEyedropperToPosition({120, 300});
    app.advance(0.25);
    view->continueMoveEyedropperToPosition({140, 300});
    app.advance(0.05);
    view->continueMoveEyedropperToPosition({160, 300});
    app.advance(0.05);
    // The lifting finger slides on; the end's own point is not applied.
    view->endMoveEyedropperToPosition({200, 300});
    EXPECT_FALSE(view->isTracking());
    // touchPoint() is a fraction of the parent, here 120 / 320 = 0.375.
    EXPECT_NEAR(view->touchPoint().x * 320, 120, 1e-9) << "the newest place at least 0.2 s old";

    sampler->colours.clear();
    view->beginMoveEyedropperToPosition({10, 10});
    view->continueMoveEyedropperToPosition({30, 30});
    view->cancelMoveEyedropper();
    EXPECT_FALSE(view->isTracking());
    view->cancel();
    // One report each for begin and continue, and one from cancel(); cancelMoveEyedropper() ends
    // the tracking without a report.
    ASSERT_EQ(sampler->colours.size(), 3u);
    EXPECT_EQ(sampler->colours.back(), (ui::Color{0.5, 0.5, 0.5, 1})) << "the previous colour, once";

    // Shown twice or dismissed while hidden: nothing happens.
    auto window = ui::Window::create({0, 0, 320, 568});
    window->addSubview(view);
    view->dismiss();
    EXPECT_EQ(view->superview(), window.get());
    view->appear();
    app.advance(0.3);
    const ui::AffineTransform shown = view->transform();
    view->appear();
    // A second appear() that started the appearance anew would show here as a changed transform.
    EXPECT_EQ(view->transform(), shown);
    view->dismiss();
    app.advance(0.3);
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(MYREyedropperTest, TheBarLiesAtTheLowerCornerAndItsButtonsReachTheHost)
{
    auto host = std::make_shared<RecordingBarHost>();
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setBackgroundColor(ui::Color{0.8, 0.8, 0.8, 1});
    auto below = ui::Button::buttonWithType(ui::ButtonType::Custom);
    below->setFrame({0, 0, 1024, 768});
    int belowTaps = 0;
    below->addTarget(ns::Selector(this, "below", [&] { ++belowTaps; }), ui::ControlEventTouchUpInside);
    window->addSubview(below);
    auto bar = MYREyedropperMenuView::initWithFrame({0, 0, 1024, 768}, host);
    window->addSubview(bar);
    window->makeKeyAndVisible();
    const double icon = bar->iconView()->frame().width();
    const double c = bar->cancelButton()->frame().width(), k = bar->okButton()->frame().width();
    // From left to right: margin 12, icon, gap 10, divider 1, gap 15, Cancel, gap 20, OK, margin
    // 17.
    const double width = icon + 12 + 10 + 1 + 15 + c + 20 + k + 17;
    EXPECT_EQ(bar->barView()->frame(), (ui::Rect{20, 768 - 50, width, 40}));
    EXPECT_EQ(bar->cancelButton()->frame().minX(), 12 + icon + 10 + 1 + 15);
    EXPECT_EQ(bar->okButton()->frame().minX(), bar->cancelButton()->frame().maxX() + 20);
    window->layoutIfNeeded();
    writePng(window, "eyedropper_bar_left.png");
    // On the right side the icon and the divider move to the bar's right end, but Cancel still
    // comes before OK. The gaps are the same, so the width does not change.
    bar->setIsLeftToolbar(false);
    EXPECT_EQ(bar->barView()->frame().minX(), 1024 - 20 - width);
    EXPECT_EQ(bar->cancelButton()->frame(), (ui::Rect{17, 0, c, 40}));
    EXPECT_EQ(bar->okButton()->frame(), (ui::Rect{17 + c + 20, 0, k, 40}));
    EXPECT_EQ(bar->divider()->frame().minX(), width - 12 - icon - 10 - 1);
    EXPECT_EQ(bar->iconView()->frame().minX(), width - icon - 12);
    window->layoutIfNeeded();
    writePng(window, "eyedropper_bar_right.png");

    const ui::Color accent{0.9, 0.3, 0.1, 1};
    const auto cancelColour = bar->cancelButton()->titleColorForState(ui::ControlStateNormal);
    bar->setAccentColor(accent);
    EXPECT_EQ(bar->okButton()->titleColorForState(ui::ControlStateNormal), accent);
    EXPECT_EQ(bar->cancelButton()->titleColorForState(ui::ControlStateNormal), cancelColour);

    ui::testing::TouchDriver touches(window);
    // The bar's view covers the whole window, but barView() only spans y from 718 to 758, so this
    // tap meets the clear part above the button below.
    touches.tap({400, 300});
    EXPECT_EQ(belowTaps, 1) << "the clear area lets the touch through";
    auto middle = [](const ui::View& v) {
        return v.convertPointToView({v.bounds().width() / 2, v.bounds().height() / 2}, nullptr);
    };
    touches.tap(middle(*bar->cancelButton()));
    touches.tap(middle(*bar->okButton()));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"cancel", "finish"}));
    // Still one: the taps on Cancel and OK did not reach the button underneath as well.
    EXPECT_EQ(belowTaps, 1);
}

} // namespace
