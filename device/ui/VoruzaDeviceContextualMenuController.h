#pragma once

#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <functional>
#include <memory>

class VoruzaDeviceContextualMenuController;
namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

// What the contextual menu tells its delegate; each message has a default for a delegate that does not answer.
class VoruzaDeviceContextualViewControllerDelegate {
public:
    virtual ~VoruzaDeviceContextualViewControllerDelegate() = default;
    virtual void contextualMenuControllerWillPresentContextualMenu(VoruzaDeviceContextualMenuController&, bool) {}
    virtual void contextualMenuControllerDidPresentContextualMenu(VoruzaDeviceContextualMenuController&, bool) {}
    // No keeps the menu on screen; the delegate then closes it itself.
    virtual bool contextualMenuControllerShouldDismissContextualMenu(VoruzaDeviceContextualMenuController&, bool)
    {
        return true;
    }
    virtual void contextualMenuControllerDidDismissContextualMenu(VoruzaDeviceContextualMenuController&, bool) {}
};

// Puts a content controller over the whole of a parent's view, above a dimming background that a tap or a drag
// asks to close; a pen that disconnects asks too.
class VoruzaDeviceContextualMenuController : public std::enable_shared_from_this<VoruzaDeviceContextualMenuController> {
public:
    using Completion = std::function<void(bool finished)>;

    static std::shared_ptr<VoruzaDeviceContextualMenuController>
    initWithContentViewController(std::shared_ptr<ui::ViewController> content);
    ~VoruzaDeviceContextualMenuController();
    VoruzaDeviceContextualMenuController(const VoruzaDeviceContextualMenuController&) = delete;
    VoruzaDeviceContextualMenuController& operator=(const VoruzaDeviceContextualMenuController&) = delete;

    void presentPopoverInViewController(std::shared_ptr<ui::ViewController> parent, bool animated,
                                        Completion completion);
    void dismissPopoverAnimated(bool animated);
    // Asks the delegate, then dismisses with animation.
    void dismissContextualMenuController();

    const std::shared_ptr<ui::ViewController>& contentViewController() const { return content_; }
    const std::shared_ptr<ui::View>& modalBackgroundView() const { return background_; }
    const std::shared_ptr<ui::ViewController>& parentViewController() const { return parent_; }
    bool isPopoverVisible() const { return visible_; }
    bool isPopoverInProgress() const { return inProgress_; }
    ui::Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const ui::Color& color);
    void setDelegate(std::weak_ptr<VoruzaDeviceContextualViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

private:
    VoruzaDeviceContextualMenuController() = default;
    void backgroundTouched();
    void removeFromScreen();
    void stopObservingConnection();
    std::shared_ptr<VoruzaDeviceContextualViewControllerDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<ui::ViewController> content_;
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<ui::PanGestureRecognizer> pan_;
    std::shared_ptr<ui::ViewController> parent_;
    bool visible_ = false;
    bool inProgress_ = false;
    bool observingConnection_ = false;
    std::weak_ptr<VoruzaDeviceContextualViewControllerDelegate> delegate_;
    ui::Color backgroundColor_{0, 0, 0, 0.5};
};

// The parallax tilt of a view: two interpolating effects of ±intensity points on its centre; 0 removes them.
void VoruzaDeviceSetParallaxIntensity(ui::View& view, double intensity);
double VoruzaDeviceParallaxIntensity(const ui::View& view);
