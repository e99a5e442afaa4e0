#include "publish/VoruzaPublishCropViewController.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/profile/pickers/GXCameraController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>
#include <cmath>

namespace {

std::string cropScreenText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

cg::Font cropScreenFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

} // namespace

std::shared_ptr<VoruzaPublishCropViewController> VoruzaPublishCropViewController::create()
{
    auto crop = make<VoruzaPublishCropViewController>();
    crop->setTitle(cropScreenText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CROP_TITLE", "Crop"));
    crop->firstAppearance_ = true;
    return crop;
}

std::shared_ptr<VoruzaPublishCropViewController>
VoruzaPublishCropViewController::createWithImage(const cg::Image& image)
{
    auto crop = create();
    crop->setImage(image);
    return crop;
}

void VoruzaPublishCropViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    auto me = std::static_pointer_cast<VoruzaPublishCropViewController>(shared_from_this());
    std::weak_ptr<VoruzaPublishCropViewController> weak = me;
    const double W = view()->bounds().width(), H = view()->bounds().height();
    const double bar = kGXCameraToolbarHeight;
    view()->setBackgroundColor(cg::Color{0, 0, 0, 1});
    view()->setClipsToBounds(true);

    auto* navigation = navigationController();
    if (navigation && navigation->viewControllers().size() == 1 &&
        navigation->viewControllers().front().get() == this) {
        const std::string close = cropScreenText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CROP_CLOSE_BUTTON_TITLE", "Close");
        auto item = GXBarButtonItem::createWithTitle(close, ui::BarButtonItemStyle::Plain,
                                                     ns::Selector(this, "goClose", [weak] {
                                                         if (auto crop = weak.lock())
                                                             crop->goClose();
                                                     }));
        item->setAccessibilityLabel(close);
        navigationItem()->setLeftBarButtonItem(item);
    }

    VoruzaUXCommon::loadCustomFont("VoruzaClean-Light");
    aspectControl_ = ui::SegmentedControl::create(
        {cropScreenText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CROP_ASPECT_RATIO_STANDARD_BUTTON_TITLE", "Standard"),
         cropScreenText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CROP_ASPECT_RATIO_SQUARE_BUTTON_TITLE", "Square")},
        {0, 0, 160, 27});
    aspectControl_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                        ui::ViewAutoresizingFlexibleRightMargin);
    cg::TextAttributes normal;
    normal.font = cropScreenFont(11);
    aspectControl_->setTitleTextAttributes(normal, ui::ControlStateNormal);
    cg::TextAttributes selected;
    selected.foregroundColor = cg::Color{0, 0, 0, 1};
    aspectControl_->setTitleTextAttributes(selected, ui::ControlStateSelected);
    aspectControl_->setSelectedSegmentIndex(aspectRatio_ == VoruzaPublishCropAspectSquare ? 1 : 0);
    aspectControl_->addAction(ui::ControlEventValueChanged, me,
                              &VoruzaPublishCropViewController::didChangeCropSegmentIndex);
    aspectControl_->setHidden(!showsAspectRatio_);
    navigationItem()->setTitleView(aspectControl_);

    cropImageScrollView_ = ui::ScrollView::create();
    cropImageScrollView_->setDelegate(me);
    cropImageScrollView_->setClipsToBounds(false);
    cropImageScrollView_->setShowsHorizontalScrollIndicator(false);
    cropImageScrollView_->setShowsVerticalScrollIndicator(false);
    cropImageScrollView_->setBounces(false);
    cropImageScrollView_->setBouncesZoom(false);
    cropImageScrollView_->setScrollsToTop(false);
    cropImageView_ = ui::ImageView::create(image_);
    cropImageScrollView_->addSubview(cropImageView_);
    view()->addSubview(cropImageScrollView_);

    const auto makeBar = [this](const ui::Rect& frame, unsigned long mask) {
        auto v = ui::View::create(frame);
        v->setBackgroundColor(cg::Color{0, 0, 0, kVoruzaPublishCropOverlayAlpha});
        v->setAutoresizingMask(mask);
        v->setUserInteractionEnabled(false);
        view()->addSubview(v);
        return v;
    };
    obscureTopView_ = makeBar({0, 0, W, 0}, ui::ViewAutoresizingFlexibleWidth);
    obscureBottomView_ = makeBar({0, H - bar, W, 0}, ui::ViewAutoresizingFlexibleWidth);
    obscureLeftView_ = makeBar({0, 0, 0, H - bar}, ui::ViewAutoresizingFlexibleHeight);
    obscureRightView_ = makeBar({W, 0, 0, H - bar}, ui::ViewAutoresizingFlexibleHeight);

    toolbarView_ = ui::View::create({0, H - bar, W, bar});
    toolbarView_->setBackgroundColor(cg::Color{0, 0, 0, 1});
    toolbarView_->setOpaque(true);
    toolbarView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    cropButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cropButton_->setFrame({(W - 65) / 2, (bar - 65) / 2, 65, 65});
    cropButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                     ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    cropButton_->setBackgroundImage(ui::imageNamed("camera_button_shutter", VoruzaPublish::bundle()),
                                    ui::ControlStateNormal);
    cropButton_->setImage(ui::imageNamed("camera_icon_crop", VoruzaPublish::bundle()), ui::ControlStateNormal);
    cropButton_->setAccessibilityLabel(
        cropScreenText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CROP_CROP_BUTTON_ACCESSIBILITY_LABEL", "Crop"));
    cropButton_->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishCropViewController::goCrop);
    toolbarView_->addSubview(cropButton_);
    view()->addSubview(toolbarView_);
}

