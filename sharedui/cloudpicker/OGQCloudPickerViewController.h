#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/containers/NavigationController.h"

#include <memory>
#include <optional>
#include <string>

class OGQCloudPickerTableViewController;
class OGQCloudPickerViewController;
class VoruzaCloud;

// Told after the picker has gone; a delegate that is gone by then hears nothing.
class OGQCloudPickerDelegate {
public:
    virtual ~OGQCloudPickerDelegate() = default;
    // Both optional.
    virtual void didSelectCloud(OGQCloudPickerViewController& /*picker*/, const std::shared_ptr<VoruzaCloud>& /*cloud*/)
    {
    }
    virtual void didCancelCloudPicker(OGQCloudPickerViewController& /*picker*/) {}
};

// The choice of the sync location among the user's clouds: a navigation controller over the cloud list, with
// "Sync Location" and Cancel in its bar and the caller's accent colour. It changes no default itself.
class OGQCloudPickerViewController : public ui::NavigationController {
public:
    // initWithDelegate:indicateDefaultCloud:. A form sheet that cross-dissolves on a pad.
    static std::shared_ptr<OGQCloudPickerViewController>
    createWithDelegate(const std::shared_ptr<OGQCloudPickerDelegate>& delegate, bool indicateDefaultCloud);
    const char* className() const override { return "OGQCloudPickerViewController"; }
    static std::string defaultTitle();

    std::shared_ptr<OGQCloudPickerDelegate> delegate() const { return delegate_.lock(); }
    bool indicatesDefaultCloud() const { return indicateDefaultCloud_; }
    const ui::Color& accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color);
    // Nil shows the default title.
    const std::optional<std::string>& cloudPickerTitle() const { return cloudPickerTitle_; }
    void setCloudPickerTitle(std::optional<std::string> title);
    const std::shared_ptr<OGQCloudPickerTableViewController>& tableViewController() const { return list_; }

    void viewDidLoad() override;
    void customizeAppearance();
    void handleCancel();

protected:
    friend class ui::ViewController;
    OGQCloudPickerViewController() = default;

private:
    std::weak_ptr<OGQCloudPickerDelegate> delegate_;
    bool indicateDefaultCloud_ = false;
    ui::Color accentColor_{0, 0, 0, 1};
    std::optional<std::string> cloudPickerTitle_;
    std::shared_ptr<OGQCloudPickerTableViewController> list_;
};
