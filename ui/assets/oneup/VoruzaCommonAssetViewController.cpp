/*
 * Shows one asset of the viewer: a zoomable picture in the scroll view, a fixed preview for videos
 * and other views that do not zoom, or a message that there is no preview. loadView builds the
 * view tree, viewDidLoad fills in texts, images and gestures, and each appearance starts a load
 * through the adapter. The load ends in loaded or failed, which choose the visible view and tell
 * the host about the spinner and the open button. thumbnailLoaded_ records that a picture is up
 * and steers the checkerboard and later layout. Callbacks hold the page weakly, so a late answer
 * to a page that is gone does nothing.
 */
#include "ui/assets/oneup/VoruzaCommonAssetViewController.h"

#include "device/kit/core/CirraneKitAutolayoutUtility.h"
#include "model/assets/VoruzaAssetFile.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/AudioSession.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "platform/ui/system/MoviePlayerViewController.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// isAssetVideo compares these strings exactly, so a type with other letter case or with parameters
// after it does not count as video.
const std::array<const char*, 4> kVideoTypes{"video/x-m4v", "video/m4v", "video/mp4", "video/quicktime"};
constexpr double kBannerHeight = 30;
const ui::Size kNoPreviewImage{120, 120};

cg::Font pageFont(const std::string& name, double size)
{
    // A font that cannot be found by name gives way to the system font at the same size, so
    // callers always get a usable font.
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

// Without the framework bundle the result is an empty string, which callers can hand to a label
// unchecked.
std::string browserText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

std::string commonPageText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// Looks only at the direct subviews of the key window. It does not create the application object,
// and without an application or a key window the answer is no.
bool keyWindowHoldsTheViewer()
{
    auto application = ui::Application::sharedApplicationIfMade();
    auto window = application ? application->keyWindow() : nullptr;
    if (!window)
        return false;
    for (const auto& view : window->subviews())
        if (view->tag() == VoruzaCommonAssetViewController::kOneUpViewTag)
            return true;
    return false;
}

bool isOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

} // namespace

// The fixed view.

std::shared_ptr<VoruzaCommonAssetFixedView> VoruzaCommonAssetFixedView::create()
{
    auto view = make<VoruzaCommonAssetFixedView>();
    return view;
}

// Replaces the preview and sizes this view to it. A null view only clears the old preview. The
// view should already be in its superview, because centring and fitting are done against that.
void VoruzaCommonAssetFixedView::displayAsset(const std::shared_ptr<ui::View>& view)
{
    auto super = superview() ? std::static_pointer_cast<ui::View>(superview()->shared_from_this()) : nullptr;
    // A second preview replaces the first rather than stacking under it with a second set of constraints.
    for (const auto& constraint : placed_) {
        // placed_ does not record whether a constraint was installed on this view or on the
        // superview, so each one is removed from both.
        removeConstraint(constraint.get());
        if (super)
            super->removeConstraint(constraint.get());
    }
    placed_.clear();
    if (assetView_)
        assetView_->removeFromSuperview();
    assetView_ = view;
    if (!view)
        return;
    // The preview has to be a subview before it can be pinned to this view further down.
    insertSubview(view, 0);
    // The size is taken from the frame before constraints govern it; it supplies both the ratio
    // and the size for the fit.
    const ui::Size size = view->frame().size;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    // These snapshots let the constraints added below be told apart from those that were already
    // there.
    const auto ownBefore = constraints();
    const auto superBefore = super ? super->constraints() : std::vector<ui::LayoutConstraintPtr>{};
    // The ratio is height over width: a 400 by 300 preview gives 0.75. A preview of zero width is
    // treated as square, which avoids dividing by zero.
    CirraneKitAutolayoutUtility::centerWithinAndFitToSuperViewKeepingAspectRatio(
        self, size.width > 0 ? size.height / size.width : 1, size);
    CirraneKitAutolayoutUtility::pinToSuperViewInAllDirections(view);
    // Whatever is in the later list but not in the earlier one was added by this call. It is kept
    // in placed_ so that the next call can remove exactly that and leave foreign constraints
    // alone.
    const auto added = [this](const std::vector<ui::LayoutConstraintPtr>& before,
                              const std::vector<ui::LayoutConstraintPtr>& after) {
        for (const auto& constraint : after)
            if (std::find(before.begin(), before.end(), constraint) == before.end())
                placed_.push_back(constraint);
    };
    added(ownBefore, constraints());
    if (super)
        added(superBefore, super->constraints());
}

