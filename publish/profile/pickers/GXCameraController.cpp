/*
 * Shows a live camera with shutter, flash, album button and an optional square mask, and gives the
 * finished photo to a weakly held delegate. viewDidLoad builds the views, while the capture
 * pipeline is built after the screen appears and dropped when it disappears, so stillCamera_ can
 * be null and is tested before use. A photo goes from takeCameraPhoto through a capture callback
 * back to the main queue, by way of the photo library if saving is on, and ends in deliverPhoto or
 * photoFailed. Both clear photoInProgress_, which blocks a second shot until then.
 */
#include "publish/profile/pickers/GXCameraController.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

#include <cmath>
#include <mutex>
#include <numbers>

// On a phone the preview, the toolbar, the lower mask and the square layout all reckon with this
// height, so they stay aligned as long as they share the one constant.
const double kGXCameraToolbarHeight = 100;

namespace {

constexpr double kPadToolbarWidth = 108;
constexpr double kShutterSide = 65;
// Not fully opaque, so the part of the preview outside the square stays faintly visible.
constexpr double kMaskAlpha = 0.85;
constexpr double kAspectButtonGap = 2;
const ui::Color kTint{0x20 / 255.0, 0x98 / 255.0, 0xF5 / 255.0, 1};
const ui::Color kFlashTitle{0x70 / 255.0, 0x6F / 255.0, 0x6F / 255.0, 1};
const ui::Color kBarTitle{0x18 / 255.0, 0x18 / 255.0, 0x18 / 255.0, 1};

std::string cameraText(const char* key)
{
    return GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
}

cg::Image kitImage(const char* name)
{
    return ui::imageNamed(name, GXKitBundle::bundle());
}

// Moves a rectangle to a new origin and keeps its size.
ui::Rect with(const ui::Rect& r, double x, double y)
{
    return {x, y, r.width(), r.height()};
}

} // namespace

std::shared_ptr<GXCameraController> GXCameraController::create()
{
    return make<GXCameraController>();
}

GXCameraController::GXCameraController()
{
    // The kit's light face, registered once for the process by the first camera.
    static std::once_flag font;
    std::call_once(font, [] { VoruzaCommonResources::loadCustomFont("VoruzaClean-Light"); });
}

void GXCameraController::requestCameraAccessWithCompletion(std::function<void(bool granted, long status)> completion)
{
    // Without a receiver for the answer nothing is asked, so the system prompt does not appear.
    if (!completion)
        return;
    auto camera = ui::ImagePickerController::cameraDevice();
    const ui::AuthorizationStatus status = camera->authorizationStatusForVideo();
    switch (status) {
    // An undecided status is the one case that brings up the system prompt, and its answer may
    // come later and on another thread. The other cases answer before this method returns, so a
    // caller must cope with both.
    case ui::AuthorizationStatus::NotDetermined:
        camera->requestAccessForVideo([completion](bool granted) {
            // The status is made from the answer, because the value read above the switch still
            // says NotDetermined.
            completion(granted, long(granted ? ui::AuthorizationStatus::Authorized : ui::AuthorizationStatus::Denied));
        });
        return;
    case ui::AuthorizationStatus::Authorized:
        completion(true, long(status));
        return;
    case ui::AuthorizationStatus::Restricted:
    // Both refusals share the call below the switch; the status tells the caller which of the two
    // it was.
    case ui::AuthorizationStatus::Denied:
        break;
    }
    completion(false, long(status));
}

void GXCameraController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    // Set once per loaded view, not per appearance, so a mode the person chose survives a visit to
    // another screen. buildPipeline puts it back on the device.
    flashMode_ = ui::CaptureFlashMode::Off;
    auto self = std::static_pointer_cast<GXCameraController>(shared_from_this());
    const bool pad = isPad();
    auto root = view();
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    root->setBackgroundColor(ui::Color{0, 0, 0, 1});
    if (auto navigation = navigationController())
        navigation->view()->setClipsToBounds(true);

    // The order matters. The toolbar buttons measure toolbarView_, the masks are inserted below
    // it, and the pad's ratio buttons are placed from the frames of the shutter and the album
    // button. Moving a call up would read a null pointer.
    buildCloseButton(self);
    buildPreviewViews(*root, pad, W, H);
    buildToolbar(*root, pad, W, H);
    buildToolbarButtons(self, pad);
    buildBlackoutMasks(*root, pad, W, H);
    if (showsAspectRatio_ && pad)
        buildPadAspectButtons(self, *root);
    else if (showsAspectRatio_)
        buildPhoneAspectControl(self);
    // Sizes the masks for a ratio chosen before the view was loaded; nothing is on screen yet, so
    // there is nothing to animate.
    layoutAspectRatioViewsAnimated(false);
}

void GXCameraController::buildCloseButton(const std::shared_ptr<GXCameraController>& self)
{
    auto close = GXBarButton::create({0, 0, 33, 32});
    close->setImage(kitImage("icon_close"), ui::ControlStateNormal);
    close->addAction(ui::ControlEventTouchUpInside, self, &GXCameraController::closeCamera);
    close->setAccessibilityLabel(cameraText("IDS_FOLIVOSDK_CAMERA_CLOSE_BUTTON_ACCESSIBILITY_LABEL"));
    closeButton_ = close;
    navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
}

