#include "device/STYStylusApplication.h"

#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(STYStylusApplicationTest, PenDevicesSeeEveryEventAroundTheInterface)
{
    ui::testing::ApplicationScope scope;
    auto application = STYStylusApplication::create();
    ASSERT_TRUE(ui::Application::installSharedApplication(application));
    std::vector<std::string> log;
    application->addObserverBefore(
        [&](ui::Event& e) { log.push_back("before " + std::to_string(e.allTouches().size())); });
    application->addObserverAfter([&](ui::Event&) { log.push_back("after"); });

    struct Recorder : ui::View {
        std::vector<std::string>* log = nullptr;
        static std::shared_ptr<Recorder> create() { return make<Recorder>(); }
        void touchesBegan(const ui::TouchSet&, ui::Event*) override { log->push_back("began"); }
        void touchesEnded(const ui::TouchSet&, ui::Event*) override { log->push_back("ended"); }
    };
    auto window = ui::Window::create({0, 0, 100, 100});
    window->makeKeyAndVisible();
    auto view = Recorder::create();
    view->log = &log;
    view->setFrame({0, 0, 100, 100});
    window->addSubview(view);

    // Touches from the host reach the application object the process installed.
    ui::testing::TouchDriver touches(window);
    touches.up(touches.down({5, 5}));
    EXPECT_EQ(log, (std::vector<std::string>{"before 1", "began", "after", "before 1", "ended", "after"}));
}
