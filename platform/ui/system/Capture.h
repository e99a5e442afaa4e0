#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/InterfaceOrientation.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

// With the platform's values.
enum class CaptureDevicePosition : long { Unspecified = 0, Back = 1, Front = 2 };
enum class CaptureFlashMode : long { Off = 0, On = 1, Auto = 2 };

inline constexpr const char kCaptureSessionPresetPhoto[] = "AVCaptureSessionPresetPhoto";

// One camera of the device (AVCaptureDevice). Its flash changes only while it is locked for configuration.
// While running it hands each frame to the handler on the main queue; a still is the frame of the moment,
// answered on any queue.
class CaptureDevice {
public:
    using FrameHandler = std::function<void(const cg::Image&)>;
    using StillHandler = std::function<void(const cg::Image&, const ns::ErrorPtr&)>;

    virtual ~CaptureDevice() = default;
    virtual CaptureDevicePosition position() const = 0;
    virtual bool hasFlash() const = 0;
    virtual bool isFlashModeSupported(CaptureFlashMode mode) const = 0;
    virtual CaptureFlashMode flashMode() const = 0;
    virtual void setFlashMode(CaptureFlashMode mode) = 0;
    [[nodiscard]] virtual bool lockForConfiguration(ns::ErrorPtr* error) = 0;
    virtual void unlockForConfiguration() = 0;

    virtual void startRunning(const std::string& preset, FrameHandler frames) = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;
    // The metadata of the current frame (Exif and TIFF dictionaries and the like).
    virtual ns::DictionaryPtr metadata() const = 0;
    virtual void captureStillImage(StillHandler completion) = 0;
};

// What takes the frames of a source or a filter.
class ImageInput {
public:
    virtual ~ImageInput() = default;
    virtual void newFrame(const cg::Image& frame) = 0;
};

// What hands its frames on to targets, each one getting every frame.
class ImageOutput {
public:
    virtual ~ImageOutput() = default;
    void addTarget(std::shared_ptr<ImageInput> target) { targets_.push_back(std::move(target)); }
    void removeAllTargets() { targets_.clear(); }
    const std::vector<std::shared_ptr<ImageInput>>& targets() const { return targets_; }

protected:
    void deliver(const cg::Image& frame) const;

private:
    std::vector<std::shared_ptr<ImageInput>> targets_;
};

// A filter between a source and its targets. Frames are worked on the CPU, in straight (unpremultiplied) colour
// per channel of 8 bits, alpha kept.
class ImageFilter : public ImageOutput, public ImageInput {
public:
    void newFrame(const cg::Image& frame) override { deliver(filtered(frame)); }
    // The frame as this filter makes it, in RGBA.
    [[nodiscard]] cg::Image filtered(const cg::Image& frame) const;

protected:
    // One pixel's straight channels, 0 to 1, changed in place.
    virtual void apply(double& r, double& g, double& b) const = 0;
};

// out = clamp((in − min) / (max − min))^(1/γ), per channel.
class LevelsFilter : public ImageFilter {
public:
    void setMin(double min, double gamma, double max);
    double minimum() const { return min_; }
    double gamma() const { return gamma_; }
    double maximum() const { return max_; }

protected:
    void apply(double& r, double& g, double& b) const override;

private:
    double min_ = 0;
    double gamma_ = 1;
    double max_ = 1;
};

// out = L + s·(c − L), L = 0.2125 r + 0.7154 g + 0.0721 b, clamped.
class SaturationFilter : public ImageFilter {
public:
    double saturation() const { return saturation_; }
    void setSaturation(double saturation) { saturation_ = saturation; }

protected:
    void apply(double& r, double& g, double& b) const override;

private:
    double saturation_ = 1;
};

// A view that shows the latest frame of its inputs, filling itself and cutting what lies over.
class CameraPreviewView : public ImageView, public ImageInput {
public:
    static std::shared_ptr<CameraPreviewView> create(const Rect& frame);
    const char* className() const override { return "CameraPreviewView"; }
    void newFrame(const cg::Image& frame) override { setImage(frame); }

protected:
    friend class View;
    CameraPreviewView() = default;
};

// A still camera (the GPU image library's still-camera source) on the device's camera at a position: its
// frames go to its targets while it captures, and a photo is one JPEG of the frame of the moment processed up
// to one of its filters. Without a camera at that position it has no device and nothing flows. Main thread.
class StillCamera : public ImageOutput, public std::enable_shared_from_this<StillCamera> {
public:
    using PhotoHandler = std::function<void(const ns::Data& jpeg, const ns::ErrorPtr& error)>;

    static std::shared_ptr<StillCamera> create(std::string preset, CaptureDevicePosition position);
    ~StillCamera() override;

    const std::string& captureSessionPreset() const { return preset_; }
    CaptureDevicePosition position() const { return position_; }
    InterfaceOrientation outputImageOrientation() const { return orientation_; }
    void setOutputImageOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }
    const std::shared_ptr<CaptureDevice>& inputCamera() const { return device_; }

    // A camera has one session: the source that starts it last takes its frames, and an older source's stop or
    // end leaves it running.
    void startCameraCapture();
    void stopCameraCapture();
    bool isCapturing() const;
    // A copy of the current frame's metadata; empty without a camera.
    ns::DictionaryPtr currentCaptureMetadata() const;
    // The completion runs on a worker queue, holding what it captured; with no camera, or a filter that is not
    // among this source's, it gets an error and no data.
    void capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<ImageFilter>& filter, PhotoHandler completion);

private:
    StillCamera() = default;

    std::string preset_;
    CaptureDevicePosition position_ = CaptureDevicePosition::Unspecified;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    std::shared_ptr<CaptureDevice> device_;
};

// Runs the block on the main queue: at once when already on the main thread, else queued.
void runOnMainQueueWithoutDeadlocking(std::function<void()> block);

} // namespace ui
