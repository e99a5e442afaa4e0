/*
 * Declares a picker that reports either a chosen cloud or a cancellation to its delegate. The
 * picker passes itself along, so one delegate can tell several pickers apart.
 */
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <optional>

// Declared ahead because the delegate's methods take the picker by reference before its class is
// defined.
class OGQCloudPickerViewController;
class VoruzaCloud;

class OGQCloudPickerDelegate {
public:
    virtual ~OGQCloudPickerDelegate() = default;
    // Both optional.
    virtual void didSelectCloud(OGQCloudPickerViewController& /*picker*/, const std::shared_ptr<VoruzaCloud>& /*cloud*/)
    {
    }
    virtual void didCancelCloudPicker(OGQCloudPickerViewController& /*picker*/) {}
};

// The choice of the sync location among the user's clouds.
class OGQCloudPickerViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQCloudPickerViewController>
    createWithDelegate(const std::shared_ptr<OGQCloudPickerDelegate>& delegate, bool indicateDefaultCloud);
    const char* className() const override { return "OGQCloudPickerViewController"; }

    std::shared_ptr<OGQCloudPickerDelegate> delegate() const { return delegate_.lock(); }
    bool indicatesDefaultCloud() const { return indicateDefaultCloud_; }
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color) { accentColor_ = color; }

    // The user's answers.
    void selectCloud(const std::shared_ptr<VoruzaCloud>& cloud);
    void cancel();

protected:
    friend class ui::ViewController;
    OGQCloudPickerViewController() = default;

private:
    // Weak, so the picker does not keep its delegate alive; whoever creates the picker must hold
    // the delegate for as long as answers are wanted.
    std::weak_ptr<OGQCloudPickerDelegate> delegate_;
    bool indicateDefaultCloud_ = false;
    // Empty until a colour is set, which lets a reader tell no choice from a chosen colour.
    std::optional<ui::Color> accentColor_;
};
