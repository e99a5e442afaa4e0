#include "platform/host/DesktopHost.h"

#include "platform/host/testing/HostOnXvfb.h"
#include "platform/host/testing/Xvfb.h"

#include "platform/ca/DisplayLink.h"
#include "platform/foundation/testing/Command.h"
#include "platform/gl/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The window system's own keyboard, last: its headers define words such as None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

namespace {

using desktop::testing::pumpEventsUntil;
using desktop::testing::Screenshot;
using desktop::testing::Xvfb;

class DesktopHostTest : public ::testing::Test {
protected:
    DesktopHostTest() = default;
    explicit DesktopHostTest(const std::vector<std::string>& serverOptions) : server(serverOptions) {}
    void SetUp() override
    {
        if (server.display().empty())
            GTEST_SKIP() << "no Xvfb here";
        const char* old = std::getenv("DISPLAY");
        if (old)
            oldDisplay = old;
        setenv("DISPLAY", server.display().c_str(), 1);
        std::string failure;
        host = desktop::DesktopHost::start(&failure);
        ASSERT_TRUE(host) << failure;
    }
    void TearDown() override
    {
        host.reset();
        if (oldDisplay)
            setenv("DISPLAY", oldDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    Xvfb server;
    std::optional<std::string> oldDisplay;
    ui::testing::ApplicationScope scope;
    std::unique_ptr<desktop::DesktopHost> host;
};

// The two ways frames reach the window, each where the X server leads the host to it: memory shared with the server
// where it offers that, GL swaps where it does not.
struct PresentCase {
    const char* name;
    std::vector<std::string> serverOptions;
    desktop::PresentPath path;
    // Told apart from the other path's pictures.
    std::string pictureSuffix;
    friend void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.name; }
};

class DesktopHostPathTest : public DesktopHostTest, public ::testing::WithParamInterface<PresentCase> {
protected:
    DesktopHostPathTest() : DesktopHostTest(GetParam().serverOptions) {}
    void SetUp() override
    {
        DesktopHostTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(host->presentPath(), GetParam().path);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopHostPathTest,
    ::testing::Values(PresentCase{"SharedMemory", {}, desktop::PresentPath::SharedMemory, ""},
                      PresentCase{"GLSwap", {"-extension", "MIT-SHM"}, desktop::PresentPath::GLSwap, "_gl_swap"}),
    [](const ::testing::TestParamInfo<PresentCase>& info) { return info.param.name; });

TEST_P(DesktopHostPathTest, TheKeyWindowsLayersReachTheScreenAsPixels)
{
    EXPECT_EQ(host->glVersion().rfind("OpenGL ES 3", 0), 0u) << host->glVersion();
    auto screen = ui::Screen::mainScreen();
    EXPECT_EQ(screen->bounds().size.width, 1024);
    EXPECT_EQ(screen->bounds().size.height, 768);
    EXPECT_EQ(screen->scale(), 1) << "the drawable has the window's size under Xvfb";

    auto window = ui::Window::create(screen->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto red = ui::View::create({100, 50, 200, 100});
    red->setBackgroundColor(ui::Color{1, 0, 0, 1});
    window->addSubview(red);
    auto blue = ui::View::create({700, 600, 50, 50});
    blue->setBackgroundColor(ui::Color{0, 0, 1, 0.5});
    window->addSubview(blue);
    window->makeKeyAndVisible();

    host->tick();
    EXPECT_EQ(host->framesPresented(), 1u);
    host->tick();
    EXPECT_EQ(host->framesPresented(), 1u) << "nothing changed, nothing presented";

    auto shot = Screenshot::take(server.display());
    shot.save("desktop_host_window" + GetParam().pictureSuffix + ".png");
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    using RGB = std::array<int, 3>;
    EXPECT_EQ(shot.at(150, 100), (RGB{255, 0, 0}));
    EXPECT_EQ(shot.at(99, 100), (RGB{255, 255, 255})) << "the red view starts at x = 100";
    EXPECT_EQ(shot.at(100, 100), (RGB{255, 0, 0}));
    EXPECT_EQ(shot.at(299, 149), (RGB{255, 0, 0}));
    EXPECT_EQ(shot.at(300, 149), (RGB{255, 255, 255}));
    EXPECT_EQ(shot.at(10, 10), (RGB{255, 255, 255}));
    // Half blue over white, within rounding.
    RGB half = shot.at(720, 620);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[1], 128, 2);
    EXPECT_EQ(half[2], 255);

    // A change shows in the next frame.
    red->setBackgroundColor(ui::Color{0, 1, 0, 1});
    host->tick();
    EXPECT_EQ(host->framesPresented(), 2u);
    EXPECT_EQ(Screenshot::take(server.display()).at(150, 100), (RGB{0, 255, 0}));
}

// The engine draws on the main thread between frames, in its own context: a frame leaves that binding and the
// context's state as they were, so the engine's next GL call goes where it meant.
TEST_P(DesktopHostPathTest, AFrameLeavesTheEnginesContextCurrentAndAsItWas)
{
    auto engine = gles::Context::create();
    ASSERT_TRUE(engine && gles::Context::setCurrentContext(engine));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(0, 0, 7, 9);

    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{0, 1, 1, 1});
    window->makeKeyAndVisible();
    for (int frame = 0; frame < 2; ++frame) {
        window->setBackgroundColor(ui::Color{0, 1, frame ? 0.0 : 1.0, 1});
        host->tick();
        EXPECT_EQ(eglGetCurrentContext(), engine->nativeHandle()) << "frame " << frame;
        GLint bound = 0, viewport[4] = {};
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(GLuint(bound), texture) << "frame " << frame;
        EXPECT_EQ(viewport[2], 7);
        EXPECT_EQ(viewport[3], 9);
    }
    EXPECT_EQ(host->framesPresented(), 2u);
    using RGB = std::array<int, 3>;
    EXPECT_EQ(Screenshot::take(server.display()).at(500, 400), (RGB{0, 255, 0}));
    glDeleteTextures(1, &texture);
    EXPECT_TRUE(gles::Context::setCurrentContext(nullptr));
}

// Frames upload only what changed: after each partial change the screen shows what a full composite of the
// windows shows, to the pixel, changes at the window's edges and corners included.
TEST_P(DesktopHostPathTest, AfterEachPartialChangeTheScreenShowsTheFullComposite)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{0.9, 0.9, 0.85, 1});
    auto mark = ui::View::create({100.5, 50.25, 40, 30});
    mark->setBackgroundColor(ui::Color{0.8, 0.1, 0.1, 1});
    window->addSubview(mark);
    auto corner = ui::View::create({1000, 740, 24, 28});
    corner->setBackgroundColor(ui::Color{0.1, 0.5, 0.1, 1});
    window->addSubview(corner);
    auto veil = ui::View::create({0, 0, 300, 200});
    veil->setBackgroundColor(ui::Color{0, 0, 0.5, 0.4});
    window->makeKeyAndVisible();

    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"first frame", [] {}},
        {"a mark moves by fractions",
         [&] {
             mark->setFrame({131.75, 60.5, 40, 30});
         }},
        {"the bottom right corner changes",
         [&] {
             corner->setBackgroundColor(ui::Color{0.2, 0.2, 0.9, 1});
         }},
        {"a translucent view comes over the top left", [&] { window->addSubview(veil); }},
        {"the mark moves under it",
         [&] {
             mark->setFrame({20, 30, 40, 30});
         }},
        {"the view goes again", [&] { veil->removeFromSuperview(); }},
    };
    for (const auto& [name, change] : steps) {
        change();
        host->tick();
        const cg::Image full = ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1);
        const Screenshot shot = Screenshot::take(server.display());
        ASSERT_EQ(shot.width, full.width()) << name;
        ASSERT_EQ(shot.height, full.height()) << name;
        int differing = 0;
        std::string first;
        for (int y = 0; y < full.height(); ++y) {
            const std::uint8_t* row = full.data() + std::size_t(y) * full.bytesPerRow();
            for (int x = 0; x < full.width(); ++x) {
                // Premultiplied BGRA over the window's black.
                const std::array<int, 3> expected{row[4 * x + 2], row[4 * x + 1], row[4 * x]};
                if (shot.at(x, y) != expected && !differing++)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(differing, 0) << name << ": first at " << first;
    }
}