// The live preview with its spinner and the white flash laid over it, all the size of the area above the toolbar.
void GXCameraController::buildPreviewViews(ui::View& root, bool pad, double W, double H)
{
    // On a pad the toolbar is a translucent column over the picture, so the preview takes the full
    // height. On a phone the toolbar's 100 points come off: a view 568 high starts with a preview
    // of 468.
    const ui::Rect previewFrame{0, 0, W, pad ? H : H - kGXCameraToolbarHeight};
    cameraView_ = ui::CameraPreviewView::create(previewFrame);
    cameraView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root.addSubview(cameraView_);

    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setFrame(previewFrame);
    spinner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                  ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    root.addSubview(spinner_);

    obscureView_ = ui::View::create(previewFrame);
    obscureView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Invisible until takeCameraPhoto fades it in. It is added after the spinner and so covers it
    // while white.
    obscureView_->setAlpha(0);
    obscureView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root.addSubview(obscureView_);
}

// A column at the right on a pad, a bar under the preview elsewhere.
void GXCameraController::buildToolbar(ui::View& root, bool pad, double W, double H)
{
    if (pad) {
        toolbarView_ = ui::View::create({W - kPadToolbarWidth, 0, kPadToolbarWidth, H});
        toolbarView_->setBackgroundColor(ui::Color{0, 0, 0, 0.33});
        toolbarView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleHeight);
    } else {
        // At this point the view still has its full height, and the opaque navigation bar will
        // take its share later. With a view of 568 and a bar of 44 the toolbar starts at 568 - 44
        // - 100 = 424 and ends at 524, the height the view then has.
        double barHeight = 0;
        if (auto navigation = navigationController())
            barHeight = navigation->navigationBar()->frame().height();
        toolbarView_ = ui::View::create({0, H - barHeight - kGXCameraToolbarHeight, W, kGXCameraToolbarHeight});
        toolbarView_->setBackgroundColor(ui::Color{0, 0, 0, 1});
        toolbarView_->setOpaque(true);
        // No autoresizing: the frame already allows for the bar, and a flexible margin would move
        // the toolbar a second time when the view shrinks.
        toolbarView_->setAutoresizingMask(ui::ViewAutoresizingNone);
    }
    root.addSubview(toolbarView_);
}

// The shutter in the toolbar's middle, the flash setting, the album and, on a pad, the cancel button.
void GXCameraController::buildToolbarButtons(const std::shared_ptr<GXCameraController>& self, bool pad)
{
    const double TW = toolbarView_->bounds().width();
    const double TH = toolbarView_->bounds().height();

    shutterButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Rounded down to whole points to keep the edges sharp: in a toolbar of 320 by 100 the shutter
    // lands at 127, 17 instead of 127.5, 17.5.
    shutterButton_->setFrame(
        {std::floor((TW - kShutterSide) / 2), std::floor((TH - kShutterSide) / 2), kShutterSide, kShutterSide});
    shutterButton_->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    shutterButton_->setBackgroundImage(kitImage("camera_button_shutter"), ui::ControlStateNormal);
    shutterButton_->setImage(kitImage("camera_icon_shutter"), ui::ControlStateNormal);
    shutterButton_->addAction(ui::ControlEventTouchUpInside, self, &GXCameraController::takeCameraPhoto);
    shutterButton_->setAccessibilityLabel(cameraText("IDS_FOLIVOSDK_CAMERA_TAKE_PHOTO_BUTTON_ACCESSIBILITY_LABEL"));
    // Disabled until buildPipeline has started a camera; a tap before that would have nothing to
    // capture with.
    shutterButton_->setEnabled(false);
    toolbarView_->addSubview(shutterButton_);

    flashButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (pad) {
        flashButton_->setFrame({std::floor((TW - 50) / 2), 20, 110, 50});
        flashButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleBottomMargin);
    } else {
        // The width leaves 20 points on both sides: with the shutter at 127 the button is 87 wide,
        // from 20 to 107.
        flashButton_->setFrame({20, std::floor((TH - 50) / 2), shutterButton_->frame().minX() - 40, 50});
    }
    flashButton_->titleLabel()->setFont(cg::Font::systemFont(13));
    flashButton_->setTitleColor(kFlashTitle, ui::ControlStateNormal);
    flashButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    flashButton_->setTitleEdgeInsets({0, 8, 0, 0});
    flashButton_->addAction(ui::ControlEventTouchUpInside, self, &GXCameraController::cycleFlashSetting);
    // Stays hidden unless buildPipeline finds a device with a flash.
    flashButton_->setHidden(true);
    toolbarView_->addSubview(flashButton_);

    albumButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (pad) {
        albumButton_->setFrame({std::floor((TW - 50) / 2), TH - 115, 50, 50});
        albumButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                          ui::ViewAutoresizingFlexibleRightMargin |
                                          ui::ViewAutoresizingFlexibleTopMargin);
    } else {
        albumButton_->setFrame({TW - 70, std::floor((TH - 50) / 2), 50, 50});
    }
    albumButton_->setImage(kitImage("camera_icon_gallery"), ui::ControlStateNormal);
    albumButton_->addAction(ui::ControlEventTouchUpInside, self, &GXCameraController::goAlbum);
    albumButton_->setAccessibilityLabel(cameraText("IDS_FOLIVOSDK_CAMERA_ALBUMS_BUTTON_TITLE"));
    // Under Restricted the person cannot grant access, so the button would be of no use. Under
    // Denied it stays visible, and goAlbum explains the refusal in an alert.
    albumButton_->setHidden(ui::AssetsLibrary::authorizationStatus() == ui::AuthorizationStatus::Restricted);
    toolbarView_->addSubview(albumButton_);

    // viewWillAppear hides the navigation bar on a pad and the close button with it, so the
    // toolbar needs a way out of its own.
    if (pad) {
        cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
        cancelButton_->setTitle(cameraText("IDS_FOLIVOSDK_CAMERA_CANCEL_BUTTON_TITLE"), ui::ControlStateNormal);
        cancelButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
        cancelButton_->titleLabel()->setFont(cg::Font::systemFont(14));
        cancelButton_->setFrame({std::floor((TW - 100) / 2), TH - 67, 100, 50});
        cancelButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                           ui::ViewAutoresizingFlexibleRightMargin |
                                           ui::ViewAutoresizingFlexibleTopMargin);
        // goClose belongs to the base class, so the target is cast to match the method pointer.
        // Unlike closeCamera, this path does not call the delegate from here.
        cancelButton_->addAction(ui::ControlEventTouchUpInside, std::static_pointer_cast<GXViewController>(self),
                                 &GXViewController::goClose);
        toolbarView_->addSubview(cancelButton_);
    }
}