// The checkerboard.

std::shared_ptr<VoruzaCommonAssetCheckeredView> VoruzaCommonAssetCheckeredView::create(const cg::Image& tile)
{
    auto view = make<VoruzaCommonAssetCheckeredView>();
    view->tile_ = tile;
    // The view lies over the content mask as pure decoration: it is not opaque, and with
    // interaction off, touches pass to the views around it.
    view->setOpaque(false);
    view->setUserInteractionEnabled(false);
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // A change of bounds draws the tiles anew instead of stretching the old drawing, so the
    // squares keep their size.
    view->setContentMode(ui::ViewContentMode::Redraw);
    return view;
}

void VoruzaCommonAssetCheckeredView::drawRect(const ui::Rect& rect)
{
    auto* context = ui::graphicsGetCurrentContext();
    // Without a tile, or with one of zero size, nothing is drawn; a zero step would also keep the
    // loops below from ending.
    const ui::Size t = tile_ ? tile_.size() : ui::Size{};
    if (context && t.width > 0 && t.height > 0) {
        context->saveGState();
        context->clipToRect(rect);
        // Only the tiles the dirty part touches: a zoomed picture's mask is large.
        const double x0 = std::floor(rect.minX() / t.width) * t.width;
        // Rounding down to a whole tile keeps the pattern fixed to the view's origin, so
        // separately drawn parts join up. With 16-point tiles, a dirty part starting at 37 is
        // drawn from 32, and the clip cuts off the surplus.
        const double y0 = std::floor(rect.minY() / t.height) * t.height;
        for (double y = y0; y < rect.maxY(); y += t.height)
            for (double x = x0; x < rect.maxX(); x += t.width)
                context->drawImage(tile_, {x, y, t.width, t.height});
        context->restoreGState();
    }
    View::drawRect(rect);
}

// The page.

std::shared_ptr<VoruzaCommonAssetViewController> VoruzaCommonAssetViewController::create()
{
    return make<VoruzaCommonAssetViewController>();
}

void VoruzaCommonAssetViewController::registerScene()
{
    VoruzaUXCommon::registerCommonScene(kStoryboardIdentifier, [] { return create(); });
}

VoruzaCommonAssetViewController::~VoruzaCommonAssetViewController() = default;

// For callbacks that may outlive the page. It relies on a shared pointer already owning the page,
// so it cannot be used in the constructor.
std::weak_ptr<VoruzaCommonAssetViewController> VoruzaCommonAssetViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaCommonAssetViewController>(shared_from_this());
}

// Makes one tile of the checkerboard: a white square with two grey quarters on the diagonal, which
// repeats without a seam in both directions.
cg::Image VoruzaCommonAssetViewController::checkeredBGPattern()
{
    const double scale = ui::Screen::mainScreen()->scale();
    // The bitmap is sized in pixels while the drawing below uses points. At a screen scale of 2 it
    // has twice kPatternTile pixels on each side, which keeps the edges sharp.
    const int side = int(std::lround(kPatternTile * scale));
    auto context =
        cg::BitmapContext::create(side, side, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft, scale);
    context->setFillColor({1, 1, 1, 1});
    context->fillRect({0, 0, kPatternTile, kPatternTile});
    context->setFillColor({0.8, 0.8, 0.8, 1});
    context->fillRect({0, 0, kPatternTile / 2, kPatternTile / 2});
    context->fillRect({kPatternTile / 2, kPatternTile / 2, kPatternTile / 2, kPatternTile / 2});
    return context->makeImage();
}

