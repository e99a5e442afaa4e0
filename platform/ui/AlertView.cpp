#include "platform/ui/AlertView.h"

#include <algorithm>

namespace ui {

namespace {

std::vector<std::shared_ptr<AlertView>>& shownAlerts()
{
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles)
{
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->delegate_ = std::move(delegate);
    if (!cancelButtonTitle.empty()) {
        alert->cancelButtonIndex_ = 0;
        alert->buttonTitles_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) {
        alert->buttonTitles_.push_back(std::move(t));
    }
    return alert;
}

std::string AlertView::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons()) {
        return {};
    }
    return buttonTitles_[static_cast<size_t>(index)];
}

long AlertView::addButtonWithTitle(std::string title)
{
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

void AlertView::show()
{
    if (visible_) {
        return;
    }
    visible_ = true;
    shownAlerts().push_back(shared_from_this());
}

void AlertView::dismissWithClickedButtonIndex(long index, bool)
{
    if (!visible_) {
        return;
    }
    auto self = shared_from_this();
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
    visible_ = false;
    if (auto d = delegate()) {
        d->alertViewClickedButtonAtIndex(*this, index);
        d->alertViewWillDismissWithButtonIndex(*this, index);
        d->alertViewDidDismissWithButtonIndex(*this, index);
    }
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    return shownAlerts();
}

} // namespace ui