// Four bands, empty until the aspect ratio's layout sizes them, under the toolbar.
void GXCameraController::buildBlackoutMasks(ui::View& root, bool pad, double W, double H)
{
    auto mask = [&](const ui::Rect& frame) {
        auto band = ui::View::create(frame);
        band->setBackgroundColor(ui::Color{0, 0, 0, 1});
        band->setAlpha(kMaskAlpha);
        // Below the toolbar but above the preview, so a band darkens the picture and leaves the
        // buttons clear.
        root.insertSubviewBelow(band, toolbarView_.get());
        return band;
    };
    // The layout method sets the frames of these four without a null test, so they are built even
    // when no ratio control is shown.
    topBlackout_ = mask({0, 0, W, 0});
    bottomBlackout_ = mask({0, pad ? H : toolbarView_->frame().minY(), W, 0});
    leftBlackout_ = mask({0, 0, 0, H});
    rightBlackout_ = mask({W, 0, 0, H});
}

// On a pad: an indicator and a button for each ratio in the toolbar, and a swipe up or down to pick one.
void GXCameraController::buildPadAspectButtons(const std::shared_ptr<GXCameraController>& self, ui::View& root)
{
    aspectIndicator_ = ui::View::create({20, 0, 8, 8});
    // Half the 8-point side, which makes the square view a round dot.
    aspectIndicator_->layer()->setCornerRadius(4);
    aspectIndicator_->setClipsToBounds(true);
    aspectIndicator_->setBackgroundColor(kTint);
    toolbarView_->addSubview(aspectIndicator_);
    // Comes before the buttons are placed, because their positions are worked out from the dot's
    // frame.
    placeAspectIndicator();
    auto aspectButton = [&](const char* key, void (GXCameraController::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        const std::string title = cameraText(key);
        button->setFrame({aspectIndicator_->frame().maxX(), 0, 65, 44});
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
        button->setTitleColor(kTint, ui::ControlStateHighlighted);
        button->setTitleColor(kTint, ui::ControlStateSelected);
        button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({0, 8, 0, 0});
        button->titleLabel()->setFont(cg::Font::systemFont(12));
        button->setAccessibilityLabel(title);
        button->addAction(ui::ControlEventTouchUpInside, self, action);
        toolbarView_->addSubview(button);
        return button;
    };
    standardButton_ = aspectButton("IDS_FOLIVOSDK_CAMERA_ASPECT_RATIO_STANDARD_BUTTON_TITLE",
                                   &GXCameraController::selectStandardAspect);
    squareButton_ =
        aspectButton("IDS_FOLIVOSDK_CAMERA_ASPECT_RATIO_SQUARE_BUTTON_TITLE", &GXCameraController::selectSquareAspect);
    // The 18 centres a 44-point button on the 8-point dot: (44 - 8) / 2. The layout pass at the
    // end of viewDidLoad places both buttons again for the ratio in force.
    standardButton_->setFrame(
        with(standardButton_->frame(), standardButton_->frame().minX(), aspectIndicator_->frame().minY() - 18));
    squareButton_->setFrame(with(squareButton_->frame(), squareButton_->frame().minX(),
                                 standardButton_->frame().maxY() + kAspectButtonGap));
    // The root view holds the recognizers and the camera holds the root view, so a strong pointer
    // in the handlers would close a cycle and the camera would never be freed.
    std::weak_ptr<GXCameraController> weak = self;
    // Up picks Square because its button lies below Standard: the pair moves up past a dot that
    // stays still.
    swipeUp_ = ui::SwipeGestureRecognizer::create();
    swipeUp_->setDirection(ui::SwipeGestureRecognizerDirectionUp);
    swipeUp_->addTarget(this, "selectSquareAspect", [weak](ui::GestureRecognizer& recognizer) {
        if (auto camera = weak.lock(); camera && recognizer.state() == ui::GestureRecognizerStateRecognized)
            camera->selectSquareAspect();
    });
    root.addGestureRecognizer(swipeUp_);
    swipeDown_ = ui::SwipeGestureRecognizer::create();
    swipeDown_->setDirection(ui::SwipeGestureRecognizerDirectionDown);
    swipeDown_->addTarget(this, "selectStandardAspect", [weak](ui::GestureRecognizer& recognizer) {
        if (auto camera = weak.lock(); camera && recognizer.state() == ui::GestureRecognizerStateRecognized)
            camera->selectStandardAspect();
    });
    root.addGestureRecognizer(swipeDown_);
}

// Elsewhere: a segmented control for the ratio as the navigation bar's title.
void GXCameraController::buildPhoneAspectControl(const std::shared_ptr<GXCameraController>& self)
{
    const std::string standard = cameraText("IDS_FOLIVOSDK_CAMERA_ASPECT_RATIO_STANDARD_TAB_TITLE");
    const std::string square = cameraText("IDS_FOLIVOSDK_CAMERA_ASPECT_RATIO_SQUARE_TAB_TITLE");
    cropRatioControl_ = ui::SegmentedControl::create({standard, square}, {0, 0, 160, 27});
    cropRatioControl_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                           ui::ViewAutoresizingFlexibleRightMargin);
    cg::TextAttributes normal;
    normal.font = cg::Font::systemFont(11);
    cropRatioControl_->setTitleTextAttributes(normal, ui::ControlStateNormal);
    cg::TextAttributes selected;
    selected.foregroundColor = ui::Color{0, 0, 0, 1};
    cropRatioControl_->setTitleTextAttributes(selected, ui::ControlStateSelected);
    // The control starts on Standard whatever the ratio holds, as the platform's control does.
    cropRatioControl_->setSelectedSegmentIndex(0);
    cropRatioControl_->addAction(ui::ControlEventValueChanged, self, &GXCameraController::didChangeCameraSegmentIndex);
    navigationItem()->setTitleView(cropRatioControl_);
    // Laid out now so that the segments exist as subviews before they are labelled. The labels
    // count on the subviews being in segment order.
    cropRatioControl_->layoutIfNeeded();
    const auto& segments = cropRatioControl_->subviews();
    if (segments.size() > 1) {
        segments[0]->setAccessibilityLabel(standard);
        segments[1]->setAccessibilityLabel(square);
    }
}