// Builds the tree in code. The order of adding is the stacking order: preview, play button, the
// two messages, then the offline banner on top. Texts, fonts and most images follow in
// viewDidLoad.
void VoruzaCommonAssetViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(ui::Color{0, 0, 0, 0});
    const ui::Rect bounds = root->bounds();
    const unsigned fill = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    const unsigned centred = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                             ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;

    previewView_ = ui::View::create(bounds);
    previewView_->setAutoresizingMask(fill);
    root->addSubview(previewView_);
    imageScrollView_ = VoruzaCommonAssetScrollView::create(bounds);
    previewView_->addSubview(imageScrollView_);
    CirraneKitAutolayoutUtility::pinToSuperViewInAllDirections(imageScrollView_);
    // The fixed view gets no frame or constraints here; its displayAsset adds them when there is a
    // preview to measure. It is put into previewView_ because that is the superview it is then
    // fitted to.
    fixedView_ = VoruzaCommonAssetFixedView::create();
    fixedView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    previewView_->addSubview(fixedView_);

    videoPlayButton_ =
        ui::ImageView::create(VoruzaUXAssetBrowserImpl::imageNamed("video-play-button").value_or(cg::Image()));
    // Centred by hand, and kept there by the flexible margins: in bounds 768 wide, the 72-point
    // button starts at 348.
    videoPlayButton_->setFrame({(bounds.width() - 72) / 2, (bounds.height() - 72) / 2, 72, 72});
    videoPlayButton_->setAutoresizingMask(centred);
    videoPlayButton_->setHidden(true);
    root->addSubview(videoPlayButton_);

    noPreviewView_ = ui::View::create({(bounds.width() - 400) / 2, (bounds.height() - 200) / 2, 400, 200});
    noPreviewView_->setAutoresizingMask(centred);
    noPreviewImageView_ = ui::ImageView::create();
    // In the 400-point block the 120-point image starts at 140. The label below it begins at 136,
    // which is the image height plus a gap of 16.
    noPreviewImageView_->setFrame(
        {(400 - kNoPreviewImage.width) / 2, 0, kNoPreviewImage.width, kNoPreviewImage.height});
    noPreviewView_->addSubview(noPreviewImageView_);
    noPreviewLabel_ = ui::Label::create();
    noPreviewLabel_->setFrame({0, kNoPreviewImage.height + 16, 400, 40});
    noPreviewLabel_->setTextAlignment(cg::TextAlignment::Center);
    noPreviewView_->addSubview(noPreviewLabel_);
    root->addSubview(noPreviewView_);

    noNetworkView_ = ui::View::create({(bounds.width() - 400) / 2, (bounds.height() - 260) / 2, 400, 260});
    noNetworkView_->setAutoresizingMask(centred);
    noNetworkImageView_ = ui::ImageView::create();
    noNetworkImageView_->setFrame({156, 0, 88, 88});
    noNetworkView_->addSubview(noNetworkImageView_);
    noNetworkLabel_ = ui::Label::create();
    noNetworkLabel_->setFrame({0, 104, 400, 60});
    noNetworkLabel_->setNumberOfLines(2);
    noNetworkLabel_->setTextAlignment(cg::TextAlignment::Center);
    noNetworkView_->addSubview(noNetworkLabel_);
    noNetworkCloseButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    noNetworkCloseButton_->setFrame({140, 184, 120, 36});
    // The button belongs to the page's own view tree, so a strong pointer in its action would make
    // a cycle and keep the page alive.
    std::weak_ptr<VoruzaCommonAssetViewController> weak =
        std::static_pointer_cast<VoruzaCommonAssetViewController>(shared_from_this());
    noNetworkCloseButton_->addTarget(ns::Selector(this, "closeButtonTouchUpInside",
                                                  [weak] {
                                                      if (auto self = weak.lock())
                                                          self->closeButtonTouchUpInside();
                                                  }),
                                     ui::ControlEventTouchUpInside);
    noNetworkView_->addSubview(noNetworkCloseButton_);
    root->addSubview(noNetworkView_);

    // Starts at the top edge; viewWillLayoutSubviews moves it below a navigation bar and sets its
    // width.
    offlineBanner_ = ui::View::create({0, 0, bounds.width(), kBannerHeight});
    offlineBanner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleBottomMargin);
    offlineBanner_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#3f4c56", 0.9));
    offlineBannerLabel_ = ui::Label::create();
    offlineBannerLabel_->setFrame({10, 0, bounds.width() - 20, kBannerHeight});
    offlineBannerLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    offlineBannerLabel_->setTextAlignment(cg::TextAlignment::Center);
    offlineBannerLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    offlineBanner_->addSubview(offlineBannerLabel_);
    offlineBanner_->setHidden(true);
    root->addSubview(offlineBanner_);

    videoTap_ = ui::TapGestureRecognizer::create();
    videoTap_->addTarget(this, "playVideo:", [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->playVideo(recognizer);
    });
    // Stays off until loaded finds that the asset is a video, so a tap on a picture does not try
    // to play it.
    videoTap_->setEnabled(false);
    root->addGestureRecognizer(videoTap_);
    setView(root);
}

