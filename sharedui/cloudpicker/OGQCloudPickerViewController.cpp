/*
 * Builds the cloud picker as a navigation controller around one list controller, and styles its
 * bar. The factory makes the list, gives it the title and a Cancel button, and pushes it as the
 * root. Later changes of title or accent colour are stored first and then applied by
 * customizeAppearance, which also runs once the view has loaded. Cancel dismisses the picker and
 * tells the delegate only after the dismissal completes.
 */
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "sharedui/cloudpicker/OGQCloudPickerTableViewController.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

std::shared_ptr<OGQCloudPickerViewController>
OGQCloudPickerViewController::createWithDelegate(const std::shared_ptr<OGQCloudPickerDelegate>& delegate,
                                                 bool indicateDefaultCloud)
{
    auto picker = make<OGQCloudPickerViewController>();
    picker->delegate_ = delegate;
    picker->indicateDefaultCloud_ = indicateDefaultCloud;
    if (OGQUIDeviceCurrentDeviceIsPad()) {
        picker->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        picker->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    }
    // The list must exist before the picker is handed out: customizeAppearance dereferences list_
    // without a test.
    picker->list_ =
        OGQCloudPickerTableViewController::initWithStyle(ui::TableViewStyle::Plain, delegate, indicateDefaultCloud);
    // The navigation bar shows the item of the controller on top of the stack, so title and button
    // go on the list's item, not the picker's.
    auto item = picker->list_->navigationItem();
    item->setTitle(defaultTitle());
    // The picker owns the list, and through it the item and its button. A strong pointer in the
    // button's action would close a cycle and keep the picker alive.
    std::weak_ptr<OGQCloudPickerViewController> weak = picker;
    item->setLeftBarButtonItem(ui::BarButtonItem::createWithBarButtonSystemItem(
        ui::BarButtonSystemItem::Cancel, ns::Selector(picker.get(), "handleCancel:", [weak] {
            if (auto shown = weak.lock())
                shown->handleCancel();
        })));
    picker->pushViewController(picker->list_, false);
    return picker;
}

std::string OGQCloudPickerViewController::defaultTitle()
{
    return OGQLocalizeZString("$$$/OGQLibrary/CloudPicker/NavigationTitle=Sync Location");
}

void OGQCloudPickerViewController::setAccentColor(const ui::Color& color)
{
    accentColor_ = color;
    customizeAppearance();
}

void OGQCloudPickerViewController::setCloudPickerTitle(std::optional<std::string> title)
{
    cloudPickerTitle_ = std::move(title);
    customizeAppearance();
}

void OGQCloudPickerViewController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // An opaque bar: the list starts below it rather than under it.
    navigationBar()->setTranslucent(false);
    customizeAppearance();
}

void OGQCloudPickerViewController::customizeAppearance()
{
    // Before loading, the colour is only kept in accentColor_; viewDidLoad calls this method
    // again, and the tint reaches the view then.
    if (isViewLoaded())
        view()->setTintColor(accentColor_);
    // Only a missing title falls back to the default; an empty string that was set is shown as it
    // is.
    list_->navigationItem()->setTitle(cloudPickerTitle_.value_or(defaultTitle()));
    // These settings belong to the container class, not to this instance, so pickers share them
    // and the last one styled decides the colour.
    const auto bars = ui::NavigationBar::appearanceWhenContainedIn<OGQCloudPickerViewController>();
    bars.setTitleTextAttributes(cg::TextAttributes{.font = OGQViewConstants::uiNormalFontWithSize(17),
                                                   .foregroundColor = OGQUIColorWithHex(0x3A3A3A, 1)});
    bars.setTintColor(accentColor_);
    ui::BarButtonItem::appearanceWhenContainedIn<OGQCloudPickerViewController>().setTitleTextAttributes(
        cg::TextAttributes{.font = OGQViewConstants::uiLightFontWithSize(17)}, ui::ControlStateNormal);
}

void OGQCloudPickerViewController::handleCancel()
{
    // The completion holds the picker strongly, because the delegate receives a reference to it
    // after it has left the screen. The delegate is held weakly and may vanish in the meantime.
    auto self = std::static_pointer_cast<OGQCloudPickerViewController>(shared_from_this());
    std::weak_ptr<OGQCloudPickerDelegate> delegate = delegate_;
    dismissViewControllerAnimated(true, [self, delegate] {
        if (auto d = delegate.lock())
            d->didCancelCloudPicker(*self);
    });
}
