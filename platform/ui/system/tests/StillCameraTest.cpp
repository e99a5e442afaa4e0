// The still camera over one of the device's cameras: a camera has one session, so the source that starts it last
// takes its frames, and a source let go or stopped after another took the camera over leaves the other running.
#include "platform/ui/system/Capture.h"

#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/PhotoDoubles.h"

#include <gtest/gtest.h>

namespace {

class CountingInput : public ui::ImageInput {
public:
    void newFrame(const cg::Image&) override { ++frames; }
    int frames = 0;
};

TEST(StillCameraTest, TheLatestSourceTakesTheCameraAndAnOlderOneLetGoLeavesItRunning)
{
    ui::testing::ApplicationScope scope;
    ui::testing::PhotoScope photos;
    auto device = photos.camera->device(ui::CaptureDevicePosition::Back);
    const cg::Image frame = cg::Image::create(4, 3, cg::PixelFormat::RGBA8Premultiplied);

    auto older = ui::StillCamera::create(ui::kCaptureSessionPresetPhoto, ui::CaptureDevicePosition::Back);
    auto olderFrames = std::make_shared<CountingInput>();
    older->addTarget(olderFrames);
    older->startCameraCapture();
    ASSERT_TRUE(older->isCapturing());

    // A new source while the older one is still held (a photo on its way holds it): the camera is the new one's.
    auto newer = ui::StillCamera::create(ui::kCaptureSessionPresetPhoto, ui::CaptureDevicePosition::Back);
    auto newerFrames = std::make_shared<CountingInput>();
    newer->addTarget(newerFrames);
    newer->startCameraCapture();
    EXPECT_TRUE(newer->isCapturing());
    EXPECT_FALSE(older->isCapturing());
    device->deliverFrame(frame);
    EXPECT_EQ(newerFrames->frames, 1);
    EXPECT_EQ(olderFrames->frames, 0);

    // The older one stopped, then let go: the newer one goes on.
    older->stopCameraCapture();
    older.reset();
    EXPECT_TRUE(device->isRunning());
    EXPECT_TRUE(newer->isCapturing());
    device->deliverFrame(frame);
    EXPECT_EQ(newerFrames->frames, 2);

    // Its own stop stops the camera.
    const int stops = device->stops;
    newer->stopCameraCapture();
    EXPECT_FALSE(device->isRunning());
    EXPECT_EQ(device->stops, stops + 1);
}

} // namespace