// A window of another program over ours and gone again: the server asks ours to draw the uncovered part anew,
// and the next frame shows the whole composite there, though nothing in the layers changed.
TEST_P(DesktopHostPathTest, WhereAnotherWindowCoveredOursTheNextFrameShowsTheCompositeAgain)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{0.9, 0.9, 0.85, 1});
    auto mark = ui::View::create({150, 120, 200, 100});
    mark->setBackgroundColor(ui::Color{0.8, 0.1, 0.1, 1});
    window->addSubview(mark);
    window->makeKeyAndVisible();
    host->tick();
    const auto frames = host->framesPresented();

    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(other);
    // Green, which the composite has nowhere: what it leaves behind shows.
    const ::Window cover = XCreateSimpleWindow(other, DefaultRootWindow(other), 100, 100, 400, 300, 0, 0, 0x00ff00);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(other, cover, CWOverrideRedirect, &attributes);
    XMapRaised(other, cover);
    XSync(other, False);
    using RGB = std::array<int, 3>;
    ASSERT_EQ(Screenshot::take(server.display()).at(200, 150), (RGB{0, 255, 0})) << "the other window is shown";
    XDestroyWindow(other, cover);
    XCloseDisplay(other);
    ASSERT_TRUE(pumpEventsUntil([&] { return host->framesPresented() > frames; }, [&] { host->tick(); }))
        << "the exposure asks for a frame";

    const cg::Image full = ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1);
    const Screenshot shot = Screenshot::take(server.display());
    int differing = 0;
    std::string first;
    for (int y = 0; y < full.height(); ++y) {
        const std::uint8_t* row = full.data() + std::size_t(y) * full.bytesPerRow();
        for (int x = 0; x < full.width(); ++x) {
            const std::array<int, 3> expected{row[4 * x + 2], row[4 * x + 1], row[4 * x]};
            if (shot.at(x, y) != expected && !differing++)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
}

// The last window hidden: the window shows none of its picture any longer.
TEST_P(DesktopHostPathTest, WithNoWindowShownTheWindowIsBlack)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->makeKeyAndVisible();
    host->tick();
    using RGB = std::array<int, 3>;
    ASSERT_EQ(Screenshot::take(server.display()).at(500, 400), (RGB{255, 255, 255}));
    window->setHidden(true);
    host->tick();
    const Screenshot shot = Screenshot::take(server.display());
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {500, 400}, {1023, 767}})
        EXPECT_EQ(shot.at(x, y), (RGB{0, 0, 0})) << x << ", " << y;
}