void GXCameraController::placeAspectIndicator()
{
    // The dot is built on a pad and nowhere else, so on a phone this does nothing.
    if (!aspectIndicator_)
        return;
    // Centres the dot between shutter and album button. In a toolbar 768 high the shutter ends at
    // 416 and the album button starts at 653, so the dot goes to 416 + floor((237 - 8) / 2) = 530.
    const double shutterBottom = shutterButton_->frame().maxY();
    const double albumTop = albumButton_->frame().minY();
    aspectIndicator_->setFrame(
        with(aspectIndicator_->frame(), 20, shutterBottom + std::floor((albumTop - shutterBottom - 8) / 2)));
}

void GXCameraController::layoutAspectRatioViewsAnimated(bool animated)
{
    // The ratio may be changed before the view exists, and calling view() then would load it
    // early. The value is kept in aspectRatio_, and viewDidLoad lays it out.
    if (!showsAspectRatio_ || !isViewLoaded())
        return;
    const bool pad = isPad();
    // Repeated in each pass, since the toolbar's height and with it the gap between the buttons
    // changes when a pad is turned.
    placeAspectIndicator();
    const double W = view()->bounds().width();
    const double H = view()->bounds().height();
    // V is the thickness of the top and bottom bands, S that of the left and right ones. Both stay
    // 0 for the standard ratio, so the block below also folds the masks away. The ratio changes
    // the masks and buttons here, not the photo that deliverPhoto hands over.
    double V = 0;
    double S = 0;
    const bool square = aspectRatio_ != 0;
    if (standardButton_ && squareButton_) {
        standardButton_->setSelected(!square);
        squareButton_->setSelected(square);
    }
    if (square) {
        // The bands take up what the longer side has in excess. A pad of 1024 by 768 gets S = 128
        // and one of 768 by 1024 gets V = 128, both leaving 768 by 768. On the 568-high screen the
        // toolbar counts too: a view of 320 by 504 gives V = 42, and 504 - 100 - 84 leaves 320.
        if (ui::interfaceOrientationIsLandscape(interfaceOrientation()))
            S = std::floor((W - H) / 2);
        else if (pad)
            V = std::floor((H - W) / 2);
        else if (ui::Screen::mainScreen()->bounds().height() == 568)
            V = std::floor((H - W - kGXCameraToolbarHeight) / 2);
        else
            V = std::floor((H - kGXCameraToolbarHeight) / 8);
    }
    auto self = std::static_pointer_cast<GXCameraController>(shared_from_this());
    // The numbers are copied into the block, so the same block serves with and without animation
    // and does not depend on locals that have gone.
    auto frames = [self, W, H, V, S, pad, square] {
        self->topBlackout_->setFrame({0, 0, W, V});
        // On a phone the band ends at the toolbar's top edge, on a pad at the bottom of the view.
        self->bottomBlackout_->setFrame({0, pad ? H - V : H - V - kGXCameraToolbarHeight, W, V});
        self->leftBlackout_->setFrame({0, 0, S, H});
        self->rightBlackout_->setFrame({W - S, 0, S, H});
        if (self->aspectIndicator_ && self->standardButton_ && self->squareButton_) {
            auto& chosen = square ? self->squareButton_ : self->standardButton_;
            auto& other = square ? self->standardButton_ : self->squareButton_;
            // The dot stays put and the buttons move. With the dot at 530 the chosen button goes
            // to 530 + (8 - 44) / 2 = 512. Square then waits below at 512 + 44 + 2 = 558, or, if
            // Square is chosen, Standard waits above at 512 - 2 - 44 = 466.
            const ui::Rect dot = self->aspectIndicator_->frame();
            chosen->setFrame(with(chosen->frame(), chosen->frame().minX(),
                                  dot.minY() + (dot.height() - chosen->frame().height()) / 2));
            if (square)
                other->setFrame(with(other->frame(), other->frame().minX(),
                                     chosen->frame().minY() - kAspectButtonGap - other->frame().height()));
            else
                other->setFrame(with(other->frame(), other->frame().minX(), chosen->frame().maxY() + kAspectButtonGap));
        }
    };
    if (animated)
        ui::View::animateWithDuration(0.4, 0, ui::ViewAnimationOptionCurveEaseInOut, frames, nullptr);
    else
        ui::View::performWithoutAnimation(frames);
}

