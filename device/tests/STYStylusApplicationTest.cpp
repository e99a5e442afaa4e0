/*
 * Checks that the application class wraps the delivery of each touch event with a call to the pen
 * kit before and after it. The view, the gesture recogniser and the pen's plug-in write into one
 * shared log, so a single comparison shows their relative order. The same tap is made twice, first
 * without a kit and then with a connected pen.
 */
#include "device/STYStylusApplication.h"

#include "ScriptedPen.h"

#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Recorder : ui::View {
    std::vector<std::string>* log = nullptr;
    static std::shared_ptr<Recorder> create() { return make<Recorder>(); }
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { log->push_back("view began"); }
    void touchesEnded(const ui::TouchSet&, ui::Event*) override { log->push_back("view ended"); }
};
struct RecordingRecognizer : ui::GestureRecognizer {
    std::vector<std::string>* log = nullptr;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { log->push_back("recogniser began"); }
    void touchesEnded(const ui::TouchSet&, ui::Event*) override { log->push_back("recogniser ended"); }
};
} // namespace

TEST(STYStylusApplicationTest, TheKitSeesEveryTouchEventBeforeAndAfterTheInterface)
{
    ui::testing::ApplicationScope scope;
    // An instance left by an earlier test would make the check for a missing kit fail.
    ns::testing::SharedInstance<VoruzaDevice>::drop();
    auto application = STYStylusApplication::create();
    // Installed before the window and the touch driver exist, so that their events pass through
    // this application.
    ASSERT_TRUE(ui::Application::installSharedApplication(application));
    std::vector<std::string> log;

    auto window = ui::Window::create({0, 0, 100, 100});
    window->makeKeyAndVisible();
    auto view = Recorder::create();
    view->log = &log;
    view->setFrame({0, 0, 100, 100});
    auto recognizer = std::make_shared<RecordingRecognizer>();
    recognizer->log = &log;
    view->addGestureRecognizer(recognizer);
    window->addSubview(view);

    ui::testing::TouchDriver touches(window);
    // Before the kit exists the hooks do nothing and make nothing.
    touches.up(touches.down({5, 5}));
    EXPECT_FALSE(VoruzaDevice::sharedInstanceIfMade());

    // The connected pen's plug-in sees every touch event.
    ScriptedPen pen;
    pen.connect();
    pen.plugin->log = &log;
    // The first tap has already logged its recogniser and view entries.
    log.clear();
    touches.up(touches.down({5, 5}));
    // Down and up are two events, and each gives the same four steps: kit, recogniser, view, kit.
    EXPECT_EQ(log, (std::vector<std::string>{"kit pre", "recogniser began", "view began", "kit post", "kit pre",
                                             "recogniser ended", "view ended", "kit post"}));
    // The plug-in points at the local log, so the kit goes while that log still exists.
    ns::testing::SharedInstance<VoruzaDevice>::drop();
}
