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

void OGQSettingsViewController::viewDidLoad()
{
    signOutRow_ = ui::Button::buttonWithType(ui::ButtonType::System);
    signOutRow_->setTitle(std::string("Sign Out"), ui::ControlStateNormal);
    signOutRow_->setTitleColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}, ui::ControlStateNormal);
    signOutRow_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    signOutRow_->setFrame({20, 80, 280, 44});
    std::weak_ptr<OGQSettingsViewController> weak =
        std::static_pointer_cast<OGQSettingsViewController>(shared_from_this());
    signOutRow_->addTarget(ns::Selector(this, "signOut",
                                        [weak] {
                                            if (auto self = weak.lock())
                                                self->signOut();
                                        }),
                           ui::ControlEventTouchUpInside);
    view()->addSubview(signOutRow_);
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
