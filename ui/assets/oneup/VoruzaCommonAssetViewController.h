#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

class VoruzaAssetFile;
class VoruzaAssetViewAdapter;
class VoruzaCommonAssetScrollView;
namespace ui {
class Button;
class ImageView;
class Label;
class MoviePlayerViewController;
class TapGestureRecognizer;
} // namespace ui

// What a one-up page tells the viewer that hosts it. Only the spinner is required; a host that lacks a call
// leaves it at its default.
class VoruzaCommonAssetViewPageNumberDelegate {
public:
    virtual ~VoruzaCommonAssetViewPageNumberDelegate() = default;
    virtual void showSpinner(bool show) = 0;
    // Show the multi-select checkmark for this item; a page turn has started.
    virtual void configureMultiSelectButtonForAsset(const std::shared_ptr<VoruzaAssetViewAdapter>& /*adapter*/) {}
    virtual void hideMultiSelectButton() {}
    // This index is now the current page.
    virtual void setCurrentAssetFromIndex(std::size_t /*index*/) {}
    virtual void enableOpenButton(bool /*enable*/) {}
    // The same, for the named item only; answered by hosts that say so.
    virtual bool implementsEnableOpenButtonForAsset() const { return false; }
    virtual void enableOpenButtonForAsset(bool /*enable*/, const std::shared_ptr<VoruzaAssetViewAdapter>& /*adapter*/)
    {
    }
};

// The non-zooming view of swatches and video posters: the view it is given fills it, and it keeps that view's
// aspect ratio, centred in its superview and never larger than the view's own size.
class VoruzaCommonAssetFixedView : public ui::View {
public:
    static std::shared_ptr<VoruzaCommonAssetFixedView> create();
    const char* className() const override { return "VoruzaCommonAssetFixedView"; }
    // Replaces the last view shown, with its constraints.
    void displayAsset(const std::shared_ptr<ui::View>& view);
    const std::shared_ptr<ui::View>& assetView() const { return assetView_; }

protected:
    friend class ui::View;
    VoruzaCommonAssetFixedView() = default;

private:
    std::shared_ptr<ui::View> assetView_;
    std::vector<ui::LayoutConstraintPtr> placed_; // what the last display added, here and in the superview
};

// The checkerboard the page shows behind a picture while the chrome is hidden: 8-point tiles, white with two
// 4-point squares of 0.8 white, drawn over its bounds. The page fades it in and out.
class VoruzaCommonAssetCheckeredView : public ui::View {
public:
    static std::shared_ptr<VoruzaCommonAssetCheckeredView> create(const cg::Image& tile);
    const char* className() const override { return "VoruzaCommonAssetCheckeredView"; }
    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    VoruzaCommonAssetCheckeredView() = default;

private:
    cg::Image tile_;
};

