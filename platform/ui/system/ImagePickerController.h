#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/Capture.h"
#include "platform/ui/containers/NavigationController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ImagePickerController;

// With the platform's values.
enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What a pick gives: the library's reference URL of a picture, or a photo just taken.
struct ImagePickerMediaInfo {
    std::optional<std::string> referenceURL;
    cg::Image originalImage;
};

class ImagePickerControllerDelegate : public NavigationControllerDelegate {
public:
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo&)
    {
    }
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

// The cameras and the saved-photos album they save to. The desktop has no camera: the least one is never
// available, has no camera at any position, its authorisation is not yet asked and a request is refused, and
// what it saves is recorded in memory.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    virtual bool isAvailable() = 0;
    virtual AuthorizationStatus authorizationStatusForVideo() = 0;
    // Asks the person for the cameras; the answer comes on the camera's own queue, never the caller's.
    virtual void requestAccessForVideo(std::function<void(bool granted)> completion) = 0;
    virtual bool isCameraDeviceAvailable(CaptureDevicePosition position) = 0;
    // Null where there is no camera.
    virtual std::shared_ptr<CaptureDevice> captureDeviceAtPosition(CaptureDevicePosition position) = 0;
    virtual void saveToSavedPhotosAlbum(const cg::Image& image) = 0;
};

class LeastCamera : public CameraDevice {
public:
    bool isAvailable() override { return false; }
    AuthorizationStatus authorizationStatusForVideo() override { return AuthorizationStatus::NotDetermined; }
    void requestAccessForVideo(std::function<void(bool granted)> completion) override;
    bool isCameraDeviceAvailable(CaptureDevicePosition) override { return false; }
    std::shared_ptr<CaptureDevice> captureDeviceAtPosition(CaptureDevicePosition) override { return nullptr; }
    void saveToSavedPhotosAlbum(const cg::Image& image) override { saved_.push_back(image); }
    const std::vector<cg::Image>& saved() const { return saved_; }

private:
    std::vector<cg::Image> saved_;
};

// Saves to the camera's album (UIImageWriteToSavedPhotosAlbum, without a completion).
void imageWriteToSavedPhotosAlbum(const cg::Image& image);

// The system image picker, a navigation controller. From the photo library it shows the saved-photos album
// as a grid in name order, each thumbnail decoded off the main thread, with Cancel in its bar; a tap on a
// picture picks it. The camera's screen is the camera's own: only a camera delivers its photo.
class ImagePickerController : public NavigationController {
public:
    static std::shared_ptr<ImagePickerController> create();
    const char* className() const override { return "ImagePickerController"; }

    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
    static bool isCameraDeviceAvailable(CaptureDevicePosition position);
    // Null restores the least camera.
    static void setCameraDevice(std::shared_ptr<CameraDevice> camera);
    static std::shared_ptr<CameraDevice> cameraDevice();

    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerControllerSourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // Also the navigation controller's delegate.
    std::shared_ptr<ImagePickerControllerDelegate> imagePickerDelegate() const { return pickerDelegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate);

    // What the picker's screens (and a camera) report.
    void finishPicking(const ImagePickerMediaInfo& info);
    void cancel();
    // Where thumbnails are decoded; a caller can wait for them by syncing onto it.
    const ns::dispatch::QueuePtr& thumbnailQueue() const { return thumbnails_; }

protected:
    friend class ViewController;
    ImagePickerController() = default;

private:
    void showSource();

    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
    ns::dispatch::QueuePtr thumbnails_;
};

} // namespace ui
