#include "sharedui/OGQSettingsViewController.h"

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
