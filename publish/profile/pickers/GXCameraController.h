#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/system/Capture.h"
#include "publish/kit/GXViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
class SegmentedControl;
class SwipeGestureRecognizer;
} // namespace ui

// The height of the camera's bottom band on phones; the kit's crop screen uses it for its bars.
extern const double kGXCameraToolbarHeight;

class GXCameraController;

// What the camera tells its presenter; every call is optional.
class GXCameraControllerDelegate {
public:
    virtual ~GXCameraControllerDelegate() = default;
    // A photo was taken: the whole frame, whatever the mask showed.
    virtual void cameraPickerController(GXCameraController& /*camera*/, const cg::Image& /*didFinishPickingImage*/) {}
    // Close was tapped (phones).
    virtual void cameraPickerControllerDidCancel(GXCameraController&) {}
    // The album button was tapped and photo access is not denied. The camera passes itself along.
    virtual void cameraPickerControllerShouldShowSavedPhotos(GXCameraController&) {}
};

// The kit's full-screen camera: a filtered live preview, a Standard or Square framing mask (the photo is never
// cropped), the flash cycle, the way to the albums and one photo at a time, written into the saved photos by
// default before it is handed over. Shown as the root of a GXNavigationController. Main thread.
class GXCameraController : public GXViewController {
public:
    static std::shared_ptr<GXCameraController> create();
    const char* className() const override { return "GXCameraController"; }

    // (granted, video authorisation status); nothing is asked without a completion. After a request the
    // completion runs on the queue the camera answers on, else at once.
    static void requestCameraAccessWithCompletion(std::function<void(bool granted, long status)> completion);

    std::shared_ptr<GXCameraControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXCameraControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool saveImagesToCameraRoll() const { return saveImagesToCameraRoll_; }
    void setSaveImagesToCameraRoll(bool save) { saveImagesToCameraRoll_ = save; }
    bool showsAspectRatio() const { return showsAspectRatio_; }
    void setShowsAspectRatio(bool shows) { showsAspectRatio_ = shows; }
    // 0 standard (the whole frame), any other value square.
    long aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(long ratio) { aspectRatio_ = ratio; }
    const std::string& captureSessionPreset() const { return captureSessionPreset_; }
    void setCaptureSessionPreset(std::string preset) { captureSessionPreset_ = std::move(preset); }
    // 0 unspecified, 1 back, 2 front.
    long preferredCaptureDevicePosition() const { return preferredPosition_; }
    void setPreferredCaptureDevicePosition(long position) { preferredPosition_ = position; }
    ui::CaptureFlashMode flashMode() const { return flashMode_; }

    const std::shared_ptr<ui::CameraPreviewView>& cameraView() const { return cameraView_; }
    const std::shared_ptr<ui::StillCamera>& stillCamera() const { return stillCamera_; }
    const std::shared_ptr<ui::ImageFilter>& finalFilter() const { return finalFilter_; }
    const std::shared_ptr<ui::View>& toolbarView() const { return toolbarView_; }
    const std::shared_ptr<ui::Button>& cameraShutterButton() const { return shutterButton_; }
    const std::shared_ptr<ui::Button>& flashButton() const { return flashButton_; }
    const std::shared_ptr<ui::Button>& albumButton() const { return albumButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::View>& topBlackoutView() const { return topBlackout_; }
    const std::shared_ptr<ui::View>& bottomBlackoutView() const { return bottomBlackout_; }
    const std::shared_ptr<ui::View>& leftBlackoutView() const { return leftBlackout_; }
    const std::shared_ptr<ui::View>& rightBlackoutView() const { return rightBlackout_; }
    const std::shared_ptr<ui::View>& cameraCaptureObscureView() const { return obscureView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& cameraDelayActivityIndicatorView() const { return spinner_; }
    const std::shared_ptr<ui::View>& aspectIndicator() const { return aspectIndicator_; }
    const std::shared_ptr<ui::Button>& standardAspectButton() const { return standardButton_; }
    const std::shared_ptr<ui::Button>& squareAspectButton() const { return squareButton_; }
    const std::shared_ptr<ui::SegmentedControl>& cropRatioControl() const { return cropRatioControl_; }

    // The controls' actions.
    void closeCamera();
    void takeCameraPhoto();
    void cycleFlashSetting();
    void goAlbum();
    void selectStandardAspect();
    void selectSquareAspect();
    void didChangeCameraSegmentIndex(ui::SegmentedControl& control);

    void layoutAspectRatioViewsAnimated(bool animated);
    void updateFlashButton();
    // Left and right photos are redrawn upright at scale 1, keeping their tag; all others come back as given.
    [[nodiscard]] static cg::Image fixCameraOrientationOfImage(const cg::Image& image);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

protected:
    friend class ui::ViewController;
    GXCameraController();

private:
    void buildPipeline();
    // The steps of viewDidLoad, in the order it takes them.
    void buildCloseButton(const std::shared_ptr<GXCameraController>& self);
    void buildPreviewViews(ui::View& root, bool pad, double W, double H);
    void buildToolbar(ui::View& root, bool pad, double W, double H);
    void buildToolbarButtons(const std::shared_ptr<GXCameraController>& self, bool pad);
    void buildBlackoutMasks(ui::View& root, bool pad, double W, double H);
    void buildPadAspectButtons(const std::shared_ptr<GXCameraController>& self, ui::View& root);
    void buildPhoneAspectControl(const std::shared_ptr<GXCameraController>& self);
    void placeAspectIndicator();
    [[nodiscard]] static cg::Image decodedPhoto(const ns::Data& jpeg);
    void deliverPhoto(const cg::Image& photo);
    void photoFailed();
    void didFinishTakingCameraPhoto();
    void cleanupPhotoInProgressViews();

    std::weak_ptr<GXCameraControllerDelegate> delegate_;
    bool saveImagesToCameraRoll_ = true;
    bool showsAspectRatio_ = true;
    long aspectRatio_ = 0;
    std::string captureSessionPreset_ = ui::kCaptureSessionPresetPhoto;
    long preferredPosition_ = 1;
    ui::CaptureFlashMode flashMode_ = ui::CaptureFlashMode::Off;
    bool photoInProgress_ = false;

    std::shared_ptr<ui::CameraPreviewView> cameraView_;
    std::shared_ptr<ui::StillCamera> stillCamera_;
    std::shared_ptr<ui::ImageFilter> finalFilter_;
    std::shared_ptr<ui::View> toolbarView_;
    std::shared_ptr<ui::Button> shutterButton_;
    std::shared_ptr<ui::Button> flashButton_;
    std::shared_ptr<ui::Button> albumButton_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::View> topBlackout_;
    std::shared_ptr<ui::View> bottomBlackout_;
    std::shared_ptr<ui::View> leftBlackout_;
    std::shared_ptr<ui::View> rightBlackout_;
    std::shared_ptr<ui::View> obscureView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::View> aspectIndicator_;
    std::shared_ptr<ui::Button> standardButton_;
    std::shared_ptr<ui::Button> squareButton_;
    std::shared_ptr<ui::SegmentedControl> cropRatioControl_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeUp_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeDown_;
    ns::Connection resignActiveObserver_;
    ns::Connection becomeActiveObserver_;
};
