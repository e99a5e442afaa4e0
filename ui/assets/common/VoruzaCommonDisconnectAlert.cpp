#include "ui/assets/common/VoruzaCommonDisconnectAlert.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

namespace {

std::string disconnectText(const std::shared_ptr<ns::Bundle>& bundle, const std::string& key)
{
    return bundle ? bundle->localizedString(key) : key;
}

// The system version that brought alert controllers; older systems have only the alert view.
constexpr const char* kAlertControllersSince = "8.0";

// The older alert view's delegate, passing its button to the presenter that showed it.
class AlertViewRelay : public ui::AlertViewDelegate {
public:
    explicit AlertViewRelay(std::weak_ptr<ui::ViewController> presenter) : presenter_(std::move(presenter)) {}
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override
    {
        auto presenter = presenter_.lock();
        if (auto* delegate = dynamic_cast<VoruzaCommonDisconnectAlertDelegate*>(presenter.get()))
            delegate->alertViewClickedButtonAtIndex(&alert, index);
    }

private:
    std::weak_ptr<ui::ViewController> presenter_;
};

} // namespace

std::shared_ptr<VoruzaCommonDisconnectAlert> VoruzaCommonDisconnectAlert::sharedDisconnectAlert()
{
    return sharedSlot().get([] { return std::make_shared<VoruzaCommonDisconnectAlert>(); });
}

ns::SharedSlot<VoruzaCommonDisconnectAlert>& VoruzaCommonDisconnectAlert::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaCommonDisconnectAlert>; // outlives main(), as every shared slot
    return *slot;
}

bool VoruzaCommonDisconnectAlert::isShowing() const
{
    std::lock_guard lock(alertShowingMutex_);
    return showing_;
}

void VoruzaCommonDisconnectAlert::setShowing(bool showing)
{
    std::lock_guard lock(alertShowingMutex_);
    showing_ = showing;
}

void VoruzaCommonDisconnectAlert::show(const std::shared_ptr<ui::ViewController>& presenter)
{
    {
        std::lock_guard lock(alertShowingMutex_);
        if (showing_)
            return;
        showing_ = true;
    }
    std::weak_ptr<ui::ViewController> weak = presenter;
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto shown = weak.lock();
        if (!shown) {
            // No one is left to retry and clear it: the next report shows the alert again.
            sharedDisconnectAlert()->setShowing(false);
            return;
        }
        const auto bundle = VoruzaUXCommon::frameworkBundle();
        if (!ns::Device::isOperatingSystemAtLeastVersion(kAlertControllersSince)) {
            // Before alert controllers: the older alert view, titled, the retry its cancel button. It holds its
            // delegate weakly, so the relay to the presenter stays with the shared alert.
            auto relay = std::make_shared<AlertViewRelay>(weak);
            sharedDisconnectAlert()->alertViewRelay_ = relay;
            ui::AlertView::create(disconnectText(bundle, "IDS_CAPTION_DISCONNECT_TITLE"),
                                  disconnectText(bundle, "IDS_CAPTION_DISCONNECT_MESSAGE"), relay,
                                  disconnectText(bundle, "IDS_CAPTION_RETRY_CAPS"), {})
                ->show();
            return;
        }
        // The alert controller shows no title.
        auto alert = ui::AlertController::create("", disconnectText(bundle, "IDS_CAPTION_DISCONNECT_MESSAGE"),
                                                 ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create(
            disconnectText(bundle, "IDS_CAPTION_RETRY_CAPS"), ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
                auto self = weak.lock();
                if (auto* delegate = dynamic_cast<VoruzaCommonDisconnectAlertDelegate*>(self.get()))
                    delegate->alertViewClickedButtonAtIndex(nullptr, 0);
            }));
        shown->presentViewController(alert, true, nullptr);
    });
}
