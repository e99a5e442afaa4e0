#pragma once

#include "platform/ca/Layer.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>

class VoruzaDevicePopupBaseViewController;

class VoruzaDevicePopupBaseViewControllerDelegate {
public:
    virtual ~VoruzaDevicePopupBaseViewControllerDelegate() = default;
    // The popup has faded out and wants to be taken away.
    virtual void dismissPopup(VoruzaDevicePopupBaseViewController& popup) = 0;
};

// Arrow edges, as the platform's rectangle edge bits.
enum VoruzaDevicePopupArrowEdge : unsigned {
    PopupArrowEdgeTop = 1,
    PopupArrowEdgeLeft = 2,
    PopupArrowEdgeBottom = 4,
    PopupArrowEdgeRight = 8
};

// A full-size overlay over its parent's view that dims what lies behind, shows a centred content view (optionally
// with a pointing triangle), fades and slides in and out, and closes on a tap outside the content or after a time.
// Subclasses set the behaviour flags in setupAnimationBehaviors and build the content in
// setupContentViewWithCenter.
class VoruzaDevicePopupBaseViewController : public ui::ViewController {
public:
    static constexpr double kFadeSeconds = 0.25;
    const char* className() const override { return "VoruzaDevicePopupBaseViewController"; }

    std::shared_ptr<VoruzaDevicePopupBaseViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDevicePopupBaseViewControllerDelegate> d) { delegate_ = std::move(d); }

    bool shouldDim = false;
    bool shouldSlide = false;
    bool shouldDismissOnTouchOutside = false;
    bool shouldTimeout = false;
    bool shouldPresentArrow = false;
    double timeout = 0;

    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<ui::View> view) { contentView_ = std::move(view); }

    virtual void setupAnimationBehaviors() {}
    virtual void setupContentViewWithCenter(ui::Point, ui::Rect) {}
    virtual ui::Rect preferredBounds() const { return {}; }
    // Builds the overlay over the parent's bounds and fades it in.
    void setupViewWithCenter(ui::Point center, unsigned arrowEdge, double arrowLocation);
    void setupViewWithCenter(ui::Point center, ui::Rect bounds, unsigned arrowEdge, double arrowLocation);
    // Fades out, then asks the delegate to take the popup away.
    void disappearAndRequestDismissal();
    const ca::LayerPtr& arrowLayer() const { return arrow_; }

protected:
    friend class ui::ViewController;
    VoruzaDevicePopupBaseViewController() = default;
    // The base initialisation: the subclass's flags.
    void initialize() { setupAnimationBehaviors(); }
    // Whether the content is a card with a title bar; the top arrow then takes the bar's colour.
    virtual bool contentShowsTitle() const { return false; }

private:
    void handleTap(ui::Point location);

    std::weak_ptr<VoruzaDevicePopupBaseViewControllerDelegate> delegate_;
    std::shared_ptr<ui::View> contentView_;
    ca::LayerPtr arrow_;
    bool dismissing_ = false;
};
