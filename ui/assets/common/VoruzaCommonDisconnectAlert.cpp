#include "ui/assets/common/VoruzaCommonDisconnectAlert.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

namespace {

std::string disconnectText(const std::shared_ptr<ns::Bundle>& bundle, const std::string& key)
{
    return bundle ? bundle->localizedString(key) : key;
}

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
        // The alert controller shows no title; the older alert view, which would, is not needed here.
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