class HostTestLandscapeRoot : public ui::ViewController {
public:
    unsigned long supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskLandscape; }
};

// Frames between resizes draw only what changed over what the window kept; when the window's size or the
// picture's place in it changes, the whole window is drawn again: the black around the picture included.
TEST_P(DesktopHostPathTest, AfterTheWindowOrThePicturesPlaceChangesTheWholeWindowIsDrawnAgain)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    auto root = std::make_shared<HostTestLandscapeRoot>();
    auto page = ui::View::create(window->bounds());
    page->setBackgroundColor(ui::Color{0.9, 0.85, 0.8, 1});
    root->setView(page);
    window->setRootViewController(root);
    auto mark = ui::View::create({100, 100, 50, 40});
    mark->setBackgroundColor(ui::Color{0.1, 0.2, 0.7, 1});
    page->addSubview(mark);
    window->makeKeyAndVisible();
    host->tick();
    auto screen = ui::Screen::mainScreen();
    const std::string display = "DISPLAY=" + server.display() + " ";

    // A window taller than wide shows the landscape interface in a centred square, black above and below; a
    // shorter one moves that square up without changing its size.
    const std::vector<std::pair<int, int>> sizes{{640, 760}, {640, 700}, {1024, 768}};
    for (const auto& [width, height] : sizes) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        ns::testing::run(display + "xdotool search --name '^Pelloc$' windowsize " + std::to_string(width) + " " +
                         std::to_string(height));
        (void)pumpEventsUntil(
            [&, width = width, height = height] {
                return screen->hostSize() == ui::Size{double(width), double(height)};
            },
            [&] { host->tick(); }); // judged just below, with the size seen
        ASSERT_EQ(screen->hostSize(), (ui::Size{double(width), double(height)})) << size;
        // A small change after the resize, drawn in part over what the resize's frame drew.
        mark->setFrame({mark->frame().minX() + 7, 100, 50, 40});
        host->tick();
        host->tick();

        const ui::Rect part = screen->rectInHost();
        const cg::Image full =
            ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), screen->scale());
        const int left = int(std::lround(part.minX())), top = int(std::lround(part.minY()));
        ASSERT_LE(left + full.width(), width) << size;
        ASSERT_LE(top + full.height(), height) << size;
        const Screenshot shot = Screenshot::take(server.display());
        shot.save("desktop_host_resized_" + size + GetParam().pictureSuffix + ".png");
        ASSERT_GE(shot.width, width) << size;
        ASSERT_GE(shot.height, height) << size;
        ASSERT_GT(full.width(), 0) << size;
        int differing = 0;
        std::string first;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::array<int, 3> expected{0, 0, 0};
                const int px = x - left, py = y - top;
                if (px >= 0 && py >= 0 && px < full.width() && py < full.height()) {
                    const std::uint8_t* texel = full.data() + std::size_t(py) * full.bytesPerRow() + 4 * px;
                    expected = {texel[2], texel[1], texel[0]};
                }
                if (shot.at(x, y) != expected && !differing++)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(differing, 0) << size << ": first at " << first;
    }
}

