#pragma once

#include "platform/foundation/objects/SharedSlot.h"

#include <memory>
#include <mutex>

namespace ui {
class AlertView;
class AlertViewDelegate;
class ViewController;
} // namespace ui

// What a presenter of the disconnect alert answers: the retry, index 0. It retries its work, then calls
// setShowing(false) on the shared alert. The alert controller hands no alert view; the older alert view, shown on
// systems before alert controllers, hands itself.
class VoruzaCommonDisconnectAlertDelegate {
public:
    virtual ~VoruzaCommonDisconnectAlertDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(ui::AlertView* alertView, long buttonIndex) = 0;
};

// The one alert saying the cloud cannot be reached, with a retry: shown at most once at a time however often, and
// from whichever threads, the disconnection is reported. It is built and shown on the main queue.
class VoruzaCommonDisconnectAlert {
public:
    static std::shared_ptr<VoruzaCommonDisconnectAlert> sharedDisconnectAlert();

    // Shows the alert from the presenter unless it is already up. A presenter that is a
    // VoruzaCommonDisconnectAlertDelegate hears of the retry.
    void show(const std::shared_ptr<ui::ViewController>& presenter);
    [[nodiscard]] bool isShowing() const;
    // The presenter clears it once it has handled the retry.
    void setShowing(bool showing);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaCommonDisconnectAlert>& sharedSlot();

    mutable std::mutex alertShowingMutex_; // guards showing_
    bool showing_ = false;
    // Main thread only: the older alert view's delegate while it shows.
    std::shared_ptr<ui::AlertViewDelegate> alertViewRelay_;
};
