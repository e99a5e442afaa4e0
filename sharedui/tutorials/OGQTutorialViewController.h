#pragma once

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class PanGestureRecognizer;
} // namespace ui
class OGQPageControl;
class OGQTutorialPageViewController;
class OGQTutorialViewController;

// Told once the viewer has been dismissed.
class OGQTutorialDelegate {
public:
    virtual ~OGQTutorialDelegate() = default;
    virtual void didDismissTutorialViewController(OGQTutorialViewController&) {}
};

// The tutorials, a page at a time with dots: on a pad in a white card over a dimmed screen, closed by a tap
// beside the card; on a phone over the whole screen, closed by the bar at its foot. The presenter dismisses it.
class OGQTutorialViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<OGQTutorialViewController>
    initWithPages(std::vector<std::shared_ptr<OGQTutorialPageViewController>> pages);
    ~OGQTutorialViewController() override;
    const char* className() const override { return "OGQTutorialViewController"; }

    std::shared_ptr<OGQTutorialDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OGQTutorialDelegate> delegate) { delegate_ = std::move(delegate); }
    // Only when the close handle was built.
    const std::shared_ptr<ui::PanGestureRecognizer>& panGesture() const { return panGesture_; }
    bool isCloseHandleVisible() const { return isCloseHandleVisible_; }
    // Counts only before the view is loaded, on a phone.
    void setCloseHandleVisible(bool visible) { isCloseHandleVisible_ = visible; }

    void loadView() override;
    void closeButtonTapped();
    void handleBackgroundScrimTap();
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void handleRotation();
    bool prefersStatusBarHidden() const override { return true; }

    void updatePagesForScrollView(const ui::ScrollView& scrollView);
    void updatePageControlForScrollView(const ui::ScrollView& scrollView);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    const std::vector<std::shared_ptr<OGQTutorialPageViewController>>& pages() const { return pages_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<OGQPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::View>& scrimView() const { return scrimView_; }
    const std::shared_ptr<ui::View>& closeBar() const { return closeBar_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::View>& closeHandle() const { return closeHandle_; }

protected:
    friend class ui::ViewController;
    OGQTutorialViewController() = default;

private:
    void dismiss();
    ui::Rect centredCard(const ui::Rect& frame) const;

    std::weak_ptr<OGQTutorialDelegate> delegate_;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
    bool isCloseHandleVisible_ = false;
    bool isPad_ = false;
    std::vector<std::shared_ptr<OGQTutorialPageViewController>> pages_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<OGQPageControl> pageControl_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::View> scrimView_;
    std::shared_ptr<ui::View> closeBar_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::View> closeHandle_;
    ui::Size iPadSubviewSize_{};
};
