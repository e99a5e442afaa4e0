/*
 * Carries camera frames from a device through a StillCamera to its targets: filters that rework
 * the pixels and pass them on, and views that show them. A table shared by the StillCamera objects
 * records which of them holds each device, and starting and stopping go through it, so an outdated
 * source cannot end its successor's session. Photos take a separate path: a still runs through the
 * same filter graph on a worker queue, is encoded as JPEG and reaches the completion there.
 */
#include "platform/ui/system/Capture.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/system/ImagePickerController.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

namespace ui {

void ImageOutput::deliver(const cg::Image& frame) const
{
    // A copy: a target may change this output's targets as it takes the frame.
    const auto targets = targets_;
    for (const auto& target : targets)
        target->newFrame(frame);
}

cg::Image ImageFilter::filtered(const cg::Image& frame) const
{
    if (!frame)
        return frame;
    cg::Image out = frame.converted(cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* pixels = out.mutableData();
    for (int y = 0; y < out.height(); ++y) {
        std::uint8_t* p = pixels + std::size_t(y) * out.bytesPerRow();
        for (int x = 0; x < out.width(); ++x, p += 4) {
            const int a = p[3];
            // A fully transparent pixel has no colour to recover, and the division by alpha below
            // needs a nonzero value.
            if (a == 0)
                continue;
            double rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = std::min(1.0, double(p[c]) / a);
            apply(rgb[0], rgb[1], rgb[2]);
            // The clamp lets apply overshoot, and multiplying by alpha again keeps each channel at
            // or below it. For example, 64 at alpha 128 is 0.5 straight; if apply makes that 0.25,
            // 32 is stored.
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::lround(std::clamp(rgb[c], 0.0, 1.0) * a));
        }
    }
    return out.withScale(frame.scale(), frame.orientation());
}

void LevelsFilter::setMin(double min, double gamma, double max)
{
    min_ = min;
    gamma_ = gamma;
    max_ = max;
}

void LevelsFilter::apply(double& r, double& g, double& b) const
{
    const double span = max_ - min_;
    for (double* c : {&r, &g, &b}) {
        // With min 0.2 and max 0.7, a channel of 0.45 gives level 0.5, and gamma 2 lifts that to
        // about 0.71. When max is not above min the division is avoided and the channel becomes a
        // threshold at max. A gamma of zero or less leaves the level linear.
        const double level = span > 0 ? std::clamp((*c - min_) / span, 0.0, 1.0) : (*c >= max_ ? 1.0 : 0.0);
        *c = gamma_ > 0 ? std::pow(level, 1 / gamma_) : level;
    }
}

void SaturationFilter::apply(double& r, double& g, double& b) const
{
    const double luminance = 0.2125 * r + 0.7154 * g + 0.0721 * b;
    // Saturation 0 gives grey, 1 changes nothing and more pushes channels away from the luminance.
    // Pure red has luminance 0.2125, so at 0.5 red becomes about 0.606 and the others about 0.106.
    for (double* c : {&r, &g, &b})
        *c = std::clamp(luminance + saturation_ * (*c - luminance), 0.0, 1.0);
}

std::shared_ptr<CameraPreviewView> CameraPreviewView::create(const Rect& frame)
{
    auto view = make<CameraPreviewView>();
    view->setFrame(frame);
    view->setContentMode(ViewContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    return view;
}

namespace {

// The source that runs each camera: a camera has one session, the source that started it last. Main thread.
std::map<const CaptureDevice*, const StillCamera*>& runners()
{
    // The camera pointers are only compared, never followed, and a source removes its own entry
    // when it stops.
    static std::map<const CaptureDevice*, const StillCamera*> running;
    return running;
}

} // namespace

std::shared_ptr<StillCamera> StillCamera::create(std::string preset, CaptureDevicePosition position)
{
    auto camera = std::shared_ptr<StillCamera>(new StillCamera());
    camera->preset_ = std::move(preset);
    camera->position_ = position;
    camera->device_ = ImagePickerController::cameraDevice()->captureDeviceAtPosition(position);
    return camera;
}

StillCamera::~StillCamera()
{
    // Let go while another source runs the camera (a photo on its way held this one), it leaves that one be.
    stopCameraCapture();
}

bool StillCamera::isCapturing() const
{
    // Both tests are needed: the device may run for another source, and an entry may outlast a
    // device that has stopped.
    if (!device_ || !device_->isRunning())
        return false;
    auto found = runners().find(device_.get());
    return found != runners().end() && found->second == this;
}

void StillCamera::startCameraCapture()
{
    if (!device_ || isCapturing())
        return;
    // Another source's session ends: the camera's frames are this one's from now on.
    if (device_->isRunning())
        device_->stopRunning();
    // This replaces an older source's entry, which turns that source's later stop into a no-op.
    runners()[device_.get()] = this;
    // The camera owns the device, so a strong pointer in the device's handler would keep both
    // alive and the destructor would never end the session.
    std::weak_ptr<StillCamera> weak = shared_from_this();
    device_->startRunning(preset_, [weak](const cg::Image& frame) {
        if (auto self = weak.lock())
            self->deliver(frame);
    });
}

void StillCamera::stopCameraCapture()
{
    if (!device_)
        return;
    auto found = runners().find(device_.get());
    if (found == runners().end() || found->second != this)
        return;
    runners().erase(found);
    if (device_->isRunning())
        device_->stopRunning();
}

ns::DictionaryPtr StillCamera::currentCaptureMetadata() const
{
    if (!device_)
        return ns::Dictionary::create();
    auto metadata = device_->metadata();
    return metadata ? metadata->deepCopy() : ns::Dictionary::create();
}

namespace {

// The frame as it reaches the filter along this source's graph; none when the filter is not in it.
std::optional<cg::Image> processedUpTo(const ImageOutput& node, const cg::Image& frame, const ImageFilter& filter)
{
    // Searches depth first, refiltering the frame at each step; targets that are not filters are
    // passed over. The result includes the wanted filter's own work: with levels feeding
    // saturation, asking for saturation gives both applied.
    for (const auto& target : node.targets()) {
        auto* step = dynamic_cast<ImageFilter*>(target.get());
        if (!step)
            continue;
        if (step == &filter)
            return step->filtered(frame);
        if (auto found = processedUpTo(*step, step->filtered(frame), filter))
            return found;
    }
    return std::nullopt;
}

} // namespace

void StillCamera::capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<ImageFilter>& filter,
                                                        PhotoHandler completion)
{
    auto self = shared_from_this();
    if (!device_ || !filter) {
        // Even this immediate failure is queued, so the completion runs on the worker queue as it
        // does for a real photo.
        ns::dispatch::async(ns::dispatch::globalQueue(), [completion = std::move(completion)] {
            if (completion)
                completion({}, ns::Error::posix(ENODEV, "There is no camera to take the photo."));
        });
        return;
    }
    device_->captureStillImage(
        [self, filter, completion = std::move(completion)](const cg::Image& still, const ns::ErrorPtr& error) mutable {
            // A still answers once: what it holds moves on to the worker, and from there back to the main queue.
            ns::dispatch::async(ns::dispatch::globalQueue(), [self = std::move(self), filter = std::move(filter), still,
                                                              error, completion = std::move(completion)]() mutable {
                ns::ErrorPtr failure = error;
                ns::Data jpeg;
                if (!failure && still) {
                    if (auto processed = processedUpTo(*self, still, *filter)) {
                        // The encoder reports failure by throwing; caught here, it reaches the
                        // completion as an error with empty data.
                        try {
                            jpeg = ns::Data(cg::encodeImage(*processed, cg::ImageType::JPEG));
                        } catch (const cg::ImageError& e) {
                            failure = ns::Error::posix(EINVAL, std::string("The photo cannot be encoded: ") + e.what());
                        }
                    } else {
                        failure = ns::Error::posix(EINVAL, "The filter is not one of the camera's.");
                    }
                } else if (!failure) {
                    failure = ns::Error::posix(EIO, "The camera gave no picture.");
                }
                if (completion)
                    completion(jpeg, failure);
                // The source and its filters end where they were made.
                ns::dispatch::async(ns::dispatch::mainQueue(), [self = std::move(self), filter = std::move(filter),
                                                                completion = std::move(completion)] {});
            });
        });
}

void runOnMainQueueWithoutDeadlocking(std::function<void()> block)
{
    // A caller off the main thread goes on before the block has run, so it must not count on the
    // block's effects.
    if (ns::RunLoop::isMainThread())
        block();
    else
        ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

} // namespace ui