void VoruzaPublishCropViewController::viewWillAppear(bool animated)
{
    GXViewController::viewWillAppear(animated);
    auto* navigation = navigationController();
    if (!navigation)
        return;
    auto bar = navigation->navigationBar();
    cg::TextAttributes title;
    title.foregroundColor = cg::Color{1, 1, 1, 1};
    bar->setTitleTextAttributes(title);
    bar->setTintColor(cg::Color{1, 1, 1, 1});
    bar->setBarTintColor(cg::Color{0, 0, 0, 1});
    bar->setTranslucent(false);
    if (auto kit = std::dynamic_pointer_cast<GXNavigationBar>(bar)) {
        kit->setObscureLayerBackgroundColor(cg::Color{0, 0, 0, 1});
        kit->setObscureLayerOpacity(1);
    }
    navigation->setNavigationBarHidden(false, true);
}

void VoruzaPublishCropViewController::viewDidAppear(bool animated)
{
    GXViewController::viewDidAppear(animated);
    if (firstAppearance_) {
        layoutBarsAnimated(false, nullptr);
        sizeAndPositionCropImageView();
        firstAppearance_ = false;
    }
}

void VoruzaPublishCropViewController::viewWillDisappear(bool animated)
{
    GXViewController::viewWillDisappear(animated);
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // The kit's light look again for the screens below.
    auto bar = navigation->navigationBar();
    cg::TextAttributes title;
    title.font = cropScreenFont(17);
    title.foregroundColor = cg::Color{0x18 / 255.0, 0x18 / 255.0, 0x18 / 255.0, 1};
    bar->setTitleTextAttributes(title);
    bar->setTintColor(cg::Color{0x20 / 255.0, 0x98 / 255.0, 0xF5 / 255.0, 1});
    bar->setBarTintColor(cg::Color{1, 1, 1, 0.33});
    bar->setTranslucent(true);
    if (auto kit = std::dynamic_pointer_cast<GXNavigationBar>(bar))
        kit->resetColors();
}

void VoruzaPublishCropViewController::viewDidLayoutSubviews()
{
    GXViewController::viewDidLayoutSubviews();
    if (firstAppearance_ || !cropImageScrollView_)
        return;
    // A new size (a turn of the device) fits the image again at the minimum zoom.
    layoutBarsAnimated(false, nullptr);
    sizeAndPositionCropImageView();
}

