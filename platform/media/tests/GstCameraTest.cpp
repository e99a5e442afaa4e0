// The cameras on GStreamer behind the capture seam, with GStreamer's test pattern in place of a V4L2 device: the
// device list and positions, the access, the still camera's preview and photo, the image picker's camera screen
// and its shutter, the save into the pictures folder, and a camera that fails while it runs.
#include "platform/media/GstCamera.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/GstCaptureDevice.h"
#include "platform/media/testing/TestPatterns.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/testing/ViewTree.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace camera_tests {

namespace fs = std::filesystem;
using media::testing::Pattern;
using media::testing::TestPatternSource;
using ui::AuthorizationStatus;
using ui::CaptureDevicePosition;

// Compares red, green and blue and leaves alpha out. The slack is inclusive: at 24, a channel of
// 231 passes for 255 and 230 does not. Some is needed because video colour conversion rounds.
bool near(const std::array<int, 4>& pixel, std::array<int, 3> rgb, int slack = 24)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - rgb[c]) > slack)
            return false;
    return true;
}

// Converting to RGBA first fixes the channel order, so near() can compare index by index whatever
// format the image came in. A 160 by 120 frame is read at (80, 60).
std::array<int, 4> centreOf(const cg::Image& image)
{
    return ui::testing::pixel(image.converted(cg::PixelFormat::RGBA8Premultiplied), image.width() / 2,
                              image.height() / 2);
}

// Liveness bound: a test pattern's first frame comes within milliseconds.
void waitFor(const std::function<bool()>& done, const char* what)
{
    ASSERT_TRUE(ns::testing::runMainUntil(done, std::chrono::seconds(30))) << what;
}

// GoogleTest makes a new fixture for each test, so each starts with no cameras and a folder of its
// own. A test adds its cameras before it asks for a device.
class GstCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's in place, so the path has to be in a string
        // that can be changed.
        std::string dir = (fs::temp_directory_path() / "pelloc-cameras-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        folder = dir;
        ns::testing::FileRoots::use(folder);
        ui::ImagePickerController::setCameraDevice(camera);
    }
    void TearDown() override
    {
        // The picker's device is set for the whole program, not for one fixture, so it is taken
        // back here before the next test sets its own.
        ui::ImagePickerController::setCameraDevice(nullptr);
        ns::testing::FileRoots::use("");
        std::error_code ignored; // a folder left in the temporary folder harms nothing
        fs::remove_all(folder, ignored);
    }
    void addCamera(const char* name, Pattern pattern, AuthorizationStatus access = AuthorizationStatus::Authorized)
    {
        // Every pattern camera is 160 by 120, the size the tests expect of previews, photos and
        // saved files.
        sources->cameras.push_back(std::make_shared<TestPatternSource>(name, pattern, 160, 120, access));
    }

    // Members are built in this order and destroyed in reverse: the application scope outlives the
    // camera, and the sources exist before the camera's initializer reads them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<media::testing::TestPatternSources> sources =
        std::make_shared<media::testing::TestPatternSources>();
    // The camera shares the sources object with the fixture, so a camera added or cleared later
    // shows in its next answer without a new device being made.
    std::shared_ptr<media::GstCameraDevice> camera = std::make_shared<media::GstCameraDevice>(sources);
    fs::path folder;
};

