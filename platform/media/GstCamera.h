#pragma once

#include "platform/ui/system/ImagePickerController.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace media {

// One camera as GStreamer offers it.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual std::string name() const = 0;
    // A new element (a source, or a bin with one source pad) giving the camera's frames; null when it cannot be made.
    // The caller owns it.
    virtual GstElement* createElement() const = 0;
    // Whether this process may open it.
    virtual ui::AuthorizationStatus access() const = 0;
};

// The cameras there are, in a stable order.
class VideoSources {
public:
    virtual ~VideoSources() = default;
    virtual std::vector<std::shared_ptr<VideoSource>> sources() = 0;
};

// GStreamer's device monitor on "Video/Source": the desktop's V4L2 cameras, each read through v4l2src. It asks the
// devices each time, so a camera plugged in later is there the next time.
std::shared_ptr<VideoSources> deviceMonitorSources();

// The cameras behind the image picker and the still camera. A desktop's camera faces its person: the first is the
// front camera (and the one of an unspecified position), a second the back one. Without a camera nothing is
// available and the access is not yet asked, as on a device without one; a camera this process may not open
// is denied. A saved photo goes to the photo library (the pictures folder) as JPEG.
class GstCameraDevice : public ui::CameraDevice {
public:
    explicit GstCameraDevice(std::shared_ptr<VideoSources> sources);
    bool isAvailable() override;
    ui::AuthorizationStatus authorizationStatusForVideo() override;
    // Nothing to ask on a desktop: the answer is the access there is, on a queue of its own.
    void requestAccessForVideo(std::function<void(bool granted)> completion) override;
    bool isCameraDeviceAvailable(ui::CaptureDevicePosition position) override;
    std::shared_ptr<ui::CaptureDevice> captureDeviceAtPosition(ui::CaptureDevicePosition position) override;
    void saveToSavedPhotosAlbum(const cg::Image& image) override;

private:
    std::shared_ptr<VideoSources> sources_;
};

} // namespace media
