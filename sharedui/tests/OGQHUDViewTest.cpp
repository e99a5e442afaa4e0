/*
 * Checks the HUD's layout, its drawn pixels and the timing of its show, in a window filled by a
 * button that counts taps. A show fades in for 0.3 s, stays until 1.3 s and has faded out by 1.6
 * s, and the application ignores touches all that while. The button lies beneath the HUD, so its
 * count tells whether a touch got through. Time moves only as the tests advance the application
 * scope.
 */
#include "sharedui/OGQHUDView.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/base/OGQViewConstants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Three different channel values, so that a swapped channel would show in the pixel checks.
const ui::Color kAccent{0.12, 0.55, 0.85, 1};

class OGQHUDViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{1, 1, 1, 1});
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 0, 1024, 768});
        button->addTarget(ns::Selector(this, "tapped", [this] { ++taps; }), ui::ControlEventTouchUpInside);
        // Added before any HUD, so the HUDs lie above it.
        window->addSubview(button);
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    // The HUD covers the whole window and stays in it after a show; a test that wants it gone
    // removes it.
    std::shared_ptr<OGQHUDView> hud(const std::string& text)
    {
        auto view = OGQHUDView::createWithFrame(window->bounds());
        view->setAccentColor(kAccent);
        view->setAlertText(text);
        window->addSubview(view);
        return view;
    }
    cg::Image render()
    {
        // At scale 1 one pixel is one point, so the tests index pixels with layout coordinates.
        // The conversion fixes the byte order as R, G, B, A.
        return ca::Compositor::renderImage(*window->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    }
    void writePng(const cg::Image& image, const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(image, (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> button;
    // Held by pointer because the driver needs the window, which exists only from SetUp() on.
    std::unique_ptr<ui::testing::TouchDriver> touches;
    int taps = 0;
};

// The box measures 200 by 200, so it starts at (1024 - 200) / 2 = 412 and (768 - 200) / 2 = 284.
// In the 201 by 301 window the halves are 0.5 and 50.5, which give 1 and 51.
TEST_F(OGQHUDViewTest, TheBoxIsCentredWithTheCheckMarkAndTheTextAboveItsFoot)
{
    auto one = hud("Sync Location Selected");
    EXPECT_FALSE(one->isUserInteractionEnabled());
    EXPECT_EQ(one->hudView()->frame(), (ui::Rect{412, 284, 200, 200}));
    EXPECT_EQ(one->hudView()->alpha(), 0);
    ASSERT_EQ(one->hudView()->subviews().size(), 2u);
    EXPECT_EQ(one->hudView()->subviews()[0]->frame().origin, (ui::Point{0, 0}));
    EXPECT_EQ(one->hudView()->subviews()[1], one->alertLabel());
    const double h1 = std::ceil(one->alertLabel()->attributedText()->size().height);
    // The label's foot stays at 167 within the box whatever its height; only its top moves.
    EXPECT_EQ(one->alertLabel()->frame(), (ui::Rect{0, 167 - h1, 200, h1}));

    // Two lines: the label grows upwards from the same foot.
    auto two = hud("Sync Location\nSelected");
    const double h2 = two->alertLabel()->attributedText()->size().height;
    // Guards the next check: the text must really measure two lines, or the upward growth would go
    // untested.
    EXPECT_NEAR(h2, 2 * cg::lineHeight(OGQViewConstants::uiLightFontWithSize(17)), 1);
    EXPECT_EQ(two->alertLabel()->frame(), (ui::Rect{0, 167 - std::ceil(h2), 200, std::ceil(h2)}));
    two->removeFromSuperview();

    // An odd window rounds halves away from zero.
    EXPECT_EQ(OGQHUDView::createWithFrame({0, 0, 201, 301})->hudView()->frame().origin, (ui::Point{1, 51}));

    one->showWithCompletionBlock(nullptr);
    // Half a second is past the fade in and well before the fade out at 1.3 s.
    app.advance(0.5);
    const cg::Image shot = render();
    writePng(shot, "sharedui_hud_one_line.png");
    // The box's fill is the accent at 0.9 over the white window.
    const std::uint8_t* p = shot.row(284 + 190) + 4 * (412 + 100);
    // The white window adds 0.1 to each channel: red is 255 * (0.9 * 0.12 + 0.1) = 53.04, so 53.
    // The sampled pixel lies 190 down the box, below the label's foot at 167, so no text covers
    // it.
    EXPECT_NEAR(p[0], std::lround(255 * (0.9 * kAccent.red + 0.1)), 1);
    EXPECT_NEAR(p[1], std::lround(255 * (0.9 * kAccent.green + 0.1)), 1);
    EXPECT_NEAR(p[2], std::lround(255 * (0.9 * kAccent.blue + 0.1)), 1);
    EXPECT_EQ(shot.row(284)[4 * 412], 255) << "the rounded corner shows the window";
    // Runs the show to its end, so the next one starts with touches accepted again.
    app.advance(2);

    auto shown = hud("Sync Location\nSelected");
    shown->showWithCompletionBlock(nullptr);
    app.advance(0.5);
    writePng(render(), "sharedui_hud_two_lines.png");
    app.advance(2);
}

TEST_F(OGQHUDViewTest, TheShowFadesStaysAndFadesWhileTouchesAreRefused)
{
    auto view = hud("Done");
    const auto start = app.clock().now();
    // Moves to a time counted from the start of the show, not by a step: until(1.29) after
    // until(0.31) advances 0.98 s. The times must therefore rise.
    const auto until = [&](double seconds) {
        app.advance(seconds - std::chrono::duration<double>(app.clock().now() - start).count());
    };
    int completions = 0;
    // Touches must be accepted again before the block runs, so that it can start something
    // interactive.
    view->showWithCompletionBlock([&] {
        ++completions;
        EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    });
    auto application = ui::Application::sharedApplication();
    // Touches are refused from the call itself, before any time has passed.
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    auto fade = view->hudView()->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(std::static_pointer_cast<ca::BasicAnimation>(fade)->fromValue()), 0);
    EXPECT_EQ(fade->duration(), 0.3);

    until(0.31);
    EXPECT_EQ(view->hudView()->alpha(), 1);
    // Lands on the button outside the box, so only the application's refusal can stop it.
    touches->tap({100, 100});
    until(1.29);
    EXPECT_EQ(view->hudView()->alpha(), 1) << "still shown";
    EXPECT_EQ(taps, 0);
    until(1.31);
    // alpha() gives the value being faded to, so it reads 0 as soon as the fade out starts, while
    // the block waits for 1.6 s.
    EXPECT_EQ(view->hudView()->alpha(), 0) << "fading from 1.3 s";
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    until(1.59);
    EXPECT_EQ(completions, 0);
    until(1.61);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    touches->tap({100, 100});
    EXPECT_EQ(taps, 1) << "touches pass through the view once the show is over";

    // Without a block the application still takes touches again.
    view->showWithCompletionBlock(nullptr);
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    app.advance(1.7);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    // The block of the first show is not run again by the second.
    EXPECT_EQ(completions, 1);
}

} // namespace