TEST_F(GstCameraTest, TheDeviceListGivesTheCamerasTheirPositionsAndAccess)
{
    // None: nothing to use, access not yet asked, as on a device without a camera.
    EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera));
    EXPECT_EQ(camera->authorizationStatusForVideo(), AuthorizationStatus::NotDetermined);
    for (auto position :
         {CaptureDevicePosition::Unspecified, CaptureDevicePosition::Back, CaptureDevicePosition::Front}) {
        EXPECT_FALSE(camera->isCameraDeviceAvailable(position));
        EXPECT_FALSE(camera->captureDeviceAtPosition(position));
    }

    // One faces its person: the front camera, and the one of no position.
    addCamera("Desk camera", Pattern::Red);
    EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera));
    EXPECT_EQ(camera->authorizationStatusForVideo(), AuthorizationStatus::Authorized);
    EXPECT_TRUE(camera->isCameraDeviceAvailable(CaptureDevicePosition::Front));
    EXPECT_FALSE(camera->isCameraDeviceAvailable(CaptureDevicePosition::Back));
    // An ASSERT rather than an EXPECT, because the next check dereferences the device and must not
    // run without one.
    ASSERT_TRUE(camera->captureDeviceAtPosition(CaptureDevicePosition::Unspecified));
    EXPECT_EQ(camera->captureDeviceAtPosition(CaptureDevicePosition::Unspecified)->position(),
              CaptureDevicePosition::Front);
    EXPECT_FALSE(camera->captureDeviceAtPosition(CaptureDevicePosition::Back));
    // A desk camera has no flash: the kit's flash button stays hidden and its cycle finds no other mode.
    auto desk = camera->captureDeviceAtPosition(CaptureDevicePosition::Front);
    EXPECT_FALSE(desk->hasFlash());
    EXPECT_EQ(desk->flashMode(), ui::CaptureFlashMode::Off);
    for (auto mode : {ui::CaptureFlashMode::On, ui::CaptureFlashMode::Auto})
        EXPECT_FALSE(desk->isFlashModeSupported(mode));

    // A second is the back one.
    addCamera("Document camera", Pattern::Blue);
    ASSERT_TRUE(camera->captureDeviceAtPosition(CaptureDevicePosition::Back));
    EXPECT_EQ(camera->captureDeviceAtPosition(CaptureDevicePosition::Back)->position(), CaptureDevicePosition::Back);

    // The access is what the first camera allows, and a request answers it on another thread.
    for (auto [access, granted] :
         {std::pair{AuthorizationStatus::Authorized, true}, std::pair{AuthorizationStatus::Denied, false}}) {
        // Both earlier cameras go, so the one added next is the first, whose access is the one
        // that counts.
        sources->cameras.clear();
        addCamera("Desk camera", Pattern::Red, access);
        EXPECT_EQ(camera->authorizationStatusForVideo(), access);
        std::optional<bool> answer;
        bool onMain = true;
        // The answer comes on another thread, so that thread only notes where it is and posts the
        // result. `answer` is written and read on the main thread alone, and `onMain` is set
        // before the post, so it is settled once the answer is seen.
        camera->requestAccessForVideo([&](bool yes) {
            onMain = ns::RunLoop::isMainThread();
            ns::dispatch::async(ns::dispatch::mainQueue(), [&answer, yes] { answer = yes; });
        });
        waitFor([&] { return answer.has_value(); }, "no answer");
        EXPECT_EQ(*answer, granted);
        EXPECT_FALSE(onMain);
    }
}

