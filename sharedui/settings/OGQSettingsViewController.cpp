/*
 * Builds the settings panel at the right size for the host and moves it between its open and
 * closed states. The factory computes the frame and makes the panel at once, loadView later puts
 * that panel under a transparent root view, and both show methods go through move. The reload and
 * registration calls are handed straight to the panel, which exists from the factory on, so they
 * work before the view is loaded.
 */
#include "sharedui/settings/OGQSettingsViewController.h"

#include "platform/ui/kernel/View.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

std::shared_ptr<OGQSettingsViewController>
OGQSettingsViewController::initWithSettingsDelegate(const std::shared_ptr<OGQSettingsDelegate>& delegate,
                                                    const std::shared_ptr<OGQSettingsData>& settingsData)
{
    auto controller = make<OGQSettingsViewController>();
    const ui::Rect app = OGQViewConstants::appFrame();
    // Without settings data the offset is 0 and the root covers the whole application frame. With
    // an offset of 62 and a frame 1024 wide, the root starts at x 62 and is 962 wide.
    const double x = settingsData ? settingsData->xOffset() : 0;
    controller->rootViewFrame_ = {x, 0, app.width() - x, app.height()};
    // The panel's origin is zero because it sits inside the root view, which already carries the x
    // offset; adding it here too would shift the panel twice.
    controller->settingsPanel_ = OGQSettingsPanel::initWithFrame(
        {0, 0, controller->rootViewFrame_.width(), controller->rootViewFrame_.height()}, delegate, settingsData);
    controller->settingsPanel_->setClipsToBounds(OGQUIDeviceCurrentDeviceIsPad());
    return controller;
}

void OGQSettingsViewController::loadView()
{
    auto root = ui::View::create(rootViewFrame_);
    root->setBackgroundColor(ui::Color{0, 0, 0, 0});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(settingsPanel_);
    setView(root);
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
    // The closure holds the panel weakly, so a pending move does not keep it alive, and does
    // nothing once the panel is gone.
    std::weak_ptr<OGQSettingsPanel> weak = settingsPanel_;
    auto apply = [weak, open] {
        auto panel = weak.lock();
        if (!panel)
            return;
        if (open)
            panel->showOpenMode();
        else
            panel->showCloseMode();
    };
    if (!animated) {
        // The host takes touches again and removes a closed panel at once.
        apply();
        if (completion)
            completion();
        return;
    }
    // The finished flag is ignored, so the completion runs whatever the animation reports. The
    // null check matters because calling an empty std::function throws.
    ui::View::animateWithDuration(kAnimationDuration, apply, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}

void OGQSettingsViewController::registerCustomCellClass(ui::CollectionView::CellMaker maker,
                                                        const std::string& identifier)
{
    settingsPanel_->registerCustomCellClass(std::move(maker), identifier);
}

void OGQSettingsViewController::reloadAccountData()
{
    settingsPanel_->reloadAccountData();
}

void OGQSettingsViewController::reloadMainMenuListing()
{
    settingsPanel_->reloadMainMenuListing();
}
