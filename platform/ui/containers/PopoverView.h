#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ui {

class BarButtonItem;
class PopoverView;

// Told when a popover view goes, by code or by a tap outside it.
class PopoverViewDelegate {
public:
    virtual ~PopoverViewDelegate() = default;
    virtual void popoverViewWillDismiss(PopoverView& /*popover*/) {}
    virtual void popoverViewDidDismiss(PopoverView& /*popover*/) {}
};

// Whether the bubble points at its anchor with a tip, or sits at the anchor without one (a dialog centred by its
// anchor).
enum class PopoverViewTip { Pointing, None };

// A bubble holding a content view, its tip pointing at a point in a host view or at a bar button item, over a
// clear catcher that covers the host: a tap on the catcher dismisses it. Main thread only.
class PopoverView : public View {
public:
    static constexpr double kTipHeight = 10;
    static constexpr double kDismissDuration = 0.2;

    static std::shared_ptr<PopoverView> create();
    const char* className() const override { return "PopoverView"; }

    // Shows the content below `point` (in the host's coordinates), or above it when there is no room below.
    void showAtPoint(Point point, const std::shared_ptr<View>& inView, const std::shared_ptr<View>& withContentView);
    // Points at the item's view (its custom view, or the view its bar made for it); at the host's top centre when
    // the item has none.
    void showPointingAtBarButtonItem(const std::shared_ptr<BarButtonItem>& item, const std::shared_ptr<View>& inView,
                                     const std::shared_ptr<View>& withContentView);
    // Will-dismiss, then (after the fade when animated) off the host and did-dismiss. Nothing when not shown.
    void dismiss(bool animated);
    bool isVisible() const { return visible_; }

    std::shared_ptr<PopoverViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PopoverViewDelegate> delegate) { delegate_ = std::move(delegate); }
    PopoverViewTip tip() const { return tipStyle_; }
    void setTip(PopoverViewTip tip);
    Color tipColor() const { return tipColor_; }
    void setTipColor(Color color);
    const std::shared_ptr<View>& contentView() const { return content_; }
    // The bubble's frame in the host, tip excluded.
    Rect bubbleFrame() const;
    // Where the tip points, in the host.
    Point tipPoint() const { return tip_; }

    void touchesEnded(const TouchSet& touches, Event* event) override;

protected:
    friend class View;
    PopoverView() = default;

private:
    void place();

    std::weak_ptr<PopoverViewDelegate> delegate_;
    std::shared_ptr<View> content_;
    std::shared_ptr<View> bubble_;
    std::shared_ptr<View> tipView_;
    Point tip_;
    bool below_ = true;
    bool visible_ = false;
    Color tipColor_{1, 1, 1, 1};
    PopoverViewTip tipStyle_ = PopoverViewTip::Pointing;
};

} // namespace ui