// The stream runs from the camera through the saturation filter to the preview, and the photo is
// asked for at the filter. The targets are joined before capture starts, so the first frame
// already has its whole way to go.
TEST_F(GstCameraTest, TheStillCameraPreviewsTheStreamAndTakesItsFrameAsThePhoto)
{
    addCamera("Desk camera", Pattern::Green);
    auto still = ui::StillCamera::create(ui::kCaptureSessionPresetPhoto, CaptureDevicePosition::Front);
    ASSERT_TRUE(still->inputCamera());
    auto saturation = std::make_shared<ui::SaturationFilter>();
    saturation->setSaturation(1.05);
    auto preview = ui::CameraPreviewView::create({0, 0, 160, 120});
    saturation->addTarget(preview);
    still->addTarget(saturation);
    still->startCameraCapture();
    EXPECT_TRUE(still->isCapturing());
    // The preview's image is empty until a frame has come through the filter, so this wait covers
    // the whole chain.
    waitFor([&] { return bool(preview->image()); }, "the preview showed no frame");
    EXPECT_EQ(preview->image().width(), 160);
    EXPECT_TRUE(near(centreOf(preview->image()), {0, 255, 0})) << "the test pattern's green";
    const auto tiff = still->currentCaptureMetadata()->objectForKey("{TIFF}").dictionary();
    ASSERT_TRUE(tiff);
    ASSERT_TRUE(tiff->objectForKey("Model").string());
    // The model in the metadata is the name the source was given in addCamera.
    EXPECT_EQ(*tiff->objectForKey("Model").string(), "Desk camera");

    std::optional<ns::Data> photo;
    ns::ErrorPtr failure;
    still->capturePhotoAsJPEGProcessedUpToFilter(saturation, [&](const ns::Data& jpeg, const ns::ErrorPtr& error) {
        // The block takes the JPEG and the error by value, since the callback has them only by
        // reference. It sets both in one turn of the main queue, so once the wait sees a photo the
        // error is settled as well.
        ns::dispatch::async(ns::dispatch::mainQueue(), [&photo, &failure, jpeg, error] {
            photo = jpeg;
            failure = error;
        });
    });
    waitFor([&] { return photo.has_value(); }, "no photo");
    ASSERT_FALSE(failure) << failure->localizedDescription();
    const cg::Image decoded = cg::decodeImage(photo->bytes(), photo->length());
    EXPECT_EQ(decoded.width(), 160);
    EXPECT_EQ(decoded.height(), 120);
    // JPEG loses a little colour, so the slack is wider than for the preview: a green of 223 still
    // passes.
    EXPECT_TRUE(near(centreOf(decoded), {0, 255, 0}, 32));

    // Stopped, a still fails rather than waits.
    still->stopCameraCapture();
    EXPECT_FALSE(still->isCapturing());
    auto device = still->inputCamera();
    // Two layers tell two things apart: an empty optional means no answer yet, while a null
    // ErrorPtr inside it would mean an answer without an error. The wait looks at the first, the
    // last check at the second.
    std::optional<ns::ErrorPtr> refused;
    device->captureStillImage([&](const cg::Image&, const ns::ErrorPtr& error) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [&refused, error] { refused = error; });
    });
    waitFor([&] { return refused.has_value(); }, "no answer from a stopped camera");
    EXPECT_TRUE(*refused);
}

// Keeps the photos the picker hands over, so that the test can wait for one to arrive and look at
// it after the call has returned.
class PickedPhotos : public ui::ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController&,
                                                            const ui::ImagePickerMediaInfo& info) override
    {
        photos.push_back(info.originalImage);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController&) override { ++cancels; }
    std::vector<cg::Image> photos;
    int cancels = 0;
};