// Fills the views made by loadView and starts with all messages and the fixed view hidden. Loading
// waits for viewWillAppear.
void VoruzaCommonAssetViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    imageScrollView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    online_ = isOnline();
    noPreviewView_->setHidden(true);
    noNetworkView_->setHidden(true);
    fixedView_->setHidden(true);

    noPreviewLabel_->setFont(pageFont("VoruzaClean-Light", 25));
    noPreviewLabel_->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#889198", 1));
    noPreviewLabel_->setText(browserText("IDS_CAPTION_NO_PREVIEW"));
    noPreviewLabel_->setAccessibilityLabel(browserText("IDS_CAPTION_NO_PREVIEW"));
    noPreviewImageView_->setImage(VoruzaUXAssetBrowserImpl::imageNamed("empty-state-no-preview").value_or(cg::Image()));
    noNetworkLabel_->setFont(pageFont("VoruzaClean-Regular", 20));
    noNetworkLabel_->setText(commonPageText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    noNetworkLabel_->setAccessibilityLabel(commonPageText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    noNetworkImageView_->setImage(VoruzaUXAssetBrowserImpl::imageNamed("offline-yield-sign").value_or(cg::Image()));
    noNetworkCloseButton_->titleLabel()->setFont(pageFont("VoruzaClean-Regular", 14));
    noNetworkCloseButton_->setTitle(browserText("IDS_CAPTION_CLOSE"), ui::ControlStateNormal);
    noNetworkCloseButton_->setTitleColor(VoruzaCommonColorWithHexString::colorWithHexString("#2098f5", 1),
                                         ui::ControlStateNormal);
    noNetworkCloseButton_->setAccessibilityLabel(browserText("IDS_CAPTION_CLOSE"));
    noNetworkCloseButton_->setImage(VoruzaUXCommon::imageNamed("offline-retry-button").value_or(cg::Image()),
                                    ui::ControlStateNormal);
    offlineBannerLabel_->setFont(pageFont("VoruzaClean-Light", 14));
    offlineBannerLabel_->setText(commonPageText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    offlineBannerLabel_->setAccessibilityLabel(commonPageText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    thumbnailLoaded_ = false;

    checkeredPattern_ = checkeredBGPattern();
    checkered_ = VoruzaCommonAssetCheckeredView::create(checkeredPattern_);
    // The checkerboard lives in the scroll view's content mask and starts invisible. setCheckered
    // fits it to the mask again each time, as these bounds are only those before a picture is
    // loaded.
    checkered_->setFrame(imageScrollView_->contentMask()->bounds());
    checkered_->setAlpha(0);
    imageScrollView_->contentMask()->addSubview(checkered_);

    auto weak = weakSelf();
    // Kept apart from screenObservers_, which viewDidDisappear clears: the full-screen player may
    // cover the page, and the page must still hear that the application goes to the background.
    backgroundObserver_ = ns::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->didEnterBackground();
        });
    // Comes last because it needs the scroll view's subviews and the hide-chrome tap, which must
    // have been set by now.
    initTapGestures();
}

void VoruzaCommonAssetViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Reachability changes are not heard while the page is off screen, so the state is read
    // afresh.
    online_ = isOnline();
    auto weak = weakSelf();
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Clearing first keeps a second appearance without a disappearance in between from registering
    // everything twice.
    screenObservers_.clear();
    screenObservers_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto self = weak.lock())
                self->networkOnline(n);
        }));
    screenObservers_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto self = weak.lock())
                self->networkOffline(n);
        }));
    screenObservers_.push_back(
        centre.addObserver(AssetBrowserOneUpViewHideChromeNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto self = weak.lock())
                self->hideChrome(n);
        }));
    if (online_)
        hideOfflineBannerAnimated(false);
    else
        showOfflineBannerAnimated(true);
    // Each appearance loads again. The scroll view is then shown, since an earlier displayNoAsset
    // may have hidden it.
    loadAsset();
    imageScrollView_->setHidden(false);
    escalateDownload();
}

void VoruzaCommonAssetViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The pager turns the open button off when a turn starts, so the page that arrives has to turn
    // it on again.
    if (thumbnailLoaded_) {
        if (auto host = pageNumberDelegate())
            host->enableOpenButton(true);
    } else {
        checkMimeTypeAndEnableOpenButton();
    }
}

void VoruzaCommonAssetViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Takes back the escalation made in viewWillAppear, so that a page being left no longer
    // competes with the one coming up.
    deEscalateDownload();
}

void VoruzaCommonAssetViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Dropping the observers ends the network and chrome notifications. This waits until the page
    // is fully gone, so one that is still sliding out keeps up with chrome changes.
    screenObservers_.clear();
    // A page that is shown again starts at its smallest zoom rather than where it was left.
    imageScrollView_->setZoomScale(imageScrollView_->minimumZoomScale(), false);
}

void VoruzaCommonAssetViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    // The banner sits under a navigation bar that lies over the page.
    double top = 0;
    // The bar's lower edge is converted to the page's coordinates: one that ends at 64 puts the
    // banner at 64. A missing, hidden or windowless bar leaves 0, and so does a bar that lies
    // wholly above the page.
    if (auto* navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        if (bar && !navigation->isNavigationBarHidden() && bar->window())
            top = std::max(0.0, bar->convertRectToView(bar->bounds(), view().get()).maxY());
    }
    ui::Rect banner = offlineBanner_->frame();
    offlineBanner_->setFrame({0, top, view()->bounds().width(), banner.height()});

    // displayNoAsset only sets flags, so it can be repeated at every layout.
    if (!noPreviewView_->isHidden())
        displayNoAsset();
    else if (!noNetworkView_->isHidden())
        showOfflineBannerAnimated(true);
    else if (thumbnailLoaded_)
        imageScrollView_->layoutIfNeeded();
}

void VoruzaCommonAssetViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                       double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The flag is raised before the rotation and lowered in didRotateFromInterfaceOrientation, so
    // the scroll view can tell layout during the turn from ordinary layout.
    imageScrollView_->setIsRotating(true);
}

void VoruzaCommonAssetViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    ui::ViewController::didRotateFromInterfaceOrientation(orientation);
    imageScrollView_->setIsRotating(false);
}

// Loading.

void VoruzaCommonAssetViewController::loadAsset()
{
    if (auto host = pageNumberDelegate())
        host->showSpinner(true);
    if (!adapter_)
        return;
    previewView_->setAccessibilityLabel(adapter_->name());
    auto weak = weakSelf();
    auto placeholder = adapter_->loadAssetIntoView(
        [weak](const std::shared_ptr<ui::View>& view, bool /*fromCache*/, bool zoomable) {
            if (auto self = weak.lock())
                self->loaded(view, zoomable);
        },
        [weak](const ns::ErrorPtr& /*error*/, bool thumbnailAvailable) {
            if (auto self = weak.lock())
                self->failed(thumbnailAvailable);
        });
    if (placeholder) {
        imageScrollView_->displayAsset(placeholder);
        // The per-asset form of the open button call is optional for a host, so it is asked about
        // before each use.
        if (auto host = pageNumberDelegate(); host && host->implementsEnableOpenButtonForAsset())
            host->enableOpenButtonForAsset(true, adapter_);
        view()->setNeedsDisplay();
    }
}