void GXCameraController::selectStandardAspect()
{
    aspectRatio_ = 0;
    layoutAspectRatioViewsAnimated(true);
}

void GXCameraController::selectSquareAspect()
{
    aspectRatio_ = 1;
    layoutAspectRatioViewsAnimated(true);
}

void GXCameraController::didChangeCameraSegmentIndex(ui::SegmentedControl& control)
{
    // An index other than 0 counts as square, so the ratio holds 0 or 1 whatever the control
    // reports.
    aspectRatio_ = control.selectedSegmentIndex() == 0 ? 0 : 1;
    layoutAspectRatioViewsAnimated(true);
}

void GXCameraController::updateFlashButton()
{
    const char* key = nullptr;
    switch (flashMode_) {
    case ui::CaptureFlashMode::Off:
        key = "IDS_FOLIVOSDK_CAMERA_FLASH_MODE_OFF_BUTTON_TITLE";
        break;
    case ui::CaptureFlashMode::On:
        key = "IDS_FOLIVOSDK_CAMERA_FLASH_MODE_ON_BUTTON_TITLE";
        break;
    case ui::CaptureFlashMode::Auto:
        key = "IDS_FOLIVOSDK_CAMERA_FLASH_MODE_AUTO_BUTTON_TITLE";
        break;
    }
    if (key)
        flashButton_->setTitle(cameraText(key), ui::ControlStateNormal);
    // Read back after the title is set, so the spoken label matches the mode shown.
    flashButton_->setAccessibilityLabel(flashButton_->titleForState(ui::ControlStateNormal));
}

void GXCameraController::cycleFlashSetting()
{
    // There is no device before the pipeline is built or after the screen has gone, and then the
    // mode stays as it was.
    auto device = stillCamera_ ? stillCamera_->inputCamera() : nullptr;
    if (!device)
        return;
    ns::ErrorPtr error;
    // A camera busy elsewhere keeps its mode; the cycle still moves on, as the platform allows.
    const bool locked = device->lockForConfiguration(&error);
    using Mode = ui::CaptureFlashMode;
    // Takes the first mode the device supports and keeps the present one if it supports neither.
    // The full round is Auto, On, Off, Auto; on a device without Auto, Off goes on to On, and the
    // button still switches between two modes.
    auto pick = [&](Mode first, Mode second) {
        if (device->isFlashModeSupported(first))
            flashMode_ = first;
        else if (device->isFlashModeSupported(second))
            flashMode_ = second;
    };
    switch (flashMode_) {
    case Mode::Auto:
        pick(Mode::On, Mode::Off);
        break;
    case Mode::On:
        pick(Mode::Off, Mode::Auto);
        break;
    case Mode::Off:
        pick(Mode::Auto, Mode::On);
        break;
    }
    device->setFlashMode(flashMode_);
    if (locked)
        device->unlockForConfiguration();
    updateFlashButton();
}

