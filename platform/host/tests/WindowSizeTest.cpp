#include "platform/host/EventPump.h"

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
    EXPECT_EQ(screen->rectInHost(), (ui::Rect{0, 240, 800, 800}));
    EXPECT_EQ(window->frame(), (ui::Rect{0, 0, 800, 800}));
    EXPECT_EQ(surface->frame(), (ui::Rect{0, 0, 800, 800}));

    click(400, 100);  // in the black above
    click(400, 1200); // and below
    EXPECT_TRUE(surface->at.empty()) << "touches there go nowhere";
    click(400, 640);
    ASSERT_EQ(surface->at.size(), 1u);
    EXPECT_EQ(surface->at[0], (ui::Point{400, 400})) << "the window's point under the pointer";

    resize(1024, 768);
    EXPECT_EQ(screen->rectInHost(), (ui::Rect{0, 0, 1024, 768})) << "a wide window is filled again";
}

} // namespace