// Takes a finished preview. A null view means that the load ended without anything to show, which
// leads to the no-preview message but still leaves the asset open to opening.
void VoruzaCommonAssetViewController::loaded(const std::shared_ptr<ui::View>& shown, bool zoomable)
{
    auto host = pageNumberDelegate();
    if (host)
        host->showSpinner(false);
    const bool video = isAssetVideo();
    // For a video the play button is not touched yet; it appears further down, once there is a
    // picture behind it.
    if (!video)
        videoPlayButton_->setHidden(true);
    videoTap_->setEnabled(video);
    if (host)
        host->configureMultiSelectButtonForAsset(adapter_);
    if (!shown) {
        checkMimeTypeAndEnableOpenButton();
        displayNoAsset();
    } else {
        // With a content view of 256 by 192, a picture of 1024 by 768 is shown, while one of 1024
        // by 192 is not, because its height is no larger.
        const ui::Size now = imageScrollView_->contentView()->frame().size;
        const ui::Size size = shown->frame().size;
        // A late stand-in never replaces a larger picture: only one larger both ways is shown.
        if (size.width > now.width && size.height > now.height) {
            if (host && host->implementsEnableOpenButtonForAsset())
                host->enableOpenButtonForAsset(true, adapter_);
            // Everything is hidden first, so that afterwards only the one view chosen below is
            // visible.
            noPreviewView_->setHidden(true);
            noNetworkView_->setHidden(true);
            imageScrollView_->setHidden(true);
            fixedView_->setHidden(true);
            // Only pictures that may zoom go into the scroll view. A video's still goes into the
            // fixed view even if it is reported as zoomable, since a tap there plays it.
            if (zoomable && !video) {
                imageScrollView_->displayAsset(shown);
                imageScrollView_->setHidden(false);
            } else {
                fixedView_->displayAsset(shown);
                fixedView_->setHidden(false);
                if (video) {
                    videoPlayButton_->setHidden(false);
                    // The play button was added before the messages and the banner, so it is
                    // raised above them.
                    view()->bringSubviewToFront(videoPlayButton_.get());
                }
            }
            thumbnailLoaded_ = true;
        }
    }
    // The checkerboard goes with hidden chrome, for which the status bar is the sign, and needs a
    // picture. After displayNoAsset the flag is false and the pattern goes away.
    setCheckered(ui::StatusBar::isHidden() && thumbnailLoaded_);
    view()->setNeedsDisplay();
}

void VoruzaCommonAssetViewController::failed(bool thumbnailAvailable)
{
    auto host = pageNumberDelegate();
    if (host)
        host->showSpinner(false);
    // With a thumbnail available, what is on screen stays and the asset can still be opened; the
    // no-preview message is only for having nothing at all.
    if (thumbnailAvailable) {
        if (host && host->implementsEnableOpenButtonForAsset())
            host->enableOpenButtonForAsset(true, adapter_);
        return;
    }
    if (host && host->implementsEnableOpenButtonForAsset())
        host->enableOpenButtonForAsset(false, adapter_);
    // Without a preview or a thumbnail the page says so rather than leaving a blank or a spinner.
    displayNoAsset();
}

void VoruzaCommonAssetViewController::checkMimeTypeAndEnableOpenButton()
{
    // The browser's filter keeps refused types out of the viewer's items, so the page refuses nothing.
    if (auto host = pageNumberDelegate())
        host->enableOpenButton(true);
}

void VoruzaCommonAssetViewController::displayNoAsset()
{
    noPreviewView_->setHidden(false);
    imageScrollView_->setHidden(true);
    fixedView_->setHidden(true);
    // Clearing the flag keeps the checkerboard off and makes later layout passes treat the page as
    // having no picture.
    thumbnailLoaded_ = false;
}

// Without an adapter, or with an adapter that knows no type, the asset counts as no video.
bool VoruzaCommonAssetViewController::isAssetVideo() const
{
    const auto type = adapter_ ? adapter_->mimeType() : std::nullopt;
    return type && std::find(kVideoTypes.begin(), kVideoTypes.end(), *type) != kVideoTypes.end();
}

// Null for an adapter that is not backed by an asset file; playVideo then takes the path that does
// not stream.
std::shared_ptr<VoruzaAssetFile> VoruzaCommonAssetViewController::assetFromAssetFileViewAdapter() const
{
    auto file = std::dynamic_pointer_cast<VoruzaAssetFileViewAdapter>(adapter_);
    return file ? file->asset() : nullptr;
}

void VoruzaCommonAssetViewController::escalateDownload()
{
    if (adapter_)
        adapter_->escalateDownload();
}

void VoruzaCommonAssetViewController::deEscalateDownload()
{
    if (adapter_)
        adapter_->deEscalateDownload();
}

// Network.

void VoruzaCommonAssetViewController::networkOnline(const ns::Notification&)
{
    online_ = true;
    hideOfflineBannerAnimated(true);
    // A load that failed or stalled offline gets another try, and the scroll view is uncovered for
    // its result.
    loadAsset();
    imageScrollView_->setHidden(false);
    escalateDownload();
}

void VoruzaCommonAssetViewController::networkOffline(const ns::Notification&)
{
    online_ = false;
    // Only the banner changes: a picture already on screen stays.
    showOfflineBannerAnimated(true);
}