void GXCameraController::buildPipeline()
{
    using Position = ui::CaptureDevicePosition;
    auto available = [](Position p) { return ui::ImagePickerController::isCameraDeviceAvailable(p); };
    Position position = Position::Unspecified;
    // Preferences 0 and 1 ask for the back camera and 2 for the front one; each falls back on the
    // other if its own is missing. Another value, or a device without cameras, leaves the position
    // unspecified.
    if (preferredPosition_ == 0 || preferredPosition_ == 1)
        position = available(Position::Back)    ? Position::Back
                   : available(Position::Front) ? Position::Front
                                                : Position::Unspecified;
    else if (preferredPosition_ == 2)
        position = available(Position::Front)  ? Position::Front
                   : available(Position::Back) ? Position::Back
                                               : Position::Unspecified;
    stillCamera_ = ui::StillCamera::create(captureSessionPreset_, position);
    stillCamera_->setOutputImageOrientation(interfaceOrientation());

    auto levels = std::make_shared<ui::LevelsFilter>();
    levels->setMin(16.0 / 255.0, 0.89, 1.0);
    auto saturation = std::make_shared<ui::SaturationFilter>();
    saturation->setSaturation(1.05);
    stillCamera_->addTarget(levels);
    stillCamera_->addTarget(saturation);
    levels->addTarget(cameraView_);
    saturation->addTarget(cameraView_);
    // Photos are captured through this filter, and takeCameraPhoto does nothing while it is unset.
    finalFilter_ = saturation;

    if (auto device = stillCamera_->inputCamera(); device && device->hasFlash()) {
        // The device may hold a different mode from the one the person chose before leaving this
        // screen. The platform allows the change while the configuration is locked, hence the lock
        // and unlock around it.
        if (device->flashMode() != flashMode_) {
            ns::ErrorPtr error;
            if (device->lockForConfiguration(&error)) {
                device->setFlashMode(flashMode_);
                device->unlockForConfiguration();
            }
        }
        flashButton_->setImage(kitImage("camera_icon_flash"), ui::ControlStateNormal);
        updateFlashButton();
        flashButton_->setHidden(false);
    }
    stillCamera_->startCameraCapture();
    // Enabled last, when the camera and the filter that takeCameraPhoto needs are both in place.
    shutterButton_->setEnabled(true);
}

cg::Image GXCameraController::fixCameraOrientationOfImage(const cg::Image& image)
{
    const auto orientation = image.orientation();
    // Images tagged Left or Right are redrawn; an empty image or one with another tag is returned
    // as it came.
    if (!image || (orientation != cg::ImageOrientation::Left && orientation != cg::ImageOrientation::Right))
        return image;
    const int width = int(std::floor(image.size().width));
    const int height = int(std::floor(image.size().height));
    if (width < 1 || height < 1)
        return image;
    // The context is given a format with alpha, so an image without one, as a JPEG usually is, is
    // drawn into RGBA.
    const auto format = cg::hasAlpha(image.format()) ? image.format() : cg::PixelFormat::RGBA8Premultiplied;
    auto context = cg::BitmapContext::create(width, height, format, cg::Origin::BottomLeft);
    // The turn swings the picture out of the bitmap and the shift brings it back. For a result of
    // 3024 by 4032 the stored picture is 4032 by 3024: under Right a point x, y lands at 3024 - y,
    // x, so the corner 4032, 3024 goes to 0, 4032. Under Left it lands at y, 4032 - x, and the
    // same corner goes to 3024, 0. Shifting after the turn would move along the turned axes.
    if (orientation == cg::ImageOrientation::Right) {
        context->translateCTM(width, 0);
        context->rotateCTM(std::numbers::pi / 2);
    } else {
        context->translateCTM(0, height);
        context->rotateCTM(-std::numbers::pi / 2);
    }
    // The bitmap as stored, its tag set aside.
    context->drawImage(image.withScale(1, cg::ImageOrientation::Up), {0, 0, double(height), double(width)});
    return context->makeImage().withScale(1, orientation);
}

