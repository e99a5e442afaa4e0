#pragma once

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/drawing/commands/AppModeCommands.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/tests/ScreenFixtures.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"
#include "app/tools/HistorySliderView.h"
#include "app/tools/PellocToolsView.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/testing/ViewTree.h"

#include <optional>
#include <string>

namespace toolbar_testing {

// The root view controller's part for the drawing screen, forwarding the canvas gestures' calls to the bar.
class Host : public DrawingScreenHost {
public:
    std::shared_ptr<PellocContainerView> pellocContainerView() const override { return container; }
    void showProgressIndicator() override {}
    void hideProgressIndicator() override {}
    void beginMoveEyedropperToPosition(cg::Point p) override
    {
        if (auto loupe = bar ? bar->eyedropperView() : nullptr)
            loupe->beginMoveEyedropperToPosition(p);
    }
    void continueMoveEyedropperToPosition(cg::Point p) override
    {
        if (auto loupe = bar ? bar->eyedropperView() : nullptr)
            loupe->continueMoveEyedropperToPosition(p);
    }
    void endMoveEyedropperToPosition(cg::Point p) override
    {
        if (auto loupe = bar ? bar->eyedropperView() : nullptr)
            loupe->endMoveEyedropperToPosition(p);
    }
    void cancelMoveEyedropper() override
    {
        if (auto loupe = bar ? bar->eyedropperView() : nullptr)
            loupe->cancelMoveEyedropper();
    }
    std::shared_ptr<PellocContainerView> container;
    std::shared_ptr<PellocToolsView> bar;
};

// A stylus manager whose active stylus and active-stylus support the test sets.
class ToolStylusManager : public screen_testing::TestStylusManager {
public:
    bool areActiveStyliSupported() const override { return supported; }
    bool supported = false;
};

// The drawing screen at 1024 x 768 in a window: the page container and, over it, the tool bar as the root
// view controller adds it, with a recording root view host and organizer; on the manual clock.
class ToolBarTest : public screen_testing::ScreenTest {
public:
    static void SetUpTestSuite()
    {
        ScreenTest::SetUpTestSuite();
        // The bundled faces, so that text measures the same everywhere.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    }
    void SetUp() override
    {
        ScreenTest::SetUp();
        host->container = container;
        DrawingScreenHost::setCurrent(host);
        root->organizer = organizer;
        RootViewHost::setCurrent(root);
        window = ui::Window::create({0, 0, 1024, 768});
        window->addSubview(container);
        root->view = window;
        window->makeKeyAndVisible();
        container->canvasView()->setContentsAreReady(true);
        // The canvas's recognisers read the active stylus of whichever manager is installed.
        auto finger = std::make_shared<STYStylus>();
        stylus->stylus = finger;
        styli->stylus = finger;
        STYStylusManager::setInstance(styli);
        makeBar();
        fingers.emplace(window);
        runFor(0.3);
    }
    void TearDown() override
    {
        fingers.reset();
        if (bar)
            bar->removeFromSuperview();
        container->removeFromSuperview();
        bar.reset();
        host->bar.reset();
        window.reset();
        root->view.reset();
        ns::testing::SharedInstance<ui::Application>::drop();
        host->container.reset();
        RootViewHost::setCurrent({});
        DrawingScreenHost::setCurrent({});
        ScreenTest::TearDown();
    }
    void makeBar()
    {
        bar = PellocToolsView::initWithFrame({0, 0, 1024, 768}, nullptr);
        host->bar = bar;
        window->addSubview(bar);
    }
    // The bar as a page opens: shown and brought in.
    void open()
    {
        bar->setHidden(false);
        bar->enterPellocMode();
        runFor(0.35);
    }
    std::shared_ptr<AppState> state() const { return full->appData()->appState(); }
    std::shared_ptr<MarkingTool> tool(std::int32_t type) const
    {
        return state()->availableMarkingTools().at(std::uint32_t(type));
    }
    std::int32_t currentType() const { return state()->currentMarkingTool()->markingType(); }
    static ui::Point centreInWindow(const ui::View& view)
    {
        return view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    }
    void tap(const ui::View& view) { fingers->tap(centreInWindow(view)); }
    // Holds a finger on the view for that long, then lifts it.
    void hold(const ui::View& view, double seconds)
    {
        const int finger = fingers->down(centreInWindow(view));
        runFor(seconds);
        fingers->up(finger);
        runFor(0.01);
    }
    // The screen as the window shows it: the bar's window with the popovers and alerts over it.
    void writeScreen(const std::string& name) { image_testing::writePng(ui::testing::screenPicture(), name); }

    std::shared_ptr<ToolStylusManager> styli = std::make_shared<ToolStylusManager>();
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<RecordingRootViewHost> root = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingOrganizerViewDelegate> organizer = std::make_shared<RecordingOrganizerViewDelegate>(heard);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PellocToolsView> bar;
    std::optional<ui::testing::TouchDriver> fingers;
};

} // namespace toolbar_testing