void VoruzaCommonAssetViewController::showOfflineBannerAnimated(bool animated)
{
    // No banner is added while the key window directly holds a view with the viewer's tag.
    if (keyWindowHoldsTheViewer())
        return;
    view()->bringSubviewToFront(offlineBanner_.get());
    if (!animated) {
        offlineBanner_->setHidden(false);
        return;
    }
    // The alpha is set to zero before the banner is unhidden, so it fades in rather than flashing
    // up at full strength.
    offlineBanner_->setAlpha(0);
    offlineBanner_->setHidden(false);
    auto banner = offlineBanner_;
    ui::View::animateWithDuration(kBannerDuration, [banner] { banner->setAlpha(1); });
}

void VoruzaCommonAssetViewController::hideOfflineBannerAnimated(bool animated)
{
    if (!animated) {
        offlineBanner_->setHidden(true);
        return;
    }
    // The blocks hold the banner view itself, not the page, so the fade can finish even if the
    // page goes away meanwhile.
    auto banner = offlineBanner_;
    ui::View::animateWithDuration(
        kBannerDuration, [banner] { banner->setAlpha(0); },
        [banner](bool finished) {
            // Cut short by a new showing, the banner is that showing's.
            if (finished)
                banner->setHidden(true);
        });
}

// Chrome.

void VoruzaCommonAssetViewController::setCheckered(bool checkered)
{
    imageScrollView_->contentMask()->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // The mask's bounds may have changed since the last call, so the pattern is fitted and redrawn
    // before it is shown. Alpha is used rather than hiding, so that hideChrome can fade it.
    checkered_->setFrame(imageScrollView_->contentMask()->bounds());
    checkered_->setNeedsDisplay();
    checkered_->setAlpha(checkered ? 1 : 0);
}

void VoruzaCommonAssetViewController::hideChrome(const ns::Notification& notification)
{
    // A notification without user info or without the key counts as chrome coming back.
    const bool hiding = notification.userInfo && notification.userInfo->containsKey("hideChrome") &&
                        notification.userInfo->objectForKey("hideChrome").boolValue();
    // The opposite state is set first without animation, so the fade has a definite start. When
    // chrome hides, the pattern jumps to alpha 0 and then fades to 1; when chrome returns, it goes
    // from 1 to 0.
    ui::View::performWithoutAnimation([&] { setCheckered(!hiding); });
    auto checkered = checkered_;
    ui::View::animateWithDuration(kChromeFadeDuration, [checkered, hiding] { checkered->setAlpha(hiding ? 1 : 0); });
}

// Gestures.

void VoruzaCommonAssetViewController::initTapGestures()
{
    auto weak = weakSelf();
    doubleTaps_.clear();
    // A recognizer belongs to one view, so the background and the content each get their own, and
    // a double tap works beside the picture as well as on it.
    for (const auto& target : {imageScrollView_->backgroundView(), imageScrollView_->contentView()}) {
        auto tap = ui::TapGestureRecognizer::create();
        tap->setNumberOfTapsRequired(2);
        tap->addTarget(this, "handleDoubleTap:", [weak](ui::GestureRecognizer& recognizer) {
            if (auto self = weak.lock())
                self->handleDoubleTap(recognizer);
        });
        tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(
            std::static_pointer_cast<VoruzaCommonAssetViewController>(shared_from_this())));
        target->addGestureRecognizer(tap);
        doubleTaps_.push_back(tap);
    }
    // The viewer's single tap waits until the double taps and the video tap have failed. Otherwise
    // the first tap of a zoom, or a tap to play, would also toggle the chrome.
    if (auto single = hideChromeTapGesture()) {
        for (const auto& tap : doubleTaps_)
            single->requireGestureRecognizerToFail(tap);
        if (videoTap_)
            single->requireGestureRecognizerToFail(videoTap_);
    }
}

void VoruzaCommonAssetViewController::handleDoubleTap(ui::GestureRecognizer& recognizer)
{
    if (isAssetVideo())
        return;
    auto& scroll = *imageScrollView_;
    // The double tap is a toggle: any zoom above the minimum goes back to the minimum, and only
    // from there does it zoom in.
    if (scroll.zoomScale() > scroll.minimumZoomScale()) {
        scroll.setZoomScale(scroll.minimumZoomScale(), true);
        return;
    }
    // The point under the finger, wherever it landed, in the zoomed content's own space.
    const ui::Point at = recognizer.locationInView(scroll.contentView().get());
    // The target is a single point square, so this asks for as close a zoom on that point as the
    // scroll view allows.
    scroll.zoomToRect({at.x, at.y, 1, 1}, true);
}

