#include "model/storage/dcx/sync/VoruzaDCXControllerSupport.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Application.h"

namespace voruzadcx {

namespace {

std::int64_t statusFromNotification(const ns::Notification& notification)
{
    if (notification.userInfo) {
        const ns::Value& status = notification.userInfo->objectForKey(VoruzaNetworkReachabilityStatusKey);
        if (status.isNumber())
            return status.integerValue();
    }
    // A notice without its status: the monitor's own answer is the next best.
    return VoruzaNetworkReachability::sharedNetworkReachability()->networkStatus();
}

} // namespace

void observeControllerNotices(const void* observer, ControllerNotices notices)
{
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(observer, VoruzaNetworkReachabilityOnlineNotification, nullptr,
                       [status = notices.networkStatus](const ns::Notification& notification) {
                           status(statusFromNotification(notification));
                       });
    center.addObserver(observer, VoruzaNetworkReachabilityOfflineNotification, nullptr,
                       [status = notices.networkStatus](const ns::Notification&) { status(VoruzaNetworkStatusNone); });
    center.addObserver(observer, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                       [entered = notices.enteredBackground](const ns::Notification&) { entered(); });
    center.addObserver(observer, ui::ApplicationWillEnterForegroundNotification, nullptr,
                       [foreground = notices.willEnterForeground](const ns::Notification&) { foreground(); });
}

unsigned long beginBackgroundTask(std::function<void()> expired)
{
    return ui::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler(std::move(expired));
}

void endBackgroundTaskOnMainThread(unsigned long task)
{
    if (task == ui::BackgroundTaskInvalid)
        return;
    auto end = [task] {
        if (auto application = ui::Application::sharedApplicationIfMade())
            application->endBackgroundTask(task);
    };
    if (ns::RunLoop::isMainThread())
        end();
    else
        ns::dispatch::async(ns::dispatch::mainQueue(), end);
}

} // namespace voruzadcx
