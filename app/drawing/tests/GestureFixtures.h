/*
 * Shows a drawing screen in a window under a manual clock, and gives gesture tests the means to
 * touch it and observe the result. SetUp() installs the recording host and the button stylus,
 * marks the page as loaded and lets the loading veil go, so a test body can send touches at once.
 * Results are read from the host's counters, from the page's state, or from the canvas after
 * render(). TearDown() releases everything before the base fixture cleans up.
 */
#pragma once

#include "app/drawing/CanvasGestureHandlers.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/GestureController.h"
#include "app/drawing/MultiFingerPressGestureRecognizer.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/tests/ScreenFixtures.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "device/STYUIStylusTapGestureRecognizer.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"
#include "engine/artwork/Serialization.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gesture_testing {

using namespace screen_testing;
using State = ui::GestureRecognizerState;

// The root view controller's signs, as asked.
class RecordingHost : public DrawingScreenHost {
public:
    std::shared_ptr<PellocContainerView> pellocContainerView() const override { return nullptr; }
    void showProgressIndicator() override {}
    void hideProgressIndicator() override {}
    void showPanHUDCenteredAt(cg::Point) override { ++panSigns; }
    void showUndoHUD() override { ++undoSigns; }
    void showRedoHUD() override { ++redoSigns; }
    // Keeps the first argument of every call in order, so a test can check that the slider was
    // shown and then hidden. The second is ignored.
    void showHistorySlider(bool show, bool) override { slider.push_back(show); }
    // Each loupe call appends its own letter to one string, so a single comparison checks both the
    // kind and the order of the calls.
    void beginMoveEyedropperToPosition(cg::Point) override { loupe.push_back('b'); }
    void continueMoveEyedropperToPosition(cg::Point) override { loupe.push_back('c'); }
    void endMoveEyedropperToPosition(cg::Point p) override
    {
        loupe.push_back('e');
        loupeEnd = p;
    }
    void cancelMoveEyedropper() override { loupe.push_back('x'); }
    std::string loupe;
    cg::Point loupeEnd;
    int panSigns = 0, undoSigns = 0, redoSigns = 0;
    std::vector<bool> slider;
};

// A stylus whose button the test holds.
class ButtonStylus : public STYStylus {
public:
    bool isButton1Pressed() const override { return held; }
    // Tests change this in mid-test; isButton1Pressed() reads it afresh at each call.
    bool held = false;
};

class GestureTest : public ScreenTest {
public:
    // Runs once per test suite, not once per test, so the stroker settings made here are shared by
    // all tests of the suite.
    static void SetUpTestSuite()
    {
        ScreenTest::SetUpTestSuite();
        // The tips the media configuration sets at start-up.
        renderer::PenStroker::configure(1, renderer::PenParameters::default_pen());
        renderer::PenStroker::configure(1, renderer::EraserParameters::default_eraser());
        renderer::PencilStroker::configure(1, renderer::PencilParameters::default_pencil());
    }
    void SetUp() override
    {
        ScreenTest::SetUp();
        stylus->stylus = pen;
        // The host is in place before the window appears, so host calls made from then on reach
        // the recorder.
        DrawingScreenHost::setCurrent(host);
        window = ui::Window::create({0, 0, 1024, 768});
        window->addSubview(container);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::testing::TouchDriver>(window);
        controller = container->gestureController();
        // A fatal failure in SetUp() keeps the test body from running, so tests can use the
        // controller without a check of their own.
        ASSERT_TRUE(controller);
        // The loading veil fades once the page is in.
        contents->setStatus(PageContents::Status::Loaded);
        container->canvasView()->setContentsAreReady(true);
        // The fade runs on the manual clock and needs this push; the assertion below makes sure
        // that no test starts with the veil still up.
        driver->advance(0.5);
        ASSERT_TRUE(container->activityView()->isHidden());
    }
    void TearDown() override
    {
        // An alert left open, by a test that stopped early for instance, would otherwise still be
        // among the visible ones when the next test looks.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(1, false);
        // The driver was made for the window, so it goes first.
        driver.reset();
        controller.reset();
        window.reset();
        DrawingScreenHost::setCurrent({});
        ScreenTest::TearDown();
    }

    // A pen drag: force rising from 0.2 to 0.8 of its maximum over `moves` moves.
    void penDrag(ui::Point from, ui::Point to, int moves = 40, double seconds = 0.3, bool lift = true)
    {
        // Forces are given as a share of the maximum, 4. The pen lands with 0.8 and ends with 3.2;
        // halfway, at move 20 of 40, f is 0.5 and the force (0.2 + 0.3) * 4 = 2.
        ui::testing::TouchDetails d{from, ui::TouchType::Stylus, 0.2 * 4, 4};
        pen_ = driver->downWith(d);
        for (int i = 1; i <= moves; ++i) {
            const double f = double(i) / moves;
            driver->advance(seconds / moves);
            driver->move(pen_, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, (0.2 + 0.6 * f) * 4);
        }
        // Without the lift the pen stays down, and `pen_` still names its touch for the test to
        // move or raise later.
        if (lift)
            driver->up(pen_);
        turn();
    }
    // Counts the children of layer 1, where the pen's strokes are expected.
    std::size_t strokes() { return layer(1).numChildren(); }

    // Two fingers held past the swipes' time, then moved 100 points down together.
    void heldTwoFingerPan()
    {
        auto f = driver->downAll({{400, 300}, {400, 360}});
        driver->advance(0.6);
        for (int i = 1; i <= 5; ++i) {
            driver->advance(0.02);
            driver->move({{f[0], {400, 300.0 + 20 * i}}, {f[1], {400, 360.0 + 20 * i}}});
        }
        driver->up(f);
        turn();
    }

    // Runs the main loop on the manual clock until the engine view reports a fresh mark as rendered.
    void render()
    {
        // The mark is made before the notification, so reaching it shows that a rendering pass
        // took place after this call. A later mark serves as well, hence the >=.
        IOSLayeredGraphicView& view = *artworkView->view();
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
    }
    // The canvas's pixels, top row first, also written for inspection.
    std::vector<std::uint8_t> canvasPixels(const std::string& name)
    {
        const cg::Image image = container->canvasView()->artworkImage();
        // The image's last row becomes the first: with a height of 768, row 0 is copied from row
        // 767. Exactly width * 4 bytes are taken per row, so the result has no padding and callers
        // can index it as (y * width + x) * 4.
        std::vector<std::uint8_t> rows(std::size_t(image.width()) * image.height() * 4);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(rows.data() + std::size_t(y) * image.width() * 4, image.row(image.height() - 1 - y),
                        std::size_t(image.width()) * 4);
        renderer::test::writeForInspection(name, rows.data(), image.width(), image.height());
        return rows;
    }
    static int run(const std::string& command) { return std::system(command.c_str()); }
    // Projects p onto the line and clamps the position to the segment, so beyond an end the
    // distance is that to the end point. For a = (0, 0), b = (10, 0) and p = (13, 4), t is cut
    // from 1.3 to 1 and the result is hypot(3, 4) = 5. The points a and b must differ, as the
    // squared length is a divisor.
    static double distanceToSegment(ui::Point p, ui::Point a, ui::Point b)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    }

    // Declared first, so the manual clock is in force before the other members here are built and
    // until they are gone.
    ns::testing::ManualClockScope clock;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
    std::shared_ptr<ButtonStylus> pen = std::make_shared<ButtonStylus>();
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> driver;
    std::shared_ptr<GestureController> controller;
    int pen_ = 0;
};

} // namespace gesture_testing
