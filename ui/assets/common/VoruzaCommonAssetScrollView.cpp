/*
 * Shows one asset preview in a scroll view and keeps it fitted and centred as the preview, the
 * chrome or the orientation changes. Three views are stacked: a clear background, a white mask and
 * the content view that zooms. displayAsset and hideChrome leave the fitting to layoutSubviews,
 * which picks its path from the flags imageScalesConfigured_, animateRezoom_ and isRotating_. Zoom
 * changes come back through scrollViewDidZoom, which centres the content and keeps the mask under
 * it.
 */
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"

#include <algorithm>
#include <cmath>

const char* const AssetBrowserOneUpViewHideChromeNotification = "AssetBrowserOneUpViewHideChromeNotification";

namespace {

constexpr double kMarginHeight = 20;
constexpr double kZoomRange = 3;

} // namespace

std::shared_ptr<VoruzaCommonAssetScrollView> VoruzaCommonAssetScrollView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaCommonAssetScrollView>();
    view->setUp();
    // The frame comes before awake, which sizes the background from it.
    view->setFrame(frame);
    view->awake();
    return view;
}

void VoruzaCommonAssetScrollView::awake()
{
    imageScalesConfigured_ = false;
    animateRezoom_ = false;
    setMinimumZoomScale(1);
    setMaximumZoomScale(1);
    setZoomScale(1);
    setContentSize({0, 0});
    setContentInset({0, 0, 0, 0});
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(
        std::static_pointer_cast<VoruzaCommonAssetScrollView>(std::static_pointer_cast<ui::View>(shared_from_this()))));

    backgroundView_ = ui::View::create({0, 0, frame().width(), frame().height()});
    backgroundView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    backgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    backgroundView_->setUserInteractionEnabled(true);
    insertSubview(backgroundView_, 0);
    contentMask_ = ui::View::create();
    contentMask_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    insertSubviewAbove(contentMask_, backgroundView_.get());
    contentView_ = ui::View::create();
    insertSubviewAbove(contentView_, contentMask_.get());

    // The observer gets a weak pointer, so the registration does not keep the view alive.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    chromeObserver_ = ns::NotificationCenter::defaultCenter().addObserver(
        AssetBrowserOneUpViewHideChromeNotification, nullptr, [weak, this](const ns::Notification& notification) {
            if (weak.lock())
                hideChrome(notification);
        });
}

// Works through the centre because zooming puts a transform on the view, and a frame should not be
// set under one. A 300 by 200 frame moved to (10, 20) gets the centre (160, 120).
void VoruzaCommonAssetScrollView::moveTo(ui::View& view, ui::Point origin)
{
    const ui::Rect frame = view.frame();
    view.setCenter({origin.x + frame.width() / 2, origin.y + frame.height() / 2});
}

// The view's frame size on entry becomes the asset's natural size, so the caller must size it
// first. Null only removes the old preview; zoom, content size and mask stay as they were.
void VoruzaCommonAssetScrollView::displayAsset(const std::shared_ptr<ui::View>& view)
{
    if (assetView_)
        assetView_->removeFromSuperview();
    assetView_ = view;
    if (!view)
        return;
    view->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    view->setOpaque(true);
    view->setUserInteractionEnabled(true);
    contentView_->setUserInteractionEnabled(true);
    contentView_->addSubview(view);

    // Zoom returns to 1 before the frames are set, so the content view takes the asset's size
    // unscaled.
    setMinimumZoomScale(1);
    setMaximumZoomScale(1);
    setZoomScale(1);
    setContentSize({0, 0});
    setContentInset({0, 0, 0, 0});

    imageAssetSize_ = view->frame().size;
    const ui::Rect frame{0, 0, imageAssetSize_.width, imageAssetSize_.height};
    view->setFrame(frame);
    setContentSize(imageAssetSize_);
    contentView_->setFrame(frame);
    contentMask_->setFrame(frame);
    imageScalesConfigured_ = false;
    setNeedsLayout();
}

double VoruzaCommonAssetScrollView::calcZoomScales(bool margins) const
{
    const ui::Size b = bounds().size;
    const ui::Size s = imageAssetSize_;
    if (s.width <= 0 || s.height <= 0)
        return 1;
    const double height = margins ? b.height - kMarginHeight : b.height;
    // For a 1000 by 520 view and a 1000 by 1000 image the height ratio is 0.5 with margins
    // (500/1000) and 0.52 without.
    return std::min({b.width / s.width, height / s.height, 1.0});
}

void VoruzaCommonAssetScrollView::scaleImageSize()
{
    if (!assetView_)
        return;
    const double s = calcZoomScales(true);
    setMinimumZoomScale(s);
    setMaximumZoomScale(kZoomRange * minimumZoomScale());
    setZoomScale(s);
    const ui::Size size = contentSize();
    // Narrowing to float first lets a double just under a whole number, such as 319.9999999999,
    // become 320 instead of being floored to 319.
    setContentSize({double(std::floor(float(size.width))), double(std::floor(float(size.height)))});
    moveTo(*contentView_, {0, 0});
    contentMask_->setFrame(contentView_->frame());
    centerScrollViewContents();
}

void VoruzaCommonAssetScrollView::centerScrollViewContents()
{
    const ui::Size b = bounds().size;
    const ui::Rect frame = contentView_->frame();
    // A 320 by 240 frame in a 320 by 480 view starts at (0, 120); an axis that fills or exceeds
    // the view starts at 0 and scrolls.
    const ui::Point origin{frame.width() < b.width ? (b.width - frame.width()) / 2 : 0,
                           frame.height() < b.height ? (b.height - frame.height()) / 2 : 0};
    if (frame.origin.x != origin.x || frame.origin.y != origin.y)
        moveTo(*contentView_, origin);
    const ui::Rect mask = contentMask_->frame();
    const ui::Rect under{origin.x, origin.y, frame.width(), frame.height()};
    if (!(mask == under))
        contentMask_->setFrame(under);
}

void VoruzaCommonAssetScrollView::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    // The refit after a chrome change waits for the first fit and for the end of a rotation; until
    // then animateRezoom_ stays set for a later pass.
    if (!isRotating_ && animateRezoom_ && imageScalesConfigured_) {
        const double s = calcZoomScales(useMargins_);
        setMinimumZoomScale(s);
        setMaximumZoomScale(kZoomRange * minimumZoomScale());
        // At an unchanged scale there is no zoom to report to the delegate, so the centring is
        // done here.
        if (zoomScale() == s)
            centerScrollViewContents();
        else
            setZoomScale(s, !twk::CurrentOSVersionIs8_0OrLater());
        animateRezoom_ = false;
        return;
    }
    if (!imageScalesConfigured_) {
        scaleImageSize();
        imageScalesConfigured_ = true;
    }
    // Only a preview still at its fitted zoom is refitted after a turn; one the user has zoomed
    // keeps its scale.
    if (isRotating_ && zoomScale() == minimumZoomScale()) {
        scaleImageSize();
        isRotating_ = false;
        return;
    }
    if (assetView_) {
        // The origin of the bounds is the scroll offset, so the background stays behind the
        // visible part while scrolling.
        backgroundView_->setFrame(bounds());
        centerScrollViewContents();
    }
}

void VoruzaCommonAssetScrollView::hideChrome(const ns::Notification& notification)
{
    // Without the entry the chrome counts as shown: the margins stay.
    const bool hiding = notification.userInfo && notification.userInfo->containsKey("hideChrome") &&
                        notification.userInfo->objectForKey("hideChrome").boolValue();
    useMargins_ = !hiding;
    animateRezoom_ = true;
    setNeedsLayout();
}
