#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/TextView.h"
#include "publish/kit/GXContentHintView.h"

#include <memory>

// The base of the portfolio network's screens: loading, empty and error states over the content, the kit's
// or the network's colours by how the screen was presented, room for a tab bar, and the two ways back.
class GXViewController : public ui::ViewController, public ui::TextViewDelegate {
public:
    static std::shared_ptr<GXViewController> create();
    const char* className() const override { return "GXViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    // Pops the navigation controller, animated.
    virtual void goBack();
    // Tells a popover parent and closes its popover, if in one; then the presenter dismisses, animated.
    virtual void goClose();
    virtual void menuDidHide() {}

    std::shared_ptr<ui::View> overlayView();
    void setOverlayView(std::shared_ptr<ui::View> view) { overlayView_ = std::move(view); }
    std::shared_ptr<ui::View> loadingView();
    std::shared_ptr<GXContentHintView> emptyView();
    void setEmptyView(std::shared_ptr<GXContentHintView> view) { emptyView_ = std::move(view); }
    std::shared_ptr<GXContentHintView> errorView();
    void setErrorView(std::shared_ptr<GXContentHintView> view) { errorView_ = std::move(view); }
    double tabViewHeight() const { return tabViewHeight_; }
    void setTabViewHeight(double height) { tabViewHeight_ = height; }
    bool isPresentedFromSDK() const { return presentedFromSDK_; }
    void setPresentedFromSDK(bool fromSDK) { presentedFromSDK_ = fromSDK; }

    // One state at a time: showing one hides the other two. Overrides call the base.
    virtual void showLoading(bool show);
    virtual void showEmpty(bool show);
    virtual void showError(bool show, const ns::ErrorPtr& error);
    void showView(const std::shared_ptr<ui::View>& view, bool show);
    [[nodiscard]] bool isAnyOverlayViewVisible() const;
    // Below the bar and the status bar, to the bottom.
    virtual ui::Rect rectForOverlayView();
    virtual void layoutOverlayView();
    // A fresh configuration each time: nothing for the empty state, the error's text for the error state.
    virtual std::shared_ptr<GXContentHintViewConfiguration> hintConfigurationForEmpty();
    virtual std::shared_ptr<GXContentHintViewConfiguration> hintConfigurationForError(const ns::ErrorPtr& error);

protected:
    friend class ui::ViewController;
    GXViewController() = default;

private:
    std::shared_ptr<GXContentHintView> makeHintView();

    std::shared_ptr<ui::View> overlayView_;
    std::shared_ptr<ui::View> loadingView_;
    std::shared_ptr<GXContentHintView> emptyView_;
    std::shared_ptr<GXContentHintView> errorView_;
    double tabViewHeight_ = 0;
    bool presentedFromSDK_ = false;
};
