#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/lists/ScrollView.h"

#include <memory>

// Posted by the one-up viewers as their toolbars and status bar hide or show, with "hideChrome" (a boolean,
// true while hiding) in its user information.
extern const char* const AssetBrowserOneUpViewHideChromeNotification;

// The zooming view of a one-up page: the asset's preview fitted to the view, never enlarged by fitting, zoomable
// to three times the fit and centred while smaller than the view. It fits again when the chrome hides or shows
// (20 points of height are left while it shows) and after a turn that ends at the fitted zoom. It is its own
// scroll delegate and zooms its content view.
class VoruzaCommonAssetScrollView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<VoruzaCommonAssetScrollView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaCommonAssetScrollView"; }

    // Shows a new preview in place of the last one, at zoom 1 until the next layout pass fits it.
    void displayAsset(const std::shared_ptr<ui::View>& view);
    // The fitting scale: the smaller of the width's and the height's (20 less with margins) ratios, at most 1.
    [[nodiscard]] double calcZoomScales(bool useMargins) const;
    // Fits the zoom scales to the current preview.
    void scaleImageSize();
    void centerScrollViewContents();
    void hideChrome(const ns::Notification& notification);

    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::View>& contentMask() const { return contentMask_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::View>& assetView() const { return assetView_; }
    ui::Size imageAssetSize() const { return imageAssetSize_; }
    bool isRotating() const { return isRotating_; }
    void setIsRotating(bool rotating) { isRotating_ = rotating; }
    bool imageScalesConfigured() const { return imageScalesConfigured_; }
    bool animateRezoom() const { return animateRezoom_; }
    bool useMargins() const { return useMargins_; }
    // Kept for the page controller; the view does not read it.
    bool togglingChrome() const { return togglingChrome_; }
    void setTogglingChrome(bool toggling) { togglingChrome_ = toggling; }

    void layoutSubviews() override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return contentView_; }
    void scrollViewDidZoom(ui::ScrollView&) override { centerScrollViewContents(); }

protected:
    friend class ui::View;
    VoruzaCommonAssetScrollView() = default;

private:
    void awake();
    // Moves a view, which may be zoomed, so that its frame starts at `origin`.
    static void moveTo(ui::View& view, ui::Point origin);

    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::View> contentMask_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> assetView_;
    ui::Size imageAssetSize_;
    bool isRotating_ = false;
    bool imageScalesConfigured_ = false;
    bool animateRezoom_ = false;
    bool useMargins_ = true;
    bool togglingChrome_ = false;
    ns::Connection chromeObserver_;
};