TEST_F(DesktopHostTest, AnAlertShowsOverTheKeyWindow)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->makeKeyAndVisible();
    auto alert = ui::AlertView::create("Access Required", "Sign in with a different account.", {}, "OK", {});
    alert->show();
    host->tick();
    auto shot = Screenshot::take(server.display());
    shot.save("desktop_host_alert.png");
    using RGB = std::array<int, 3>;
    EXPECT_NEAR(shot.at(10, 10)[0], 153, 2) << "the veil darkens the key window";
    const ui::Rect box = alert->buttonFrameAtIndex(0);
    EXPECT_EQ(shot.at(int(box.minX()) + 4, int(box.minY()) + 4), (RGB{255, 255, 255})) << "the box is drawn";
    alert->dismissWithClickedButtonIndex(0, false);
}

// Changes the colour of another view once, while it is drawn into the frame: as the engine's threads do when
// they present into a GL layer's contents during a composite.
class ChangingWhileDrawn : public ui::View {
public:
    static std::shared_ptr<ChangingWhileDrawn> create() { return make<ChangingWhileDrawn>(); }
    std::shared_ptr<ui::View> other;
    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect&) override
    {
        if (auto view = std::exchange(other, nullptr))
            view->setBackgroundColor(ui::Color{0, 0, 1, 1});
    }
};

TEST_F(DesktopHostTest, AChangeMadeWhileAFrameIsCompositedIsPresentedNext)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto late = ui::View::create({500, 300, 100, 100});
    late->setBackgroundColor(ui::Color{1, 0, 0, 1});
    window->addSubview(late);
    auto drawing = ChangingWhileDrawn::create();
    drawing->setFrame({0, 0, 50, 50});
    drawing->other = late;
    window->addSubview(drawing);
    window->makeKeyAndVisible();

    host->tick();
    ASSERT_EQ(host->framesPresented(), 1u);
    ASSERT_FALSE(drawing->other) << "the view was drawn during the frame";
    host->tick();
    EXPECT_EQ(host->framesPresented(), 2u) << "the change came after the frame's layers were read";
    using RGB = std::array<int, 3>;
    EXPECT_EQ(Screenshot::take(server.display()).at(550, 350), (RGB{0, 0, 255}));
}

// Records that a touch began in it, and changes nothing.
class TouchedView : public ui::View {
public:
    static std::shared_ptr<TouchedView> create(const ui::Rect& frame)
    {
        auto view = make<TouchedView>();
        view->setFrame(frame);
        return view;
    }
    bool touched = false;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { touched = true; }
};

