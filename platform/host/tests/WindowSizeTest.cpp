/*
 * Checks how a change of the host window's size reaches the screen, the interface window and the
 * root view, and how clicks map back to interface points. The first fixture lets the screen follow
 * the window point for point; the second, derived from it, scales a 1024 by 768 design to the
 * window. resize() and click() push SDL events and pump them at once, so their effect can be read
 * when they return.
 */
#include "platform/host/EventPump.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Root : public ui::ViewController {
public:
    // Tests narrow this before resizing; the orientation and the part of the window in use are
    // then expected to follow it.
    unsigned long mask = ui::InterfaceOrientationMaskAll;
    int touches = 0;
    unsigned long supportedInterfaceOrientations() const override { return mask; }
};

class Touched : public ui::View {
public:
    static std::shared_ptr<Touched> create() { return make<Touched>(); }
    void touchesBegan(const ui::TouchSet& touches, ui::Event*) override
    {
        for (const auto& t : touches) {
            // Taken in the surface's own coordinates, so the stored point shows the whole way back
            // from window pixels, offset and scale included.
            at.push_back(t->locationInView(this));
        }
    }
    std::vector<ui::Point> at;
};

class WindowSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        window = ui::Window::create({0, 0, 1024, 768});
        root = std::make_shared<Root>();
        surface = Touched::create();
        root->setView(surface);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        pump = std::make_unique<desktop::EventPump>();
    }
    void TearDown() override
    {
        pump.reset();
        window = nullptr;
        SDL_Quit();
    }
    // SDL_WINDOWEVENT_SIZE_CHANGED carries the new width and height in data1 and data2.
    void resize(int width, int height)
    {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = width;
        e.window.data2 = height;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        pump->pump();
    }
    // Press and release go through one pump(). The surface records presses alone, so a click that
    // reaches it adds exactly one point.
    void click(int x, int y)
    {
        for (auto type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.button.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        pump->pump();
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Root> root;
    std::shared_ptr<Touched> surface;
    std::unique_ptr<desktop::EventPump> pump;
};

TEST_F(WindowSizeTest, AWideWindowIsLandscapeAndATallOnePortrait)
{
    auto screen = ui::Screen::mainScreen();
    resize(1280, 800);
    EXPECT_EQ(screen->bounds(), (ui::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screen->scale(), 2) << "the host's scale stays";
    EXPECT_EQ(window->frame(), (ui::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(ui::Application::sharedApplication()->statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);

    resize(800, 1280);
    EXPECT_EQ(screen->bounds(), (ui::Rect{0, 0, 800, 1280}));
    EXPECT_EQ(window->frame(), (ui::Rect{0, 0, 800, 1280}));
    EXPECT_EQ(surface->frame(), (ui::Rect{0, 0, 800, 1280}));
    EXPECT_EQ(ui::Application::sharedApplication()->statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(screen->rectInHost(), (ui::Rect{0, 0, 800, 1280}));
    // A point below the 800 of the earlier wide size: it can be hit only if the surface really
    // grew with the window.
    click(700, 1200);
    ASSERT_EQ(surface->at.size(), 1u);
    EXPECT_EQ(surface->at[0], (ui::Point{700, 1200}));
}

TEST_F(WindowSizeTest, ALandscapeOnlyInterfaceKeepsToACentredPartOfATallWindow)
{
    root->mask = ui::InterfaceOrientationMaskLandscape;
    auto screen = ui::Screen::mainScreen();
    resize(1280, 800);
    resize(800, 1280);
    EXPECT_EQ(ui::Application::sharedApplication()->statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(screen->bounds(), (ui::Rect{0, 0, 800, 800})) << "the largest centred rectangle no taller than wide";
    EXPECT_EQ(screen->hostSize(), (ui::Size{800, 1280}));
    // The part is as wide as the window and, as it may not be taller than wide, 800 high; centred,
    // it starts at (1280 - 800) / 2 = 240.
    EXPECT_EQ(screen->rectInHost(), (ui::Rect{0, 240, 800, 800}));
    EXPECT_EQ(window->frame(), (ui::Rect{0, 0, 800, 800}));
    EXPECT_EQ(surface->frame(), (ui::Rect{0, 0, 800, 800}));

    // The part covers y 240 to 1040, so 100 and 1200 both lie outside it.
    click(400, 100);  // in the black above
    click(400, 1200); // and below
    EXPECT_TRUE(surface->at.empty()) << "touches there go nowhere";
    click(400, 640);
    ASSERT_EQ(surface->at.size(), 1u);
    // The part's offset is taken off: 640 - 240 = 400.
    EXPECT_EQ(surface->at[0], (ui::Point{400, 400})) << "the window's point under the pointer";

    resize(1024, 768);
    EXPECT_EQ(screen->rectInHost(), (ui::Rect{0, 0, 1024, 768})) << "a wide window is filled again";
}

} // namespace

namespace {

// The host scales the interface to its window: a screen of 768 points on its shorter side, at least 1024 on its
// longer, drawn at the window's pixels.
class ScaledWindowTest : public WindowSizeTest {
protected:
    void SetUp() override
    {
        WindowSizeTest::SetUp();
        // Comes after the base SetUp, whose window and pump the scaling then applies to. Tests
        // that need another density call this again.
        ui::scaleScreenToHost({1024, 768}, density);
    }
    double density = 1;
};

TEST_F(ScaledWindowTest, TheInterfaceFillsEveryWindowAtOneScaleAndTouchesMapBack)
{
    struct Case {
        int width, height;
        ui::Size screen;      // the interface's points
        double scale;         // pixels to one of its points
        ui::Rect part;        // where it sits in the window
        ui::Point click, hit; // a window point and the interface point under it
    };
    // Worked through for 1280 x 720: the shorter side sets the scale, 720 / 768 = 0.9375. The
    // longer side would be 1365.33 points and is cut to 1365, which covers 1279.6875 pixels. The
    // 0.3125 left over is halved into an offset of 0.15625, so a click at x 640 lands on (640 -
    // 0.15625) / 0.9375 = 682.5.
    const Case cases[] = {
        {640, 480, {1024, 768}, 0.625, {0, 0, 640, 480}, {639, 479}, {1022.4, 766.4}},
        {800, 600, {1024, 768}, 0.78125, {0, 0, 800, 600}, {700, 500}, {896, 640}},
        {1024, 768, {1024, 768}, 1, {0, 0, 1024, 768}, {700, 500}, {700, 500}},
        // 16:9: the longer side follows the window, in whole points, centred within a fraction of a pixel.
        {1280, 720, {1365, 768}, 0.9375, {0.15625, 0, 1279.6875, 720}, {640, 360}, {682.5, 384}},
        {1920, 1080, {1365, 768}, 1.40625, {0.234375, 0, 1919.53125, 1080}, {1919, 1079}, {1364.4556, 767.2889}},
        // Upright: 768 across; squarer than the design, the longer side sets the scale.
        {768, 1024, {768, 1024}, 1, {0, 0, 768, 1024}, {700, 1000}, {700, 1000}},
        {1200, 1000, {1024, 853}, 1.171875, {0, 0.1953125, 1200, 999.609375}, {1100, 900}, {938.6667, 767.8333}},
        {900, 1500, {768, 1280}, 1.171875, {0, 0, 900, 1500}, {450, 750}, {384, 640}},
    };
    auto screen = ui::Screen::mainScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        resize(c.width, c.height);
        EXPECT_EQ(screen->bounds(), (ui::Rect{0, 0, c.screen.width, c.screen.height}));
        EXPECT_EQ(window->frame(), (ui::Rect{0, 0, c.screen.width, c.screen.height})) << "the window fills the screen";
        EXPECT_EQ(surface->frame(), (ui::Rect{0, 0, c.screen.width, c.screen.height})) << "and is laid out for it";
        // For 1200 x 1000 the shorter side would give 1000 / 768, leaving under 922 points on the
        // longer one. That is less than 1024, so the scale becomes 1200 / 1024 = 1.171875 and the
        // height 853 whole points.
        EXPECT_DOUBLE_EQ(screen->scale(), c.scale);
        EXPECT_EQ(screen->hostSize(), (ui::Size{double(c.width), double(c.height)}));
        EXPECT_NEAR(screen->rectInHost().minX(), c.part.minX(), 1e-9);
        EXPECT_NEAR(screen->rectInHost().minY(), c.part.minY(), 1e-9);
        EXPECT_NEAR(screen->rectInHost().width(), c.part.width(), 1e-9);
        EXPECT_NEAR(screen->rectInHost().height(), c.part.height(), 1e-9);
        // The surface keeps its points across the cases, so the count of one below needs a fresh
        // start.
        surface->at.clear();
        click(int(c.click.x), int(c.click.y));
        ASSERT_EQ(surface->at.size(), 1u);
        // The expected points in the table are rounded to four decimals, hence a wider tolerance
        // than for the rectangle.
        EXPECT_NEAR(surface->at[0].x, c.hit.x, 1e-3);
        EXPECT_NEAR(surface->at[0].y, c.hit.y, 1e-3);
    }
}

TEST_F(ScaledWindowTest, AHighDensityWindowDrawsItsOwnPixelsAndDrawnLayersFollow)
{
    auto screen = ui::Screen::mainScreen();
    ui::scaleScreenToHost({1024, 768}, 2);
    resize(1024, 768);
    EXPECT_EQ(screen->scale(), 2) << "two pixels to a point of the window";
    auto drawn = ui::Label::create({0, 0, 100, 20});
    auto picture = ui::View::create({0, 0, 10, 10});
    surface->addSubview(drawn);
    surface->addSubview(picture);
    ASSERT_EQ(drawn->layer()->contentsScale(), 2);
    resize(800, 600);
    EXPECT_EQ(screen->bounds(), (ui::Rect{0, 0, 1024, 768}));
    // The window is 800 / 1024 = 0.78125 of the design, times two pixels to a window point.
    EXPECT_DOUBLE_EQ(screen->scale(), 1.5625);
    EXPECT_DOUBLE_EQ(drawn->layer()->contentsScale(), 1.5625) << "a layer that draws itself draws at the new scale";
    EXPECT_EQ(picture->layer()->contentsScale(), 2) << "one that draws nothing keeps its pixels";
}

TEST_F(ScaledWindowTest, NamedPicturesShownFollowTheScaleAcrossOne)
{
    // The bundle path is shared by the whole process, which is why it is cleared again at the end.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    resize(1024, 768);
    ASSERT_EQ(ui::Screen::mainScreen()->scale(), 1);
    auto icon = ui::ImageView::create(ui::imageNamed("tools_share"));
    surface->addSubview(icon);
    ASSERT_EQ(icon->image().scale(), 1);
    // A resize past scale 1 shows the 2x picture in the view already on screen; a resize back, the 1x one.
    const struct {
        int width, height;
        double pictureScale;
    } cases[] = {{1920, 1080, 2}, {1280, 960, 2}, {800, 600, 1}, {2048, 1536, 2}, {1024, 768, 1}};
    // The scales come to 1.40625, 1.25, 0.78125, 2 and 1. Those above 1 need the 2x picture; at 1
    // and below the 1x one is enough.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        resize(c.width, c.height);
        EXPECT_EQ(icon->image().scale(), c.pictureScale);
        // The width is in pixels: the picture is 28 points wide, so 28 at 1x and 56 at 2x.
        EXPECT_EQ(icon->image().width(), int(28 * c.pictureScale));
    }
    ns::Bundle::setMainBundlePath({});
}

TEST_F(ScaledWindowTest, ALandscapeOnlyInterfaceInATallWindowIsScaledIntoItsCentredPart)
{
    root->mask = ui::InterfaceOrientationMaskLandscape;
    auto screen = ui::Screen::mainScreen();
    resize(1024, 768);
    resize(768, 1024);
    EXPECT_EQ(screen->bounds(), (ui::Rect{0, 0, 1024, 768})) << "never narrower than the design";
    // The design's full 1024 points have to fit into 768 pixels, a scale of 0.75. Its 768 points
    // of height then take 576 pixels, centred at (1024 - 576) / 2 = 224.
    EXPECT_EQ(screen->rectInHost(), (ui::Rect{0, 224, 768, 576})) << "centred, black above and below";
    EXPECT_EQ(screen->scale(), 0.75);
    click(384, 100);
    EXPECT_TRUE(surface->at.empty()) << "a touch in the black goes nowhere";
    click(384, 512);
    ASSERT_EQ(surface->at.size(), 1u);
    // Offset first, then scale: 384 / 0.75 = 512 across and (512 - 224) / 0.75 = 384 down.
    EXPECT_EQ(surface->at[0], (ui::Point{512, 384}));
}

} // namespace
