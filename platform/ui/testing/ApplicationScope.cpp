/*
 * Puts the application, screen, orientation and image cache into a known state at both ends of a
 * test. The destructor first clears away alerts, sheets and the first responder, then repeats the
 * reset. The clock scope is a member, so the manual clock is in place throughout both bodies.
 * Lifecycle events go separately through send().
 */
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/testing/ApplicationScope.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/foundation/Device.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/TextField.h"

#include <chrono>

namespace ui::testing {

namespace {
ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

void dismissAll()
{
    for (auto& alert : AlertView::visibleAlerts()) {
        // The delegate is cleared first, so the dismissal does not call back into an object of the
        // test.
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    for (auto& sheet : ActionSheet::visibleActionSheets()) {
        sheet->setDelegate({});
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
}
void freshApplicationAndScreen()
{
    ns::testing::SharedInstance<ui::Application>::drop();
    stopScalingScreenToHost();
    // At scale 2 these 1024 by 768 points make 2048 by 1536 pixels.
    Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    Screen::mainScreen()->setScale(2);
    ns::Device::resetOrientation();
    // Pictures an earlier test decoded or kept must not answer this one's asks.
    ns::ImageDownloadCache::shared().purgeMemory();
}
} // namespace

ApplicationScope::ApplicationScope()
{
    freshApplicationAndScreen();
}

ApplicationScope::~ApplicationScope()
{
    dismissAll();
    // No field stays first for the next test.
    if (auto* field = dynamic_cast<TextField*>(Responder::firstResponder())) {
        // Text fields are matched first because they are responders too and would otherwise take
        // the general branch.
        field->endEditingNow();
    } else if (auto* responder = Responder::firstResponder()) {
        responder->resignFirstResponder();
    }
    freshApplicationAndScreen();
}

void ApplicationScope::advance(double s)
{
    ns::RunLoop::main().runFor(seconds(s));
}

void send(LifecycleEvent event)
{
    // Looked up on each call, since a scope drops the shared application and a kept pointer would
    // go stale.
    auto app = Application::sharedApplication();
    // One event makes one call here: EnterBackground does not send ResignActive first, so a test
    // sends the whole sequence itself.
    switch (event) {
    case LifecycleEvent::Launch:
        app->launch();
        break;
    case LifecycleEvent::ResignActive:
        app->resignActive();
        break;
    case LifecycleEvent::EnterBackground:
        app->enterBackground();
        break;
    case LifecycleEvent::EnterForeground:
        app->enterForeground();
        break;
    case LifecycleEvent::BecomeActive:
        app->becomeActive();
        break;
    case LifecycleEvent::MemoryWarning:
        app->receiveMemoryWarning();
        break;
    case LifecycleEvent::Terminate:
        app->terminate();
        break;
    }
    // Work the event left on the main loop runs before send() returns, so a test can check its
    // effects straight away.
    ns::RunLoop::main().runUntilIdle();
}

} // namespace ui::testing