// The engine draws a stroke's ink on threads of its own, so the change that shows a touch may come after the
// touch was handled, while the next frame waits for its sixtieth of a second: it goes up at once all the same.
TEST_F(DesktopHostTest, AChangeThatShowsNewInputGoesUpAtOnceThoughItComesAfterTheInput)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto pad = TouchedView::create({100, 100, 600, 400});
    window->addSubview(pad);
    auto ink = ui::View::create({300, 250, 40, 40});
    ink->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->addSubview(ink);
    auto other = ui::View::create({800, 600, 40, 40});
    window->addSubview(other);
    window->makeKeyAndVisible();
    // The first frame, as the host's start asked for it.
    scope.advance(0);
    ASSERT_EQ(host->framesPresented(), 1u);

    // A change that shows no input, on the clock's moment of the last frame: the next frame waits for its slot.
    other->setBackgroundColor(ui::Color{0, 0, 1, 1});
    scope.advance(0);
    // The touch comes meanwhile, and changes nothing itself.
    ns::testing::run("DISPLAY=" + server.display() + " xdotool mousemove 400 300 mousedown 1");
    ASSERT_TRUE(pumpEventsUntil([&] { return pad->touched; }, [&] { scope.advance(0); }));
    ASSERT_EQ(host->framesPresented(), 1u) << "the frame waits for its slot";

    // The ink comes, from elsewhere; far less than a sixtieth of a second passes.
    ink->setBackgroundColor(ui::Color{0, 0, 0, 1});
    scope.advance(0.002);
    EXPECT_EQ(host->framesPresented(), 2u) << "the change that shows the touch went up at once";
    using RGB = std::array<int, 3>;
    EXPECT_EQ(Screenshot::take(server.display()).at(320, 270), (RGB{0, 0, 0}));
    ns::testing::run("DISPLAY=" + server.display() + " xdotool mouseup 1");
}

// A window manager that focuses the window a person clicks into hands on the press right after the focus: the press
// still begins a touch, though the host reads the two at once.
TEST_F(DesktopHostTest, APressThatComesWithTheWindowsFocusBeginsATouch)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto pad = TouchedView::create({100, 100, 600, 400});
    window->addSubview(pad);
    window->makeKeyAndVisible();
    host->tick();
    auto app = ui::Application::sharedApplication();
    ASSERT_TRUE(
        pumpEventsUntil([&] { return app->applicationState() == ui::ApplicationState::Active; }, [&] { host->tick(); }))
        << "the shown window has the focus";

    // The focus goes to the desktop behind.
    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(other);
    XSetInputFocus(other, DefaultRootWindow(other), RevertToParent, CurrentTime);
    XSync(other, False);
    XCloseDisplay(other);
    ASSERT_TRUE(pumpEventsUntil([&] { return app->applicationState() != ui::ApplicationState::Active; },
                                [&] { host->tick(); }));

    // The focus and the press both reach the server before the host reads either.
    ns::testing::run("DISPLAY=" + server.display() +
                     " xdotool search --name '^Pelloc$' windowfocus mousemove 400 300 mousedown 1");
    EXPECT_TRUE(pumpEventsUntil([&] { return pad->touched; }, [&] { host->tick(); }));
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
    ns::testing::run("DISPLAY=" + server.display() + " xdotool mouseup 1");
}

TEST_F(DesktopHostTest, TheFrameTimerPumpsAndDrivesTheDisplayLinks)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    int fired = 0;
    auto link = ca::DisplayLink::create(ns::Selector(&fired, "frame", [&] { ++fired; }));
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
    link->setFrameInterval(2);
    scope.advance(1.0);
    EXPECT_NEAR(double(host->framesPresented()), 60, 1) << "a running link asks for every frame";
    EXPECT_NEAR(fired, 30, 1);
    link->setPaused(true);
    const auto frames = host->framesPresented();
    scope.advance(1.0);
    EXPECT_EQ(host->framesPresented(), frames) << "idle: nothing to present";
    EXPECT_FALSE(ns::RunLoop::main().hasPendingSources()) << "idle: nothing wakes the main thread";
    link->setPaused(false);
    scope.advance(0.1);
    EXPECT_GT(host->framesPresented(), frames) << "a link that runs again asks for frames itself";
    link->invalidate();
}