// One page of the one-up viewer: one item full screen, learnt through its adapter. A raster preview zooms in the
// scroll view (double tap in and out), swatches and video posters sit in the fixed view; the page shows the
// no-preview state and the offline banner, plays videos full screen, and reports its spinner, openability and
// multi-select state to its host. Made for one index and configured once by the pager. Main thread.
class VoruzaCommonAssetViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaCommonAssetViewControllerStoryboardID";
    // The tag the one-up viewer gives its root view: no banner while the key window holds such a view.
    static constexpr long kOneUpViewTag = 1877243;
    static constexpr long kVideoAlertTag = 1000;
    static constexpr double kBannerDuration = 0.3;
    static constexpr double kChromeFadeDuration = 0.2;
    static constexpr double kPatternTile = 8;

    static std::shared_ptr<VoruzaCommonAssetViewController> create();
    // The page's scene in the common storyboards.
    static void registerScene();
    const char* className() const override { return "VoruzaCommonAssetViewController"; }
    ~VoruzaCommonAssetViewController() override;

    const std::shared_ptr<VoruzaAssetViewAdapter>& assetAdapter() const { return adapter_; }
    void setAssetAdapter(std::shared_ptr<VoruzaAssetViewAdapter> adapter) { adapter_ = std::move(adapter); }
    std::size_t assetIndex() const { return assetIndex_; }
    void setAssetIndex(std::size_t index) { assetIndex_ = index; }
    std::shared_ptr<VoruzaCommonAssetViewPageNumberDelegate> pageNumberDelegate() const
    {
        return pageNumberDelegate_.lock();
    }
    void setPageNumberDelegate(std::weak_ptr<VoruzaCommonAssetViewPageNumberDelegate> d)
    {
        pageNumberDelegate_ = std::move(d);
    }
    std::shared_ptr<ui::ViewController> assetBrowserNavigationController() const { return navigation_.lock(); }
    void setAssetBrowserNavigationController(std::weak_ptr<ui::ViewController> n) { navigation_ = std::move(n); }
    std::shared_ptr<ui::GestureRecognizer> hideChromeTapGesture() const { return hideChromeTap_.lock(); }
    void setHideChromeTapGesture(std::weak_ptr<ui::GestureRecognizer> tap) { hideChromeTap_ = std::move(tap); }

    // The scene's views.
    std::shared_ptr<VoruzaCommonAssetScrollView> imageScrollView() const { return imageScrollView_; }
    std::shared_ptr<VoruzaCommonAssetFixedView> fixedView() const { return fixedView_; }
    std::shared_ptr<ui::View> previewView() const { return previewView_; }
    std::shared_ptr<ui::View> noPreviewView() const { return noPreviewView_; }
    std::shared_ptr<ui::ImageView> noPreviewImageView() const { return noPreviewImageView_; }
    std::shared_ptr<ui::Label> noPreviewLabel() const { return noPreviewLabel_; }
    std::shared_ptr<ui::View> noNetworkView() const { return noNetworkView_; }
    std::shared_ptr<ui::Label> noNetworkLabel() const { return noNetworkLabel_; }
    std::shared_ptr<ui::Button> noNetworkCloseButton() const { return noNetworkCloseButton_; }
    std::shared_ptr<ui::View> offlineBanner() const { return offlineBanner_; }
    std::shared_ptr<ui::Label> offlineBannerLabel() const { return offlineBannerLabel_; }
    std::shared_ptr<ui::ImageView> videoPlayButton() const { return videoPlayButton_; }
    std::shared_ptr<ui::TapGestureRecognizer> videoTapGestureRecognizer() const { return videoTap_; }
    // The two double taps, on the scroll view's background and on its content.
    const std::vector<std::shared_ptr<ui::TapGestureRecognizer>>& doubleTapRecognizers() const { return doubleTaps_; }
    std::shared_ptr<VoruzaCommonAssetCheckeredView> checkeredView() const { return checkered_; }

    bool online() const { return online_; }
    bool thumbnailLoaded() const { return thumbnailLoaded_; }
    const cg::Image& checkeredPatternColor() const { return checkeredPattern_; }
    const std::shared_ptr<ui::MoviePlayerViewController>& videoPlayerVC() const { return videoPlayer_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    void loadAsset();
    void displayNoAsset();
    void checkMimeTypeAndEnableOpenButton();
    [[nodiscard]] bool isAssetVideo() const;
    // The cloud file behind a file adapter; none for other adapters.
    [[nodiscard]] std::shared_ptr<VoruzaAssetFile> assetFromAssetFileViewAdapter() const;
    void escalateDownload();
    void deEscalateDownload();

    void networkOnline(const ns::Notification& notification);
    void networkOffline(const ns::Notification& notification);
    void showOfflineBannerAnimated(bool animated);
    void hideOfflineBannerAnimated(bool animated);
    void hideChrome(const ns::Notification& notification);

    void initTapGestures();
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }

    void playVideo(ui::GestureRecognizer& recognizer);
    void playVideoFullScreen(const std::string& address);
    void videoPlayerDidFinishNotification(const ns::Notification& notification);
    void didEnterBackground();
    void closeButtonTouchUpInside();
    // The 8-point tile at the screen's scale.
    [[nodiscard]] static cg::Image checkeredBGPattern();

protected:
    friend class ui::ViewController;
    VoruzaCommonAssetViewController() = default;

private:
    std::weak_ptr<VoruzaCommonAssetViewController> weakSelf();
    void loaded(const std::shared_ptr<ui::View>& view, bool zoomable);
    void failed(bool thumbnailAvailable);
    // The content mask shows the checkerboard (or nothing) at once.
    void setCheckered(bool checkered);
    ui::ViewController& presenter();
    void stopObservingPlayer();

    std::shared_ptr<VoruzaAssetViewAdapter> adapter_;
    std::size_t assetIndex_ = 0;
    std::weak_ptr<VoruzaCommonAssetViewPageNumberDelegate> pageNumberDelegate_;
    std::weak_ptr<ui::ViewController> navigation_;
    std::weak_ptr<ui::GestureRecognizer> hideChromeTap_;

    std::shared_ptr<VoruzaCommonAssetScrollView> imageScrollView_;
    std::shared_ptr<VoruzaCommonAssetFixedView> fixedView_;
    std::shared_ptr<ui::View> previewView_;
    std::shared_ptr<ui::View> noPreviewView_;
    std::shared_ptr<ui::ImageView> noPreviewImageView_;
    std::shared_ptr<ui::Label> noPreviewLabel_;
    std::shared_ptr<ui::View> noNetworkView_;
    std::shared_ptr<ui::ImageView> noNetworkImageView_;
    std::shared_ptr<ui::Label> noNetworkLabel_;
    std::shared_ptr<ui::Button> noNetworkCloseButton_;
    std::shared_ptr<ui::View> offlineBanner_;
    std::shared_ptr<ui::Label> offlineBannerLabel_;
    std::shared_ptr<ui::ImageView> videoPlayButton_;
    std::shared_ptr<ui::TapGestureRecognizer> videoTap_;
    std::vector<std::shared_ptr<ui::TapGestureRecognizer>> doubleTaps_;
    std::shared_ptr<VoruzaCommonAssetCheckeredView> checkered_;

    bool online_ = false;
    bool thumbnailLoaded_ = false;
    cg::Image checkeredPattern_;
    std::shared_ptr<ui::MoviePlayerViewController> videoPlayer_;

    ns::Connection backgroundObserver_;
    std::vector<ns::Connection> screenObservers_; // reachability and chrome, while on screen
    std::vector<ns::Connection> playerObservers_;
    std::shared_ptr<ui::ViewController> presentingAlert_;
};