void GXCameraController::takeCameraPhoto()
{
    // One photo at a time, and none until buildPipeline has set both the camera and the filter.
    if (photoInProgress_ || !stillCamera_ || !finalFilter_)
        return;
    photoInProgress_ = true;
    // Blocks the whole view, toolbar included, while the photo is under way. The paths that end a
    // photo must turn it on again, or the screen stays dead to touch.
    view()->setUserInteractionEnabled(false);
    shutterButton_->setEnabled(false);
    auto self = std::static_pointer_cast<GXCameraController>(shared_from_this());
    std::weak_ptr<GXCameraController> weak = self;
    // White rises for 0.2 s, and behind it the preview gives way to the spinner. At 0.5 s the
    // white starts to fade over 0.3 s, so the spinner shows until the photo is ready.
    ui::View::animateWithDuration(
        0.2, 0, ui::ViewAnimationOptionCurveEaseInOut, [self] { self->obscureView_->setAlpha(1); },
        [weak](bool) {
            if (auto camera = weak.lock()) {
                camera->cameraView_->setHidden(true);
                camera->spinner_->startAnimating();
            }
        });
    // Held weakly, so the delay by itself does not keep a closed camera alive.
    ns::dispatch::after(std::chrono::milliseconds(500), ns::dispatch::mainQueue(), [weak] {
        auto camera = weak.lock();
        if (!camera)
            return;
        ui::View::animateWithDuration(
            0.3, 0, ui::ViewAnimationOptionCurveEaseInOut, [camera] { camera->obscureView_->setAlpha(0); }, nullptr);
    });

    auto metadata = stillCamera_->currentCaptureMetadata();
    // Replaces the orientation recorded by the capture before the metadata goes to the library
    // with the JPEG.
    metadata->setObject(ns::Value(1), "Orientation");
    // Copied now, so changing the setting during the capture does not affect this photo.
    const bool save = saveImagesToCameraRoll_;
    stillCamera_->capturePhotoAsJPEGProcessedUpToFilter(
        finalFilter_, [self, metadata, save](const ns::Data& jpeg, const ns::ErrorPtr& error) mutable {
            // The worker keeps nothing of the camera: each step hands it on, so it ends on the main thread.
            auto camera = std::move(self);
            // A capture that reports no error but brings no bytes counts as failed too.
            if (error || jpeg.empty()) {
                ui::runOnMainQueueWithoutDeadlocking([camera = std::move(camera)] { camera->photoFailed(); });
                return;
            }
            if (!save) {
                ui::runOnMainQueueWithoutDeadlocking([camera = std::move(camera), jpeg] {
                    const cg::Image photo = decodedPhoto(jpeg);
                    if (!photo) {
                        camera->photoFailed();
                        return;
                    }
                    // Touch and shutter come back before the hand-over, so the camera is ready if
                    // the delegate leaves it on screen.
                    camera->shutterButton_->setEnabled(true);
                    camera->view()->setUserInteractionEnabled(true);
                    camera->deliverPhoto(photo);
                });
                return;
            }
            // The write's own error is not looked at: the look-up by its address decides.
            ui::AssetsLibrary::writeImageDataToSavedPhotosAlbum(
                jpeg, metadata,
                [camera = std::move(camera), jpeg](std::optional<std::string> url, const ns::ErrorPtr&) mutable {
                    ui::runOnMainQueueWithoutDeadlocking([camera = std::move(camera), jpeg, url] {
                        camera->shutterButton_->setEnabled(true);
                        camera->view()->setUserInteractionEnabled(true);
                        // Uses the JPEG still in memory when the library's copy cannot be found or
                        // read, so a failed save does not cost the person the photo. If the JPEG
                        // cannot be decoded either, the photo counts as failed.
                        auto fallback = [camera, jpeg] {
                            if (const cg::Image photo = decodedPhoto(jpeg))
                                camera->deliverPhoto(photo);
                            else
                                camera->photoFailed();
                        };
                        ui::AssetsLibrary::assetForURL(
                            url.value_or(std::string()),
                            [camera, fallback](ui::PhotoAssetPtr asset) {
                                // Stays empty when there is no asset, so the one test below covers
                                // a missing asset and a missing image.
                                ui::AssetRepresentation found;
                                if (asset)
                                    found = asset->defaultRepresentation();
                                if (!found.fullResolutionImage) {
                                    fallback();
                                    return;
                                }
                                // The library gives scale and orientation apart from the pixels,
                                // so they are attached here. This image does not pass through
                                // fixCameraOrientationOfImage, unlike a decoded JPEG.
                                camera->deliverPhoto(
                                    found.fullResolutionImage.withScale(found.scale, found.orientation));
                            },
                            [fallback](const ns::ErrorPtr&) { fallback(); });
                    });
                });
        });
}

// The JPEG decoded and turned upright; none when it cannot be read.
cg::Image GXCameraController::decodedPhoto(const ns::Data& jpeg)
{
    // Unreadable data makes the decoder throw. It is caught here, so callers test for an empty
    // image and no exception escapes into the main queue.
    try {
        return fixCameraOrientationOfImage(cg::decodeImage(jpeg.vector()));
    } catch (const cg::ImageError& e) {
        // The camera's own encoder wrote it; a photo that cannot be read is no photo to hand over.
        ns::logWarning(std::string("The photo cannot be read: ") + e.what());
        return {};
    }
}

void GXCameraController::deliverPhoto(const cg::Image& photo)
{
    // The delegate is called while photoInProgress_ is still set, so a shot started from inside
    // the call is refused. If the delegate has gone the photo is dropped, but the camera is still
    // made ready again.
    if (auto delegate = delegate_.lock())
        delegate->cameraPickerController(*this, photo);
    didFinishTakingCameraPhoto();
}

// A photo that could not be taken is not handed over; the camera is ready for another.
void GXCameraController::photoFailed()
{
    // The screen may have disappeared during the capture and taken the camera with it; the shutter
    // then stays off until buildPipeline runs again.
    shutterButton_->setEnabled(stillCamera_ != nullptr);
    view()->setUserInteractionEnabled(true);
    didFinishTakingCameraPhoto();
}

void GXCameraController::didFinishTakingCameraPhoto()
{
    photoInProgress_ = false;
    cleanupPhotoInProgressViews();
}

void GXCameraController::cleanupPhotoInProgressViews()
{
    // The three views below are created in viewDidLoad and are null before it.
    if (!isViewLoaded())
        return;
    cameraView_->setHidden(false);
    obscureView_->setAlpha(0);
    spinner_->stopAnimating();
}