// A test scene of the lists: a thousand rows and a text field under them.
class ThousandRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> log;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 1000; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("Row " + std::to_string(path.row()));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override
    {
        log.push_back("select " + path.description());
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { log.push_back("begin"); }
    void scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity, ui::Point*) override
    {
        log.push_back("willEnd " + std::to_string(int(velocity.y)));
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool) override { log.push_back("didEnd"); }
};

TEST_F(DesktopHostTest, APersonClicksScrollsAndTypesInAListScene)
{
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto table = ui::TableView::create({0, 0, 1024, 680});
    auto rows = std::make_shared<ThousandRows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    auto field = ui::TextField::create({20, 700, 600, 44});
    field->setBackgroundColor(ui::Color{0.93, 0.93, 0.95, 1});
    window->addSubview(field);
    window->makeKeyAndVisible();
    host->tick();
    const std::string display = "DISPLAY=" + server.display() + " ";
    // The server has what xdotool sent once it returns; the host reads it as it arrives.
    auto pumpUntil = [&](const std::function<bool()>& done) { return pumpEventsUntil(done, [&] { host->tick(); }); };

    const ui::Rect row5 = table->convertRectToView(table->rectForRowAtIndexPath({0, 5}), nullptr);
    ns::testing::run(display + "xdotool mousemove " + std::to_string(int(row5.minX() + 200)) + " " +
                     std::to_string(int(row5.minY() + row5.height() / 2)) + " click 1");
    EXPECT_TRUE(pumpUntil([&] { return table->indexPathForSelectedRow().has_value(); }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ns::IndexPath{0, 5}));
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select {0, 5}"}));

    rows->log.clear();
    ns::testing::run(display + "xdotool mousemove 500 300 click 5 click 5 click 5");
    EXPECT_TRUE(pumpUntil([&] { return table->contentOffset().y >= 120; }));
    EXPECT_EQ(table->contentOffset().y, 3 * 40) << "three notches";
    EXPECT_TRUE(table->isDragging());
    scope.advance(0.2);
    EXPECT_FALSE(table->isDragging()) << "the pause ends the burst";
    EXPECT_EQ(rows->log, (std::vector<std::string>{"begin", "willEnd 0", "didEnd"}));
    EXPECT_EQ(table->contentOffset().y, 120);

    ns::testing::run(display + "xdotool mousemove 300 722 click 1");
    EXPECT_TRUE(pumpUntil([&] { return field->isEditing(); }));
    // A keyboard with "ü" and "ß" on keys of their own, as a German one has: xdotool would otherwise map them
    // to a spare key only for the moment it types them, and a host that reads a moment late sees another key.
    EXPECT_TRUE(desktop::testing::giveKeysTo(server.display(), {XK_udiaeresis, XK_ssharp})) << "no free key left";
    for (int i = 0; i < 5; ++i) {
        SDL_WaitEventTimeout(nullptr, 10);
        host->tick();
    }
    auto typing =
        std::async(std::launch::async, [&] { ns::testing::run(display + "xdotool type --delay 40 'Grüße [1]'"); });
    while (typing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        SDL_WaitEventTimeout(nullptr, 10);
        host->tick();
    }
    EXPECT_TRUE(pumpUntil([&] { return field->text() == "Grüße [1]"; })) << field->text();
    EXPECT_EQ(SDL_GetMouseState(nullptr, nullptr), 0u) << "no button is held";
    EXPECT_EQ(table->indexPathForSelectedRow(), (ns::IndexPath{0, 5})) << "typing touched nothing";
    scope.advance(1);
    host->presentFrame();
    auto shot = Screenshot::take(server.display());
    shot.save("desktop_host_list_scene.png");
    ASSERT_EQ(shot.width, 1024);
    // Row 5 now sits three notches higher, selected grey.
    const ui::Rect shown = table->convertRectToView(table->rectForRowAtIndexPath({0, 5}), nullptr);
    using RGB = std::array<int, 3>;
    EXPECT_EQ(shot.at(900, int(shown.minY() + 4)), (RGB{217, 217, 217}));
    field->resignFirstResponder();
}

} // namespace
