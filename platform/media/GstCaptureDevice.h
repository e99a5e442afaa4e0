#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/system/Capture.h"

#include <memory>
#include <string>
#include <vector>

namespace media {

class FrameHandOff;
class VideoSource;

// One camera's stream: its source into an appsink, started and stopped on a queue of its own (opening a camera
// takes a while), each frame reaching the handler on the main queue at the camera's rate, the latest only when the
// main thread is behind. A still is the latest frame, or the next one before the first. It has no flash. A camera
// that fails while running (unplugged, taken) stops, and a still asked then fails.
class GstCaptureDevice : public ui::CaptureDevice, public std::enable_shared_from_this<GstCaptureDevice> {
public:
    GstCaptureDevice(std::shared_ptr<VideoSource> source, ui::CaptureDevicePosition position);
    ~GstCaptureDevice() override;

    ui::CaptureDevicePosition position() const override { return position_; }
    bool hasFlash() const override { return false; }
    bool isFlashModeSupported(ui::CaptureFlashMode mode) const override { return mode == ui::CaptureFlashMode::Off; }
    ui::CaptureFlashMode flashMode() const override { return ui::CaptureFlashMode::Off; }
    void setFlashMode(ui::CaptureFlashMode) override {}
    [[nodiscard]] bool lockForConfiguration(ns::ErrorPtr*) override { return true; }
    void unlockForConfiguration() override {}

    void startRunning(const std::string& preset, FrameHandler frames) override;
    void stopRunning() override;
    bool isRunning() const override { return running_; }
    ns::DictionaryPtr metadata() const override;
    void captureStillImage(StillHandler completion) override;

    class Stream;

private:
    void frameArrived(const cg::Image& frame);
    void failed(const std::string& reason);
    void answerStills(const cg::Image& frame, const ns::ErrorPtr& error);

    std::shared_ptr<VideoSource> source_;
    ui::CaptureDevicePosition position_;
    ns::dispatch::QueuePtr queue_;
    // The main thread's.
    bool running_ = false;
    FrameHandler handler_;
    std::shared_ptr<Stream> stream_;
    std::vector<StillHandler> stills_;
    cg::Image last_;
};

} // namespace media