void VoruzaPublishCropViewController::layoutBarsAnimated(bool animated, std::function<void()> completion)
{
    const double W = view()->bounds().width(), H = view()->bounds().height();
    const double bar = kGXCameraToolbarHeight;
    double t = 0, s = 0, v = H;
    if (aspectRatio_ == VoruzaPublishCropAspectSquare) {
        if (isPad()) {
            const double side = std::min(W, H) - bar;
            t = std::floor((H - bar - side) / 2);
            s = std::floor((W - side) / 2);
            v = H - bar - 2 * t;
        } else {
            t = std::floor((H - W - bar) / 2);
        }
    }
    const auto place = [this, W, H, bar, t, s, v] {
        obscureTopView_->setFrame({0, 0, W, t});
        obscureBottomView_->setFrame({0, H - bar - t, W, t});
        obscureLeftView_->setFrame({0, t, s, v});
        obscureRightView_->setFrame({W - s, t, s, v});
    };
    if (!animated) {
        place();
        if (completion)
            completion();
        return;
    }
    ui::View::animateWithDuration(0.4, 0, ui::ViewAnimationOptionCurveEaseInOut, place, [completion](bool) {
        if (completion)
            completion();
    });
}

void VoruzaPublishCropViewController::sizeAndPositionCropImageView()
{
    if (image_.isNull() || !cropImageScrollView_)
        return;
    const double H = view()->bounds().height();
    const double bar = kGXCameraToolbarHeight;
    const ui::Rect left = obscureLeftView_->frame(), right = obscureRightView_->frame();
    const ui::Rect top = obscureTopView_->frame(), bottom = obscureBottomView_->frame();
    const ui::Rect window{left.maxX(), top.maxY(), right.minX() - left.maxX(), bottom.minY() - top.maxY()};
    cropImageScrollView_->setFrame(window);
    cropImageScrollView_->setMinimumZoomScale(1);
    cropImageScrollView_->setMaximumZoomScale(1);
    cropImageScrollView_->setZoomScale(1);
    const cg::Size size = image_.size();
    const double iw = size.width, ih = size.height;
    cropImageView_->setTransform(ui::AffineTransform::identity());
    cropImageView_->setFrame({0, 0, iw, ih});
    cropImageScrollView_->setContentSize({iw, ih});
    const bool square = aspectRatio_ == VoruzaPublishCropAspectSquare;
    const double zx = window.width() / iw;
    const double zy = square ? window.width() / ih : (H - bar) / ih;
    const double minimum = square ? std::max(zx, zy) : std::min(zx, zy);
    cropImageScrollView_->setMinimumZoomScale(minimum);
    cropImageScrollView_->setMaximumZoomScale(square ? 10 * minimum : minimum);
    cropImageScrollView_->setZoomScale(minimum);
    const double zoom = cropImageScrollView_->zoomScale();
    const bool tallPhone = !isPad() && ui::Screen::mainScreen()->bounds().height() >= 568;
    if (!square && tallPhone)
        cropImageScrollView_->setContentOffset({0, 0});
    else
        cropImageScrollView_->setContentOffset({(zoom * iw - window.width()) / 2, (zoom * ih - window.height()) / 2});
}

std::shared_ptr<ui::View> VoruzaPublishCropViewController::viewForZoomingInScrollView(ui::ScrollView&)
{
    return cropImageView_;
}

void VoruzaPublishCropViewController::didChangeCropSegmentIndex(ui::SegmentedControl& control)
{
    aspectRatio_ =
        control.selectedSegmentIndex() != 0 ? VoruzaPublishCropAspectSquare : VoruzaPublishCropAspectStandard;
    std::weak_ptr<VoruzaPublishCropViewController> weak =
        std::static_pointer_cast<VoruzaPublishCropViewController>(shared_from_this());
    layoutBarsAnimated(true, [weak] {
        if (auto crop = weak.lock())
            crop->sizeAndPositionCropImageView();
    });
}

void VoruzaPublishCropViewController::goCrop()
{
    cg::Image result = image_;
    if (aspectRatio_ == VoruzaPublishCropAspectSquare && !image_.isNull()) {
        const double z = cropImageScrollView_->zoomScale();
        const ui::Point offset = cropImageScrollView_->contentOffset();
        const double w = cropImageScrollView_->frame().width();
        // The image's own resolution: the rectangle is in its points, the cut keeps its scale.
        result = GXImageUtilities::cropImage(image_, {offset.x / z, offset.y / z, w / z, w / z});
    }
    if (auto host = delegate())
        host->cropViewController(*this, result);
}
