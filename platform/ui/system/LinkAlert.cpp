/*
 * Finds the view controller a message can be shown over, and falls back to an alert when an
 * address cannot be opened. openURLOrOfferToCopy tries the application first and reaches
 * presentLinkNotOpened only on failure. That one uses topmostPresenter unless its caller named a
 * controller, and gives null when neither yields one.
 */
#include "platform/ui/system/LinkAlert.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/Pasteboard.h"

namespace ui {

std::shared_ptr<ViewController> topmostPresenter()
{
    auto application = Application::sharedApplication();
    std::shared_ptr<ViewController> top;
    if (auto key = application->keyWindow())
        top = key->rootViewController();
    if (!top)
        for (const auto& window : application->windows())
            if ((top = window->rootViewController()))
                break;
    // Climbs to the last controller presented, stopping below one that is being dismissed, since
    // an alert put over that one would go away with it.
    while (top && top->presentedViewController() && !top->presentedViewController()->isBeingDismissed())
        top = top->presentedViewController();
    return top;
}

std::shared_ptr<AlertController> presentLinkNotOpened(const std::string& address,
                                                      const std::shared_ptr<ViewController>& over,
                                                      std::function<void(bool copied)> onClose)
{
    const bool mail = address.rfind("mailto:", 0) == 0;
    ns::logWarning(mail ? "no mail program could be started for a mail address"
                        : "no browser could be started for a link");
    auto presenter = over ? over : topmostPresenter();
    if (!presenter)
        return nullptr;
    // A mail address is offered as the address alone, as a person pastes it into a mail program.
    std::string shown = address;
    if (mail) {
        shown = address.substr(7);
        shown = shown.substr(0, shown.find('?'));
        shown = ns::percentDecode(shown).value_or(shown);
    }
    auto alert = AlertController::create(
        mail ? "No Mail Program Could Be Started" : "No Browser Could Be Started",
        (mail ? "Write to this address from your mail program:\n" : "Open this link in your browser:\n") + shown,
        AlertControllerStyle::Alert);
    // Both buttons share the one callback, which may be empty and is therefore tested before each
    // call.
    auto closed = std::make_shared<std::function<void(bool)>>(std::move(onClose));
    alert->addAction(AlertAction::create("Copy Link", AlertActionStyle::Default, [shown, closed](AlertAction&) {
        Pasteboard::generalPasteboard().setString(shown);
        if (*closed)
            (*closed)(true);
    }));
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Cancel, [closed](AlertAction&) {
        if (*closed)
            (*closed)(false);
    }));
    presenter->presentViewController(alert, true);
    return alert;
}

bool openURLOrOfferToCopy(const std::string& address)
{
    if (Application::sharedApplication()->openURL(address))
        return true;
    (void)presentLinkNotOpened(address);
    // False even if the person goes on to copy the address: the alert is answered later.
    return false;
}

} // namespace ui
