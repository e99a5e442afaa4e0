#include "sharedui/OGQSettingsViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

std::shared_ptr<OGQSettingsViewController>
OGQSettingsViewController::initWithSettingsDelegate(std::shared_ptr<OGQSettingsDelegate> delegate,
                                                    std::shared_ptr<OGQSettingsDataSource> settingsData)
{
    auto controller = make<OGQSettingsViewController>();
    controller->delegate_ = std::move(delegate);
    controller->data_ = std::move(settingsData);
    return controller;
}

namespace {

std::shared_ptr<ui::Button> row(const std::string& title, double top)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}, ui::ControlStateNormal);
    button->setBackgroundColor(ui::Color{1, 1, 1, 1});
    button->setFrame({20, top, 280, 44});
    return button;
}

} // namespace

void OGQSettingsViewController::viewDidLoad()
{
    std::weak_ptr<OGQSettingsViewController> weak =
        std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());
    signOutRow_ = row("Sign Out", 80);
    signOutRow_->addTarget(ns::Selector(this, "signOut",
                                        [weak] {
                                            if (auto self = weak.lock())
                                                self->signOut();
                                        }),
                           ui::ControlEventTouchUpInside);
    view()->addSubview(signOutRow_);
    accountRow_ = row("My Account", 136);
    accountRow_->addTarget(ns::Selector(this, "showAccount",
                                        [weak] {
                                            if (auto self = weak.lock())
                                                self->showAccount();
                                        }),
                           ui::ControlEventTouchUpInside);
    view()->addSubview(accountRow_);
}

void OGQSettingsViewController::showAccount()
{
    if (delegate_)
        delegate_->settingsDidAskForAccount(*this, *accountRow_);
}

void OGQSettingsViewController::signOut()
{
    if (delegate_)
        delegate_->settingsDidAskToSignOut();
}

void OGQSettingsViewController::showOpenModeAnimated(bool animated, std::function<void()> completion)
{
    move(true, animated, std::move(completion));
}

void OGQSettingsViewController::showCloseModeAnimated(bool animated, std::function<void()> completion)
{
    move(false, animated, std::move(completion));
}

void OGQSettingsViewController::move(bool open, bool animated, std::function<void()> completion)
{
    open_ = open;
    auto panel = view();
    auto place = [panel, open] { panel->setAlpha(open ? 1.0 : 0.0); };
    if (!animated) {
        place();
        if (completion)
            completion();
        return;
    }
    ui::View::animateWithDuration(kAnimationDuration, place, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}