void GXCameraController::goAlbum()
{
    // Read anew at each tap, since access can change after the button was built; that is why
    // Restricted is tested here as well, although it hides the button. An undecided status goes on
    // to the delegate.
    const ui::AuthorizationStatus status = ui::AssetsLibrary::authorizationStatus();
    if (status == ui::AuthorizationStatus::Restricted)
        return;
    if (status == ui::AuthorizationStatus::Denied) {
        presentViewController(GXAlertUtilities::okButtonAlertControllerWithTitle(
                                  cameraText("IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_TITLE"),
                                  cameraText("IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE"),
                                  ui::AlertControllerStyle::Alert),
                              true);
        return;
    }
    if (auto delegate = delegate_.lock())
        delegate->cameraPickerControllerShouldShowSavedPhotos(*this);
}

void GXCameraController::closeCamera()
{
    // Tells the delegate and does not dismiss anything; with no delegate the tap has no effect.
    if (auto delegate = delegate_.lock())
        delegate->cameraPickerControllerDidCancel(*this);
}

void GXCameraController::viewWillAppear(bool animated)
{
    GXViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        if (isPad()) {
            navigation->setNavigationBarHidden(true, false);
        } else {
            // These colours apply to the navigation container's bar, which other screens in it
            // share, so viewWillDisappear has to undo them.
            auto bar = navigation->navigationBar();
            cg::TextAttributes title;
            title.foregroundColor = ui::Color{1, 1, 1, 1};
            bar->setTitleTextAttributes(title);
            bar->setTintColor(ui::Color{1, 1, 1, 1});
            bar->setBarTintColor(ui::Color{0, 0, 0, 1});
            // With an opaque bar the view begins below it, which is what the toolbar's position in
            // buildToolbar counts on.
            bar->setTranslucent(false);
            // The extra layer belongs to the kit's own bar; with a plain bar this part is skipped.
            if (auto kitBar = std::dynamic_pointer_cast<GXNavigationBar>(bar)) {
                kitBar->setObscureLayerBackgroundColor(cg::Color{0, 0, 0, 1});
                kitBar->setObscureLayerOpacity(1);
            }
            navigation->setNavigationBarHidden(false, true);
        }
    }
    // Removes the white view and the spinner that a photo may have left behind, so the preview is
    // visible on return.
    cleanupPhotoInProgressViews();
}

void GXCameraController::viewDidAppear(bool animated)
{
    GXViewController::viewDidAppear(animated);
    // Weak, because this object keeps the observers and a strong pointer in their handlers would
    // keep it alive in turn. The handlers also test stillCamera_, which is null until the pipeline
    // is built.
    std::weak_ptr<GXCameraController> weak = std::static_pointer_cast<GXCameraController>(shared_from_this());
    auto& center = ns::NotificationCenter::defaultCenter();
    // Assigning ends the pair of an earlier appearance first.
    resignActiveObserver_ =
        center.addObserver(ui::ApplicationWillResignActiveNotification, nullptr, [weak](const ns::Notification&) {
            if (auto camera = weak.lock(); camera && camera->stillCamera_)
                camera->stillCamera_->stopCameraCapture();
        });
    becomeActiveObserver_ =
        center.addObserver(ui::ApplicationDidBecomeActiveNotification, nullptr, [weak](const ns::Notification&) {
            if (auto camera = weak.lock(); camera && camera->stillCamera_)
                camera->stillCamera_->startCameraCapture();
        });
    auto self = std::static_pointer_cast<GXCameraController>(shared_from_this());
    // Runs on a later turn of the main queue, so this method returns first. The block holds the
    // controller until the pipeline is built.
    ns::dispatch::async(ns::dispatch::mainQueue(), [self] { self->buildPipeline(); });
}

void GXCameraController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    // The masks are worked out from the view's present bounds, so a turn of the device or a change
    // in the bar's height needs a new pass.
    layoutAspectRatioViewsAnimated(false);
}

void GXCameraController::viewWillDisappear(bool animated)
{
    GXViewController::viewWillDisappear(animated);
    auto navigation = navigationController();
    // Without a navigation container viewWillAppear coloured no bar, so there is nothing to put
    // back.
    if (!navigation)
        return;
    auto bar = navigation->navigationBar();
    // Fixed colours are set, not the ones the bar had before the camera opened. Without this the
    // next screen would inherit the black bar with its white title.
    cg::TextAttributes title;
    title.foregroundColor = kBarTitle;
    title.font = cg::Font::systemFont(17);
    bar->setTitleTextAttributes(title);
    bar->setTintColor(FolivoColor::folivoBlueColor());
    bar->setBarTintColor(ui::Color{1, 1, 1, 0.33});
    bar->setTranslucent(true);
    if (auto kitBar = std::dynamic_pointer_cast<GXNavigationBar>(bar))
        kitBar->resetColors();
}

void GXCameraController::viewDidDisappear(bool animated)
{
    GXViewController::viewDidDisappear(animated);
    cleanupPhotoInProgressViews();
    // Capture is stopped before the pipeline is let go. The null pointer then makes the observers,
    // the flash button and the shutter do nothing until the next appearance builds a new one.
    if (stillCamera_)
        stillCamera_->stopCameraCapture();
    stillCamera_ = nullptr;
}