// Video.

ui::ViewController& VoruzaCommonAssetViewController::presenter()
{
    if (auto* navigation = navigationController())
        return *navigation;
    return *this;
}

void VoruzaCommonAssetViewController::playVideo(ui::GestureRecognizer&)
{
    auto file = assetFromAssetFileViewAdapter();
    const auto address = adapter_ ? adapter_->href() : std::nullopt;
    // Streaming needs an asset file, its consent to stream and an address. If one is missing, the
    // user is told that the video is being prepared and the asset is loaded again.
    if (file && file->canStreamVideo() && address) {
        playVideoFullScreen(*address);
        return;
    }
    auto alert = ui::AlertController::create("", browserText("IDS_CAPTION_PREPARING_VIDEO_FOR_PREVIEW"),
                                             ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(browserText("IDS_CAPTION_OK"), ui::AlertActionStyle::Cancel));
    presenter().presentViewController(alert, true);
    loadAsset();
}

void VoruzaCommonAssetViewController::stopObservingPlayer()
{
    playerObservers_.clear();
}

void VoruzaCommonAssetViewController::playVideoFullScreen(const std::string& address)
{
    // The playback category lets the film be heard even when the device is switched to silent.
    ui::AudioSession::sharedInstance().setCategory(ui::AudioSessionCategoryPlayback);
    videoPlayer_ = ui::MoviePlayerViewController::create(ns::URL::URLWithString(address));
    presenter().presentViewController(videoPlayer_, true);
    // Observers of an earlier player go before those of the new one are added, so each
    // notification has a single listener.
    stopObservingPlayer();
    auto weak = weakSelf();
    const auto heard = [weak](const ns::Notification& notification) {
        if (auto self = weak.lock())
            self->videoPlayerDidFinishNotification(notification);
    };
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Registering with this player as the object filters out notifications from other players.
    const auto* player = videoPlayer_->moviePlayer().get();
    playerObservers_.push_back(centre.addObserver(ui::MoviePlayerPlaybackDidFinishNotification, player, heard));
    playerObservers_.push_back(centre.addObserver(ui::MoviePlayerWillExitFullscreenNotification, player, heard));
    // Playback starts only after the observers are in place, so an early end is not missed.
    videoPlayer_->moviePlayer()->prepareToPlay();
    videoPlayer_->moviePlayer()->play();
}

void VoruzaCommonAssetViewController::videoPlayerDidFinishNotification(const ns::Notification& notification)
{
    if (notification.name != ui::MoviePlayerPlaybackDidFinishNotification || !notification.userInfo)
        return;
    const auto& reason = notification.userInfo->objectForKey(ui::MoviePlayerPlaybackDidFinishReasonUserInfoKey);
    // Only an exit by the user closes the player. A film that runs to its end, or stops on an
    // error, leaves it on screen.
    if (!reason.isNumber() || reason.integerValue() != long(ui::MovieFinishReason::UserExited))
        return;
    stopObservingPlayer();
    // Something else may be presented by now, or nothing; only this page's own player is
    // dismissed.
    if (videoPlayer_ && presenter().presentedViewController() == videoPlayer_)
        presenter().dismissViewControllerAnimated(true);
    videoPlayer_.reset();
}

void VoruzaCommonAssetViewController::didEnterBackground()
{
    // Acts only while this page's player is the one presented, so pages without a running video
    // ignore the notification.
    if (!videoPlayer_ || presenter().presentedViewController() != videoPlayer_)
        return;
    stopObservingPlayer();
    // The application is leaving the screen, so the player is removed without an animation.
    presenter().dismissViewControllerAnimated(false);
    videoPlayer_.reset();
}

void VoruzaCommonAssetViewController::closeButtonTouchUpInside()
{
    // The navigation controller is held weakly; once it is gone, there is nothing to close.
    if (auto navigation = assetBrowserNavigationController())
        navigation->dismissViewControllerAnimated(true);
}
