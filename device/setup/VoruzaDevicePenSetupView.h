/*
 * Declares the frame that carries the wizard's pages and reports page moves, cancel, close and
 * reset to its delegate by page index. The page count is given at creation; the controller then
 * sets the current page and the delegate, and hands in the step controllers one by one through
 * setupPage. The frame refers to its delegate weakly, because the controller that acts as delegate
 * also owns the view.
 */
#pragma once

#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
// These types appear here only behind shared pointers or references, so a forward declaration is
// enough. Code that calls into one of them has to include its own header.
class NavigationBar;
class PageControl;
class ViewController;
} // namespace ui
class VoruzaDeviceClipboardWaitIndicator;
class VoruzaDevicePenSetupButton;

extern const char* const VoruzaSetupStartLongSetupProcessNotification;
extern const char* const VoruzaSetupStopLongSetupProcessNotification;

// What the wizard's frame tells its controller; every call is optional.
class VoruzaDevicePenSetupViewDelegate {
public:
    virtual ~VoruzaDevicePenSetupViewDelegate() = default;
    // The empty bodies let a delegate override only the calls it cares about. Page indexes count
    // from 0 and match the position of the step in the controller's list.
    virtual void didFinishCurrentPage(std::int64_t) {}
    virtual void willPresentPreviousPage(std::int64_t) {}
    virtual void willPresentNextPage(std::int64_t) {}
    virtual void cancel() {}
    virtual void close() {}
    virtual void reset() {}
    // None keeps the default title.
    virtual std::optional<std::string> textForNextButton(std::int64_t) { return std::nullopt; }
};

// The wizard's frame: a navigation bar with the title and Cancel or Done, the pages side by side in a paged
// area, and a bottom bar with Previous, the dots and Next, or Reset and Edit on the last page.
class VoruzaDevicePenSetupView : public ui::View, public ui::ScrollViewDelegate, public ui::AlertViewDelegate {
public:
    static constexpr double kPageMoveSeconds = 0.5;

    // The controller passes its number of steps, 4 or 5 depending on the pen, so the step list
    // must be complete before the view is created.
    static std::shared_ptr<VoruzaDevicePenSetupView> initWithFrameAndPageCount(const ui::Rect& frame,
                                                                               std::int64_t pageCount);
    ~VoruzaDevicePenSetupView() override;
    const char* className() const override { return "VoruzaDevicePenSetupView"; }

    // Gives null once the delegate has been destroyed, so test the result before calling through
    // it.
    std::shared_ptr<VoruzaDevicePenSetupViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupViewDelegate> d) { delegate_ = std::move(d); }
    std::int64_t currentPage() const { return currentPage_; }
    // Stores the index and nothing more: it neither scrolls nor notifies the delegate. The
    // controller uses it while loading the view, before any page is in place.
    void setCurrentPage(std::int64_t page) { currentPage_ = page; }
    std::int64_t pageCount() const { return pageCount_; }

    // The controller calls this for every step on every layout pass, so handing in the same page
    // again must be harmless.
    void setupPage(std::int64_t page, ui::ViewController& viewController);
    void gotoFirstStep();
    void gotoPreviousStep();
    void gotoNextStep();
    void gotoLastStep(bool animated);
    void previousStep();
    void nextStep();
    void firstStep();
    void lastStep(bool animated);
    // The controller calls disableScrolling when a pen touch begins on a step and enableScrolling
    // when it ends, so the two arrive in pairs.
    void enableScrolling();
    void disableScrolling();
    void showNavigationControls(std::int64_t mode, bool animate);
    void hideNavigationControls(bool animated);
    void configurePageNavigation();
    void configureNextNavigation();
    void setupCancelButtons();
    void setupCloseButton();
    void cancelSetup();
    void closeSetup();
    void resetPen();
    void editPen();
    void startLongSetupProcess();
    void stopLongSetupProcess();

    const std::shared_ptr<ui::NavigationBar>& navBar() const { return navBar_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& backNextNavigationView() const { return backNextNavigationView_; }
    const std::shared_ptr<ui::View>& resetEditNavigationView() const { return resetEditNavigationView_; }
    const std::shared_ptr<ui::View>& verticalNavBorder() const { return verticalNavBorder_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<VoruzaDevicePenSetupButton>& backButton() const { return backButton_; }
    const std::shared_ptr<VoruzaDevicePenSetupButton>& nextButton() const { return nextButton_; }
    const std::shared_ptr<VoruzaDevicePenSetupButton>& resetButton() const { return resetButton_; }
    // Exposed so that the controller can attach its own action beside the frame's; that action is
    // what marks the pass through the pages as an edit.
    const std::shared_ptr<VoruzaDevicePenSetupButton>& editButton() const { return editButton_; }
    const std::shared_ptr<VoruzaDeviceClipboardWaitIndicator>& waitIndicator() const { return waitIndicator_; }
    double lastXOffset() const { return lastXOffset_; }

    void layoutSubviews() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

protected:
    friend class ui::View;
    // Protected, so outside code cannot build a bare view and has to come through the factory,
    // which also supplies the frame and page count.
    VoruzaDevicePenSetupView() = default;

private:
    void setUp();
    // The move to `page`: the leaving notice, the bars, then the scroll over 0.5 s (or `seconds`).
    enum class Direction { Forward, Back };
    void moveTo(std::int64_t page, Direction direction, double seconds);
    void pushItem(bool done);

    // A strong pointer here would form a cycle with the controller, which keeps this view alive.
    std::weak_ptr<VoruzaDevicePenSetupViewDelegate> delegate_;
    std::int64_t currentPage_ = 0;
    std::int64_t pageCount_ = 0;
    std::shared_ptr<ui::NavigationBar> navBar_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> navBorder_, verticalNavBorder_;
    std::shared_ptr<ui::View> backNextNavigationView_, resetEditNavigationView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<VoruzaDevicePenSetupButton> backButton_, nextButton_, resetButton_, editButton_;
    double lastXOffset_ = 0;
    std::shared_ptr<VoruzaDeviceClipboardWaitIndicator> waitIndicator_;
};