TEST_F(GstCameraTest, ThePickersCameraScreenShowsTheStreamAndItsShutterPicksAndSavesThePhoto)
{
    addCamera("Desk camera", Pattern::Red);
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    auto picker = ui::ImagePickerController::create();
    auto delegate = std::make_shared<PickedPhotos>();
    picker->setDelegate(delegate);
    picker->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    window->setRootViewController(picker);
    // Time moves on before the views are searched, so that the picker's camera screen is in the
    // window's tree by then.
    scope.advance(0.1);

    std::shared_ptr<ui::CameraPreviewView> preview;
    std::shared_ptr<ui::Button> shutter;
    // The preview is known by its type. The shutter needs its accessibility label as well, since
    // the screen may hold other buttons.
    for (const auto& view : ui::testing::allSubviews(*window)) {
        if (auto found = std::dynamic_pointer_cast<ui::CameraPreviewView>(view))
            preview = found;
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view);
            button && button->accessibilityLabel() == std::optional<std::string>("Take Picture"))
            shutter = button;
    }
    ASSERT_TRUE(preview && shutter);
    // A frame alone is not enough: the tap below needs an enabled shutter, so the wait is for
    // both.
    waitFor([&] { return preview->image() && shutter->isEnabled(); }, "the camera screen showed nothing");
    EXPECT_TRUE(near(centreOf(preview->image()), {255, 0, 0}));
    EXPECT_GT(preview->frame().height(), shutter->frame().height()) << "the picture fills the screen above the shutter";

    ui::testing::TouchDriver touches(window);
    const ui::Rect b = shutter->bounds();
    // The driver touches the window, so the middle of the button is converted from the button's
    // own coordinates; the null view stands for the window's.
    touches.tap(shutter->convertPointToView({b.minX() + b.width() / 2, b.minY() + b.height() / 2}, nullptr));
    waitFor([&] { return !delegate->photos.empty(); }, "the shutter picked no photo");
    // The photo has the camera's width of 160, not that of the 1024-point screen it was shown on.
    EXPECT_EQ(delegate->photos[0].width(), 160);
    EXPECT_TRUE(near(centreOf(delegate->photos[0]), {255, 0, 0}));

    // What the image menu saves goes to the pictures folder as a JPEG.
    ui::imageWriteToSavedPhotosAlbum(delegate->photos[0]);
    const fs::path pictures = ns::FileManager::defaultManager()->picturesDirectory();
    // Reads the folder afresh at each call, so the wait can poll it. With the error code, a folder
    // that does not exist gives an empty listing instead of an exception.
    auto jpegs = [&] {
        std::vector<fs::path> found;
        std::error_code ignored; // no folder yet: no pictures yet
        for (const auto& entry : fs::directory_iterator(pictures, ignored))
            if (entry.path().extension() == ".jpg" || entry.path().extension() == ".jpeg")
                found.push_back(entry.path());
        return found;
    };
    waitFor([&] { return !jpegs().empty(); }, "nothing was saved");
    const cg::Image saved = cg::decodeImageFile(jpegs().front().string());
    EXPECT_EQ(saved.width(), 160);
    // The saved file has been through JPEG, hence the wider slack again.
    EXPECT_TRUE(near(centreOf(saved), {255, 0, 0}, 32));

    // Off screen, the camera stops.
    window->setRootViewController(nullptr);
    // The removal gets its time to run while the test still holds the picker; only then is that
    // reference dropped.
    scope.advance(0.1);
    picker.reset();
}

// A camera whose stream fails as it opens, as a device unplugged or taken by another program does.
class BrokenSource : public media::VideoSource {
public:
    std::string name() const override { return "Broken camera"; }
    GstElement* createElement() const override
    {
        // filesrc can be made and given a missing path without failing. The error comes only when
        // the pipeline starts and the file is opened, so the device exists and startRunning is
        // what meets the failure.
        GstElement* source = gst_element_factory_make("filesrc", nullptr);
        g_object_set(source, "location", "/nonexistent/pelloc-camera", nullptr);
        return source;
    }
    AuthorizationStatus access() const override { return AuthorizationStatus::Authorized; }
};

TEST_F(GstCameraTest, ACameraThatFailsStopsAndItsStillFails)
{
    // Pushed directly, because addCamera makes only pattern cameras. As the only camera it is the
    // front one.
    sources->cameras.push_back(std::make_shared<BrokenSource>());
    auto device = camera->captureDeviceAtPosition(CaptureDevicePosition::Front);
    ASSERT_TRUE(device);
    int frames = 0;
    device->startRunning(ui::kCaptureSessionPresetPhoto, [&](const cg::Image&) { ++frames; });
    std::optional<ns::ErrorPtr> answer;
    // The still is asked for straight after the start, with no wait for a frame. Whether the
    // failure comes before or after the request, the handler has to be called with an error.
    device->captureStillImage([&](const cg::Image&, const ns::ErrorPtr& error) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [&answer, error] { answer = error; });
    });
    // The stop and the answer may come in either order, so the wait ends only when both have
    // happened.
    waitFor([&] { return !device->isRunning() && answer.has_value(); }, "the failed camera went on running");
    EXPECT_TRUE(*answer);
    EXPECT_EQ(frames, 0);
}

} // namespace camera_tests
