// The kit's camera with the scripted cameras: access, both layouts, the mask, the pipeline and its filters
// against a model written here, the flash cycle, a photo on the manual clock with and without the album write
// (read back by ExifTool and PIL), the orientation fix against PIL, and the album and close buttons.
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/controls/Label.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/profile/pickers/GXCameraController.h"
#include "publish/profile/pickers/tests/PickerFixtures.h"

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using ui::CaptureDevicePosition;
using ui::CaptureFlashMode;
using Idiom = ns::Device::Idiom;

// Keeps photos and onMain in step: entry n of onMain tells whether photo n arrived on the main
// thread. There is no lock, so a test reads them only after it has waited for the photo on the
// main run loop.
class RecordingCameraDelegate : public GXCameraControllerDelegate {
public:
    void cameraPickerController(GXCameraController&, const cg::Image& image) override
    {
        photos.push_back(image);
        onMain.push_back(ns::RunLoop::isMainThread());
    }
    void cameraPickerControllerDidCancel(GXCameraController&) override { ++cancels; }
    void cameraPickerControllerShouldShowSavedPhotos(GXCameraController& camera) override { albumsFor = &camera; }
    std::vector<cg::Image> photos;
    std::vector<bool> onMain;
    int cancels = 0;
    // Used only as an address to compare, never followed, so it does not keep the camera alive. It
    // stays null as long as the camera has not asked for the albums.
    GXCameraController* albumsFor = nullptr;
};

// The two filters as the camera sets them, apart from the code: straight colour in, straight colour out.
double levelsModel(double c)
{
    // Everything at or below 16 becomes black and the rest is stretched over the full range, then
    // darkened by the exponent 1 / 0.89, about 1.12. A channel of 90 gives (90 - 16) / 239 = 0.31,
    // then 0.268, which is 68. The clamp comes before pow, since a negative base with a fractional
    // exponent gives NaN.
    const double min = 16.0 / 255.0, gamma = 0.89, max = 1.0;
    return std::pow(std::clamp((c - min) / (max - min), 0.0, 1.0), 1 / gamma);
}
std::array<double, 3> saturationModel(double r, double g, double b)
{
    // The three weights add up to 1, so a grey stays as it is and colours move 5% further from
    // their luminance. For (40, 60, 90) the luminance is 57.9 and the result rounds to (39, 60,
    // 92).
    const double l = 0.2125 * r + 0.7154 * g + 0.0721 * b;
    auto s = [l](double c) { return std::clamp(l + 1.05 * (c - l), 0.0, 1.0); };
    return {s(r), s(g), s(b)};
}

// An opaque frame whose colours stay in the middle, where the levels change is large.
cg::Image testFrame(int width = 40, int height = 30)
{
    // Red grows by 3 per column, so the default 40 columns run from 40 to 157. In wider frames the
    // byte wraps from column 72 on (40 + 216 = 256), so a test that reads single pixels of an
    // 80-wide frame has to pick columns below that.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {std::uint8_t(40 + 3 * x), std::uint8_t(60 + 2 * y), std::uint8_t(90), 255});
    return cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
}

// A sky over a green hill, for the pictures.
cg::Image sceneFrame()
{
    const int w = 480, h = 640;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // dx runs from -0.5 at the left edge to about 0.5 at the right. The hill therefore
            // starts below row 384 in the middle and below row 434 at the left edge (384 + 200 *
            // 0.25), which makes a rounded top.
            const double dx = (x - w / 2.0) / w;
            const bool hill = y > h * 0.6 + 200 * dx * dx;
            if (hill)
                pixels.insert(pixels.end(), {std::uint8_t(60), std::uint8_t(140 + y % 40), std::uint8_t(70), 255});
            else
                pixels.insert(pixels.end(), {std::uint8_t(90 + y / 8), std::uint8_t(150 + y / 10), 235, 255});
        }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
}

// The largest channel difference between a picture and a per-pixel model of the frame.
template <class Model> int differenceFromModel(const cg::Image& picture, const cg::Image& frame, Model model)
{
    // A size mismatch is reported but does not stop the comparison. The loops below cover only the
    // area both pictures share, so no pixel outside either one is read.
    EXPECT_EQ(picture.width(), frame.width());
    EXPECT_EQ(picture.height(), frame.height());
    int worst = 0;
    for (int y = 0; y < std::min(picture.height(), frame.height()); ++y)
        for (int x = 0; x < std::min(picture.width(), frame.width()); ++x) {
            const auto in = ui::testing::pixel(frame, x, y);
            const auto out = ui::testing::pixel(picture, x, y);
            const auto want = model(in[0] / 255.0, in[1] / 255.0, in[2] / 255.0);
            // Only red, green and blue are compared. The model works on values from 0 to 1, so its
            // result is scaled and rounded to a byte before the difference is taken.
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(out[c] - int(std::lround(want[c] * 255))));
        }
    return worst;
}

// Gives the per-channel levels model the same three-in, three-out shape as saturationModel, so
// that either can be handed to differenceFromModel.
std::array<double, 3> levelsOf(double r, double g, double b)
{
    return {levelsModel(r), levelsModel(g), levelsModel(b)};
}

} // namespace

class GXCameraControllerTest : public pickers_testing::PickerTest {
protected:
    // The same scripted device serves each camera a test shows, so its flash modes, counters and
    // flags carry over from one show() to the next. What the camera reads while loading, such as
    // the flash modes, has to be set before show().
    std::shared_ptr<ui::testing::ScriptedCaptureDevice> back()
    {
        return photos.camera->device(CaptureDevicePosition::Back);
    }

    // The camera as the root of the kit's navigation controller in the window, appeared and its pipeline built.
    std::shared_ptr<GXCameraController> show(Idiom idiom, ui::Size screen,
                                             const std::function<void(GXCameraController&)>& configure = nullptr)
    {
        // The order matters. The idiom and screen come first, because the layout depends on them,
        // and configure runs before the camera is put in the window, so its settings are there
        // when the view loads. The short step of the clock then lets the camera appear and build
        // its pipeline.
        useDevice(idiom, screen);
        auto camera = GXCameraController::create();
        camera->setDelegate(delegate);
        if (configure)
            configure(*camera);
        navigation = GXNavigationController::createWithRootViewController(camera);
        // Replacing the root also takes the previous camera off screen, so tests that loop over
        // cases need no clean-up of their own between them.
        window->setRootViewController(navigation);
        scope.advance(0.1);
        return camera;
    }
    // Until the delegate has that many photos; the capture works on worker queues.
    void waitForPhotos(std::size_t count)
    {
        // Runs the real main run loop, because the capture works on worker queues that the manual
        // clock does not drive. The count is the total since the test began, so the wait for a
        // second photo asks for 2. The 30 seconds only stop a hang from lasting forever.
        ASSERT_TRUE(
            ns::RunLoop::main().runUntil([&] { return delegate->photos.size() >= count; }, std::chrono::seconds(30)))
            << "liveness bound: a photo takes milliseconds";
    }

    // Declared before the delegate and the navigation controller and so destroyed after them, as
    // members go in reverse order.
    ui::testing::PhotoScope photos;
    std::shared_ptr<RecordingCameraDelegate> delegate = std::make_shared<RecordingCameraDelegate>();
    std::shared_ptr<GXNavigationController> navigation;
};

TEST_F(GXCameraControllerTest, AccessIsAskedOnlyWhenUndeterminedAndAnsweredOnTheCamerasQueue)
{
    using S = ui::AuthorizationStatus;
    // grants is the answer the scripted camera would give, granted is what the completion must
    // receive. The restricted and denied cases set grants to true on purpose: the refusal must
    // then come from the status, without the question being asked.
    struct Case {
        const char* name;
        S status;
        bool grants;
        bool granted;
        long answer;
        bool asks;
    };
    const Case cases[] = {
        {"undetermined, granted", S::NotDetermined, true, true, 3, true},
        {"undetermined, refused", S::NotDetermined, false, false, 2, true},
        {"authorized", S::Authorized, true, true, 3, false},
        {"restricted", S::Restricted, true, false, 1, false},
        {"denied", S::Denied, true, false, 2, false},
    };
    for (const Case& c : cases) {
        photos.camera->status = c.status;
        photos.camera->grantsAccess = c.grants;
        // One scripted camera serves all the cases, so the counter starts again for each.
        photos.camera->requests = 0;
        // The completion may run on the camera's answering thread while the test reads these,
        // hence the atomics. They start at values no case expects for the status (-1) and the call
        // count (0), so a completion that never ran is noticed.
        std::atomic<int> calls{0};
        std::atomic<bool> granted{false};
        std::atomic<long> status{-1};
        std::atomic<std::thread::id> thread{};
        GXCameraController::requestCameraAccessWithCompletion([&](bool g, long s) {
            granted = g;
            status = s;
            thread = std::this_thread::get_id();
            ++calls;
        });
        if (c.asks) {
            // The completion writes to locals of this loop round by reference, so the answer has
            // to be in before the round ends.
            photos.camera->waitForAnswers();
            EXPECT_NE(thread.load(), std::this_thread::get_id()) << c.name << ": on the answering queue";
            EXPECT_EQ(thread.load(), photos.camera->answeredOn.load()) << c.name;
        } else {
            EXPECT_EQ(calls.load(), 1) << c.name << ": at once";
            EXPECT_EQ(thread.load(), std::this_thread::get_id()) << c.name;
        }
        EXPECT_EQ(calls.load(), 1) << c.name;
        EXPECT_EQ(granted.load(), c.granted) << c.name;
        EXPECT_EQ(status.load(), c.answer) << c.name;
        EXPECT_EQ(photos.camera->requests.load(), c.asks ? 1 : 0) << c.name;
    }
    // Undetermined is the one status that leads to a question, so it is the one that shows a null
    // completion suppresses it.
    photos.camera->status = S::NotDetermined;
    photos.camera->requests = 0;
    GXCameraController::requestCameraAccessWithCompletion(nullptr);
    photos.camera->waitForAnswers();
    EXPECT_EQ(photos.camera->requests.load(), 0) << "no completion, no question";
}

TEST_F(GXCameraControllerTest, BothLayoutsPlaceTheirControls)
{
    // The phone numbers follow from the screen: 568 less the 44-point bar leaves 524, and the
    // 100-point toolbar leaves a preview of 424. The shutter is centred and rounded down, (320 -
    // 65) / 2 = 127.5 to 127, and the flash button keeps 20 points on both sides, 127 - 40 = 87.
    // On a pad the toolbar is a 108-point column at the right, laid over the full preview, so
    // landscape starts it at 1024 - 108 = 916.
    struct Case {
        const char* name;
        Idiom idiom;
        ui::Size screen;
        ui::Rect preview, toolbar, shutter, flash, album;
        std::optional<ui::Rect> cancel;
    };
    // Phones: the view below the 44-point bar; pads: the whole screen, the bar hidden.
    const Case cases[] = {
        {"320 × 568 phone",
         Idiom::Phone,
         {320, 568},
         {0, 0, 320, 424},
         {0, 424, 320, 100},
         {127, 17, 65, 65},
         {20, 25, 87, 50},
         {250, 25, 50, 50},
         std::nullopt},
        {"375 × 667 phone",
         Idiom::Phone,
         {375, 667},
         {0, 0, 375, 523},
         {0, 523, 375, 100},
         {155, 17, 65, 65},
         {20, 25, 115, 50},
         {305, 25, 50, 50},
         std::nullopt},
        {"pad landscape",
         Idiom::Pad,
         {1024, 768},
         {0, 0, 1024, 768},
         {916, 0, 108, 768},
         {21, 351, 65, 65},
         {29, 20, 110, 50},
         {29, 653, 50, 50},
         ui::Rect{4, 701, 100, 50}},
        {"pad portrait",
         Idiom::Pad,
         {768, 1024},
         {0, 0, 768, 1024},
         {660, 0, 108, 1024},
         {21, 479, 65, 65},
         {29, 20, 110, 50},
         {29, 909, 50, 50},
         ui::Rect{4, 957, 100, 50}},
    };
    for (const Case& c : cases) {
        // Set before show(), since a camera whose device has no flash modes hides the flash
        // button.
        back()->flashModes = {CaptureFlashMode::Off, CaptureFlashMode::On, CaptureFlashMode::Auto};
        auto camera = show(c.idiom, c.screen);
        EXPECT_EQ(camera->cameraView()->frame(), c.preview) << c.name;
        EXPECT_EQ(camera->toolbarView()->frame(), c.toolbar) << c.name;
        EXPECT_EQ(camera->cameraShutterButton()->frame(), c.shutter) << c.name;
        EXPECT_EQ(camera->flashButton()->frame(), c.flash) << c.name;
        EXPECT_EQ(camera->albumButton()->frame(), c.album) << c.name;
        EXPECT_EQ(camera->cameraCaptureObscureView()->frame(), c.preview) << c.name;
        EXPECT_FALSE(camera->flashButton()->isHidden()) << c.name;
        EXPECT_FALSE(camera->albumButton()->isHidden()) << c.name;
        EXPECT_TRUE(camera->cameraShutterButton()->isEnabled()) << c.name;
        EXPECT_TRUE(camera->prefersStatusBarHidden());
        EXPECT_EQ(camera->view()->backgroundColor(), (ui::Color{0, 0, 0, 1})) << c.name;
        EXPECT_EQ(navigation->isNavigationBarHidden(), c.idiom == Idiom::Pad) << c.name;
        EXPECT_EQ(camera->cameraShutterButton()->accessibilityLabel(), "Take Photo");
        EXPECT_EQ(camera->albumButton()->accessibilityLabel(), "Albums");
        ASSERT_EQ(bool(camera->cancelButton()), c.cancel.has_value()) << c.name;
        if (c.cancel)
            EXPECT_EQ(camera->cancelButton()->frame(), *c.cancel) << c.name;
        // The aspect controls show by default: the pad's buttons and dot, the phone's two tabs.
        EXPECT_EQ(bool(camera->standardAspectButton()), c.idiom == Idiom::Pad) << c.name;
        EXPECT_EQ(bool(camera->cropRatioControl()), c.idiom == Idiom::Phone) << c.name;
        if (c.idiom == Idiom::Pad) {
            // The dot sits halfway between the shutter and the album button, rounded down. In
            // landscape the gap runs from 416 to 653, so (653 - 416 - 8) / 2 = 114.5 becomes 114
            // and the dot starts at 530.
            const ui::Rect dot = camera->aspectIndicator()->frame();
            EXPECT_EQ(dot,
                      (ui::Rect{20, c.shutter.maxY() + std::floor((c.album.minY() - c.shutter.maxY() - 8) / 2), 8, 8}))
                << c.name;
            // The 18 points centre the chosen button on the dot: a 44-point button starting at 512
            // has its middle at 534, as does the 8-point dot starting at 530. The other button
            // follows 2 points below.
            EXPECT_EQ(camera->standardAspectButton()->frame(), (ui::Rect{28, dot.minY() - 18, 65, 44})) << c.name;
            EXPECT_EQ(camera->squareAspectButton()->frame().minY(), camera->standardAspectButton()->frame().maxY() + 2);
        } else {
            EXPECT_EQ(camera->navigationItem()->titleView(), camera->cropRatioControl());
            EXPECT_EQ(camera->cropRatioControl()->frame().size, (ui::Size{160, 27}));
            EXPECT_EQ(camera->closeButton()->frame().size, (ui::Size{33, 32}));
        }
        if (c.idiom == Idiom::Phone) {
            ASSERT_TRUE(camera->cropRatioControl()->superview()) << "in the bar";
            // The control is 160 wide, so its left edge plus 80 is its middle. Half a point is
            // allowed for rounding.
            EXPECT_NEAR(camera->cropRatioControl()->frame().minX() + 80, c.screen.width / 2, 0.5) << c.name;
        }
        back()->deliverFrame(sceneFrame());
        if (c.idiom == Idiom::Phone && c.screen.height == 568)
            writeScreenPng("camera_phone");
        if (c.idiom == Idiom::Pad && c.screen.width == 768)
            writeScreenPng("camera_pad_portrait");
    }

    // No flash: no flash button. A restricted library: no album button. No aspect choice: no controls, and a
    // phone that shows them starts on Standard whatever the ratio holds.
    back()->flashModes.clear();
    // Both the library and the empty flash set are in place before the next camera loads, since
    // the two buttons are checked straight after show().
    auto library = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
    library->status = ui::AuthorizationStatus::Restricted;
    ui::AssetsLibrary::setSource(library);
    auto bare = show(Idiom::Phone, {375, 667}, [](GXCameraController& c) { c.setShowsAspectRatio(false); });
    EXPECT_TRUE(bare->flashButton()->isHidden());
    EXPECT_TRUE(bare->albumButton()->isHidden());
    EXPECT_FALSE(bare->cropRatioControl());
    auto padBare = show(Idiom::Pad, {1024, 768}, [](GXCameraController& c) { c.setShowsAspectRatio(false); });
    EXPECT_FALSE(padBare->standardAspectButton());
    EXPECT_FALSE(padBare->aspectIndicator());
    // Puts the fixture's own library back, so the restricted one does not reach the camera below.
    ui::AssetsLibrary::setSource(photos.library);
    auto square = show(Idiom::Phone, {375, 667}, [](GXCameraController& c) { c.setAspectRatio(1); });
    EXPECT_EQ(square->cropRatioControl()->selectedSegmentIndex(), 0);
    EXPECT_EQ(square->aspectRatio(), 1);
}

// The pad's toolbar as drawn over the preview: white titles, the blue dot, its buttons in the bar; the bands of the
// square window black over the picture; a swipe down the screen goes back to Standard.
TEST_F(GXCameraControllerTest, ThePadsToolbarDrawsItsTitlesAndDotAndTheSquaresBandsAreBlack)
{
    // Two modes are enough to make the flash button visible, so that the toolbar is drawn with all
    // its controls.
    back()->flashModes = {CaptureFlashMode::Off, CaptureFlashMode::On};
    auto camera = show(Idiom::Pad, {768, 1024});
    back()->deliverFrame(sceneFrame());
    scope.advance(0.1);
    EXPECT_EQ(camera->albumButton()->superview(), camera->toolbarView().get());
    ASSERT_TRUE(camera->cancelButton());
    EXPECT_EQ(camera->cancelButton()->superview(), camera->toolbarView().get());
    EXPECT_EQ(camera->flashButton()->titleLabel()->font().size, 13);
    camera->selectSquareAspect();
    scope.advance(1);

    window->layoutIfNeeded();
    // Converted so that each pixel is four bytes in the order red, green, blue, alpha, which the
    // lambda below indexes by hand. Points are used directly as pixel positions.
    const cg::Image picture = ui::testing::render(*window).converted(cg::PixelFormat::RGBA8Premultiplied);
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = picture.row(y) + 4 * x;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Counts nearly white pixels inside a view's window rectangle. This shows that a title is
    // drawn in white without fixing its glyphs; the soft edges of the letters fall under 230 and
    // do not count.
    const auto whiteIn = [&](const ui::View& view) {
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        int n = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x)
                if (const auto p = at(x, y); p[0] > 230 && p[1] > 230 && p[2] > 230)
                    ++n;
        return n;
    };
    EXPECT_GT(whiteIn(*camera->cancelButton()), 20) << "Cancel in white";
    // The square was chosen above, so Standard is the unselected button, and its title must be
    // white and not the colour of the chosen one.
    ASSERT_FALSE(camera->standardAspectButton()->isSelected());
    EXPECT_GT(whiteIn(*camera->standardAspectButton()), 10) << "the unchosen ratio in white";
    const ui::Rect dot = camera->aspectIndicator()->convertRectToView(camera->aspectIndicator()->bounds(), nullptr);
    // The dot is 8 points wide, so an offset of 4 reads its middle, away from the blended rim.
    const auto blue = at(int(dot.minX() + 4), int(dot.minY() + 4));
    EXPECT_NEAR(blue[0], 0x20, 2);
    EXPECT_NEAR(blue[1], 0x98, 2);
    EXPECT_NEAR(blue[2], 0xF5, 2);
    // On a 768 by 1024 screen the square leaves bands of (1024 - 768) / 2 = 128 points. The middle
    // of the top one is read, far from its edges.
    const ui::Rect band = camera->topBlackoutView()->convertRectToView(camera->topBlackoutView()->bounds(), nullptr);
    ASSERT_GT(band.height(), 10);
    const auto dark = at(int(band.minX() + band.width() / 2), int(band.minY() + band.height() / 2));
    // The sky's channels add up to about 480 near the top of the scene. Under 85% black some 15%
    // is left, around 72, well below the limit of 180, while an uncovered sky would be far above
    // it.
    EXPECT_LT(dark[0] + dark[1] + dark[2], 3 * 60) << "the sky under 85% black";

    ui::testing::TouchDriver touches(window);
    // The ratio is square at this point, so finding it at 0 afterwards shows that the swipe
    // changed it.
    touches.drag({300, 300}, {300, 600}, 6, 0.15);
    scope.advance(1);
    EXPECT_EQ(camera->aspectRatio(), 0) << "a swipe down: Standard";
}

// A host's own bar, not the kit's, gets the kit's light look back when the camera goes.
TEST_F(GXCameraControllerTest, APlainBarTakesTheLightLookBackAfterTheCamera)
{
    useDevice(Idiom::Phone, {320, 568});
    // Uses the platform's navigation controller, not the kit's, so any look the bar has after the
    // pop must have been set by the camera as it left.
    auto plain = ui::NavigationController::create(GXViewController::create());
    window->setRootViewController(plain);
    scope.advance(0.1);
    auto camera = GXCameraController::create();
    camera->setDelegate(delegate);
    // Pushed on top of another controller so that the pop has somewhere to return to and the bar
    // lives on to be checked.
    plain->pushViewController(camera, false);
    scope.advance(0.5);
    plain->popViewControllerAnimated(false);
    scope.advance(0.5);
    auto bar = plain->navigationBar();
    EXPECT_EQ(bar->tintColor(), FolivoColor::folivoBlueColor());
    EXPECT_EQ(bar->barTintColor(), std::optional<cg::Color>(cg::Color{1, 1, 1, 0.33}));
    EXPECT_TRUE(bar->isTranslucent());
}

TEST_F(GXCameraControllerTest, TheSquareMaskLeavesASquareWindowAndAnimatesOnlyWhenChosen)
{
    // band is the height of the top and bottom bands and side the width of the left and right
    // ones; in each case one of the two is 0. A pad in portrait needs (1024 - 768) / 2 = 128 above
    // and below, and in landscape the same 128 at the sides.
    struct Case {
        const char* name;
        Idiom idiom;
        ui::Size screen;
        double band, side; // V and S
        ui::Rect bottom;
    };
    const Case cases[] = {
        // 524 high below the bar: (524 - 320 - 100) / 2, leaving 320 points between the bands.
        {"320 × 568 phone", Idiom::Phone, {320, 568}, 52, 0, {0, 524 - 52 - 100, 320, 52}},
        // 623 high: (623 - 100) / 8.
        {"375 × 667 phone", Idiom::Phone, {375, 667}, 65, 0, {0, 623 - 65 - 100, 375, 65}},
        {"pad portrait", Idiom::Pad, {768, 1024}, 128, 0, {0, 1024 - 128, 768, 128}},
        {"pad landscape", Idiom::Pad, {1024, 768}, 0, 128, {0, 768, 1024, 0}},
    };
    for (const Case& c : cases) {
        auto camera = show(c.idiom, c.screen);
        // Taken from the view and not from the screen: on the 320 by 568 phone H is 524, because
        // the bar takes 44 points.
        const double W = camera->view()->bounds().width(), H = camera->view()->bounds().height();
        EXPECT_EQ(camera->topBlackoutView()->frame().height(), 0) << c.name << ": standard at first";
        // The bands are laid out without movement when the camera loads. Only a choice made by the
        // user may animate them.
        EXPECT_TRUE(camera->topBlackoutView()->layer()->animationKeys().empty()) << c.name << ": none at load";
        EXPECT_EQ(camera->topBlackoutView()->alpha(), 0.85);

        if (c.idiom == Idiom::Pad)
            camera->selectSquareAspect();
        else {
            // The handler is called directly after the segment is set, in place of a real tap on
            // the control.
            camera->cropRatioControl()->setSelectedSegmentIndex(1);
            camera->didChangeCameraSegmentIndex(*camera->cropRatioControl());
        }
        // The clock has not moved since the choice, yet the frames below already have their final
        // values. Frames change at once and only the layers animate towards them.
        EXPECT_EQ(camera->aspectRatio(), 1) << c.name;
        EXPECT_EQ(camera->topBlackoutView()->frame(), (ui::Rect{0, 0, W, c.band})) << c.name;
        EXPECT_EQ(camera->bottomBlackoutView()->frame(), c.bottom) << c.name;
        EXPECT_EQ(camera->leftBlackoutView()->frame(), (ui::Rect{0, 0, c.side, H})) << c.name;
        EXPECT_EQ(camera->rightBlackoutView()->frame(), (ui::Rect{W - c.side, 0, c.side, H})) << c.name;
        // 524 - 100 - 2 * 52 = 320, the width of the screen. The other phone is left out because
        // its bands come from another formula and do not leave an exact square.
        if (c.idiom == Idiom::Phone && c.screen.height == 568)
            EXPECT_EQ(H - 100 - 2 * c.band, W) << "a window as tall as it is wide";
        if (c.idiom == Idiom::Pad) {
            EXPECT_TRUE(camera->squareAspectButton()->isSelected());
            EXPECT_FALSE(camera->standardAspectButton()->isSelected());
            // The chosen button is the one level with the dot. Choosing the square moves it there
            // and pushes Standard 2 points above it.
            EXPECT_EQ(camera->squareAspectButton()->frame().minY(), camera->aspectIndicator()->frame().minY() - 18);
            EXPECT_EQ(camera->standardAspectButton()->frame().maxY() + 2, camera->squareAspectButton()->frame().minY());
        }
        // The move takes 0.4 s of the clock.
        scope.advance(0.39);
        // Just one pair of bands changes size in each case, the top and bottom ones or the side
        // ones, so it is enough that one of the two layers is still animating.
        EXPECT_FALSE(camera->topBlackoutView()->layer()->animationKeys().empty() &&
                     camera->leftBlackoutView()->layer()->animationKeys().empty())
            << c.name;
        // 0.39 and 0.02 make 0.41 s, just past the end of the move, so the two checks hold its
        // length to within 0.02 s.
        scope.advance(0.02);
        EXPECT_TRUE(camera->topBlackoutView()->layer()->animationKeys().empty()) << c.name;
        EXPECT_TRUE(camera->leftBlackoutView()->layer()->animationKeys().empty()) << c.name;
        back()->deliverFrame(sceneFrame());
        if (c.screen.height == 568)
            writeScreenPng("camera_phone_square_mask");
        if (c.idiom == Idiom::Pad && c.side > 0)
            writeScreenPng("camera_pad_landscape_mask");

        if (c.idiom == Idiom::Pad) {
            camera->selectStandardAspect();
            EXPECT_EQ(camera->standardAspectButton()->frame().minY(), camera->aspectIndicator()->frame().minY() - 18);
            EXPECT_EQ(camera->squareAspectButton()->frame().minY(), camera->standardAspectButton()->frame().maxY() + 2);
        } else {
            camera->cropRatioControl()->setSelectedSegmentIndex(0);
            camera->didChangeCameraSegmentIndex(*camera->cropRatioControl());
        }
        EXPECT_EQ(camera->aspectRatio(), 0);
        EXPECT_EQ(camera->topBlackoutView()->frame().height(), 0) << c.name;
        EXPECT_EQ(camera->leftBlackoutView()->frame().width(), 0) << c.name;
        // Lets the way back finish before the next case puts up its own camera.
        scope.advance(1);
    }

    // The profile editor's setting: square kept for the delegate, no mask shown.
    auto profile = show(Idiom::Phone, {320, 568}, [](GXCameraController& c) {
        c.setAspectRatio(1);
        c.setShowsAspectRatio(false);
    });
    // Forces a further layout pass. The ratio is 1 here, so a layout that looked only at the ratio
    // would bring the bands in.
    profile->view()->setNeedsLayout();
    profile->view()->layoutIfNeeded();
    for (const auto& band : {profile->topBlackoutView(), profile->bottomBlackoutView()})
        EXPECT_EQ(band->frame().height(), 0);
    for (const auto& band : {profile->leftBlackoutView(), profile->rightBlackoutView()})
        EXPECT_EQ(band->frame().width(), 0);
}

TEST_F(GXCameraControllerTest, ThePipelineLivesWhileTheCameraShowsAndFiltersAsTheModelSays)
{
    auto camera =
        show(Idiom::Phone, {375, 667}, [](GXCameraController& c) { c.setCaptureSessionPreset("preset.high"); });
    ASSERT_TRUE(camera->stillCamera());
    EXPECT_EQ(camera->stillCamera()->position(), CaptureDevicePosition::Back);
    EXPECT_EQ(camera->stillCamera()->outputImageOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_TRUE(back()->isRunning());
    EXPECT_EQ(back()->presets, std::vector<std::string>{"preset.high"});
    const auto& targets = camera->stillCamera()->targets();
    ASSERT_EQ(targets.size(), 2u) << "side by side";
    // Both filters hang directly on the camera and both feed the same preview, so neither sees the
    // other's output. The order counts: saturation is the second target, its frame reaches the
    // preview last, and that is the one the preview keeps.
    auto levels = std::dynamic_pointer_cast<ui::LevelsFilter>(targets[0]);
    auto saturation = std::dynamic_pointer_cast<ui::SaturationFilter>(targets[1]);
    ASSERT_TRUE(levels && saturation);
    EXPECT_EQ(camera->finalFilter(), saturation);
    EXPECT_EQ(levels->targets().size(), 1u);
    EXPECT_EQ(levels->targets()[0], camera->cameraView());
    EXPECT_EQ(saturation->targets()[0], camera->cameraView());

    const cg::Image frame = testFrame();
    // Allows a difference of 1 for rounding.
    EXPECT_LE(differenceFromModel(levels->filtered(frame), frame, levelsOf), 1);
    EXPECT_LE(differenceFromModel(saturation->filtered(frame), frame, saturationModel), 1);
    // Checks the test itself: if the two models lay close together, the comparisons would not tell
    // the filters apart. The frame's constant blue of 90 becomes 68 under levels and about 92
    // under saturation, well over the 10 asked for.
    EXPECT_GE(differenceFromModel(levels->filtered(frame), frame, saturationModel), 10) << "the two filters differ";
    back()->deliverFrame(frame);
    ASSERT_TRUE(camera->cameraView()->image());
    EXPECT_LE(differenceFromModel(camera->cameraView()->image(), frame, saturationModel), 1) << "the latest input";

    // The photo carries the saturation change, not the levels change.
    camera->setSaveImagesToCameraRoll(false);
    camera->takeCameraPhoto();
    waitForPhotos(1);
    // The photo may differ by 6, more than the filter's own 1, but still less than the 10 that
    // separate the two models. The pair of checks therefore settles which filter the photo went
    // through.
    EXPECT_LE(differenceFromModel(delegate->photos[0], frame, saturationModel), 6);
    EXPECT_GE(differenceFromModel(delegate->photos[0], frame, levelsOf), 10);

    // Inactive, capture stops; active again, it starts. One observer pair per appearance.
    auto& center = ns::NotificationCenter::defaultCenter();
    // Notifications reach their observers during the post, so the state can be read on the next
    // line without moving the clock.
    center.postNotificationName(ui::ApplicationWillResignActiveNotification);
    EXPECT_FALSE(back()->isRunning());
    center.postNotificationName(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(back()->isRunning());
    // Called by hand with no disappearance before it. If a second appearance added a second pair
    // of observers, the next notification would stop the capture twice, and the count below would
    // go up by 2.
    camera->viewDidAppear(false);
    scope.advance(0.1);
    const int stops = back()->stops;
    center.postNotificationName(ui::ApplicationWillResignActiveNotification);
    EXPECT_EQ(back()->stops, stops + 1);
    center.postNotificationName(ui::ApplicationDidBecomeActiveNotification);

    // The phone's bar is black while the camera shows, and the kit's again when it goes.
    auto bar = navigation->navigationBar();
    EXPECT_EQ(bar->barTintColor(), (ui::Color{0, 0, 0, 1}));
    EXPECT_FALSE(bar->isTranslucent());
    // Off screen, the source goes; released, the camera observes nothing.
    window->setRootViewController(nullptr);
    scope.advance(0.1);
    // The local bar pointer keeps the bar alive after the window has let its controllers go, so
    // its restored look can still be read.
    EXPECT_TRUE(bar->isTranslucent());
    EXPECT_EQ(bar->tintColor(), FolivoColor::folivoBlueColor());
    EXPECT_FALSE(camera->stillCamera());
    EXPECT_FALSE(back()->isRunning());
    // The window gave up its reference above, so the local camera pointer and the navigation
    // controller are the owners left. Once both are reset the weak pointer must have expired; an
    // observer or a block that still held the camera would show here.
    std::weak_ptr<GXCameraController> gone = camera;
    camera.reset();
    navigation.reset();
    scope.advance(0.1);
    EXPECT_TRUE(gone.expired());
    const int starts = back()->starts;
    center.postNotificationName(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_EQ(back()->starts, starts);

    // A front preference without a front camera opens the back one; neither gives no device.
    photos.camera->devices.erase(CaptureDevicePosition::Front);
    // The front device was taken away before the camera loads, so its choice of a device already
    // has to fall back.
    auto front = show(Idiom::Phone, {375, 667}, [](GXCameraController& c) { c.setPreferredCaptureDevicePosition(2); });
    EXPECT_EQ(front->stillCamera()->position(), CaptureDevicePosition::Back);
    photos.camera->devices.clear();
    auto none = show(Idiom::Phone, {375, 667});
    // With no device at all there is still a camera object, but its position is unspecified and it
    // has no input. Code that uses it has to cope with that null input.
    EXPECT_EQ(none->stillCamera()->position(), CaptureDevicePosition::Unspecified);
    EXPECT_FALSE(none->stillCamera()->inputCamera());
    EXPECT_TRUE(none->flashButton()->isHidden());
}

TEST_F(GXCameraControllerTest, TheFlashCyclesThroughWhatTheCameraSupports)
{
    using M = CaptureFlashMode;
    // cycle lists the mode after each tap and titles the button's text for the same step, so both
    // need the same length. The start is off: with all three modes the taps give auto, on, off,
    // and with auto alone the first tap goes to auto and later ones stay there.
    struct Case {
        const char* name;
        std::set<M> supported;
        std::vector<M> cycle;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"off, auto and on", {M::Off, M::Auto, M::On}, {M::Auto, M::On, M::Off}, {"Auto", "On", "Off"}},
        {"off and on", {M::Off, M::On}, {M::On, M::Off, M::On}, {"On", "Off", "On"}},
        {"auto alone", {M::Auto}, {M::Auto, M::Auto}, {"Auto", "Auto"}},
    };
    for (const Case& c : cases) {
        back()->flashModes = c.supported;
        // The device is put on auto first, so finding it off after loading shows that the camera
        // wrote the mode and did not just start from a matching one.
        back()->mode = M::Auto;
        auto camera = show(Idiom::Phone, {375, 667});
        EXPECT_EQ(camera->flashMode(), M::Off) << c.name << ": off after each load";
        EXPECT_EQ(back()->mode, M::Off) << c.name << ": the device follows";
        EXPECT_EQ(camera->flashButton()->titleForState(ui::ControlStateNormal), "Off") << c.name;
        for (std::size_t n = 0; n < c.cycle.size(); ++n) {
            camera->cycleFlashSetting();
            EXPECT_EQ(camera->flashMode(), c.cycle[n]) << c.name << " step " << n;
            EXPECT_EQ(back()->mode, c.cycle[n]) << c.name;
            EXPECT_FALSE(back()->locked) << c.name << ": unlocked again";
            EXPECT_EQ(camera->flashButton()->titleForState(ui::ControlStateNormal), c.titles[n]) << c.name;
            EXPECT_EQ(camera->flashButton()->accessibilityLabel(), c.titles[n]) << c.name;
        }
    }
    // A lock that fails is passed over.
    back()->flashModes = {M::Off, M::Auto, M::On};
    auto camera = show(Idiom::Phone, {375, 667});
    // Set after show(), so loading still gets its lock and only the tap below meets the failure.
    back()->lockFails = true;
    camera->cycleFlashSetting();
    // The camera's own mode and its title move on although the device could not be locked, so the
    // button answers the tap in any case.
    EXPECT_EQ(camera->flashMode(), M::Auto);
    EXPECT_EQ(camera->flashButton()->titleForState(ui::ControlStateNormal), "Auto");
    // No flash at all: hidden, and nothing to cycle.
    back()->flashModes.clear();
    // Cleared again so that only the missing flash modes shape the next camera.
    back()->lockFails = false;
    auto dark = show(Idiom::Phone, {375, 667});
    EXPECT_TRUE(dark->flashButton()->isHidden());
}

TEST_F(GXCameraControllerTest, APhotoInProgressFlashesWhiteAndTakesOneTapOnly)
{
    auto camera = show(Idiom::Phone, {320, 568}, [](GXCameraController& c) { c.setSaveImagesToCameraRoll(false); });
    back()->deliverFrame(sceneFrame());
    // Holds the photo back, so that the flash and the spinner can be followed on the manual clock
    // without the photo arriving in between.
    back()->holdStills = true;
    auto obscure = camera->cameraCaptureObscureView();

    camera->takeCameraPhoto();
    EXPECT_FALSE(camera->view()->isUserInteractionEnabled());
    EXPECT_FALSE(camera->cameraShutterButton()->isEnabled());
    // The steps add up to 0.19, 0.21, 0.49, 0.51 and 0.80 s after the tap. They sit on both sides
    // of the 0.2 s at which the preview is hidden and the 0.5 s at which the white starts to fade,
    // and end with the 0.3 s fade. Changing one step shifts all the later ones.
    scope.advance(0.19);
    EXPECT_FALSE(camera->cameraView()->isHidden()) << "until the flash is white";
    scope.advance(0.02);
    EXPECT_EQ(obscure->alpha(), 1);
    EXPECT_TRUE(camera->cameraView()->isHidden());
    EXPECT_TRUE(camera->cameraDelayActivityIndicatorView()->isAnimating());
    writeScreenPng("camera_photo_in_progress");

    // The disabled view and shutter do not matter to a direct call, so this shows that the camera
    // itself refuses a second photo while one is in progress.
    camera->takeCameraPhoto();
    EXPECT_EQ(back()->stills, 1) << "a second tap does nothing";

    scope.advance(0.28); // 0.49 s
    EXPECT_EQ(obscure->alpha(), 1);
    scope.advance(0.02);
    // The alpha property takes its end value as soon as the fade starts. That the white is still
    // on its way out shows only in the layer's animation keys.
    EXPECT_EQ(obscure->alpha(), 0) << "fading back from 0.5 s";
    EXPECT_FALSE(obscure->layer()->animationKeys().empty());
    scope.advance(0.29);
    EXPECT_TRUE(obscure->layer()->animationKeys().empty()) << "over 0.3 s";

    // Lets the held photo go. The controls, the preview and the spinner must all be back in their
    // idle state by the time the delegate has it.
    back()->releaseStills();
    waitForPhotos(1);
    EXPECT_TRUE(delegate->onMain[0]) << "delivered on the main queue";
    EXPECT_TRUE(camera->cameraShutterButton()->isEnabled());
    EXPECT_TRUE(camera->view()->isUserInteractionEnabled());
    EXPECT_FALSE(camera->cameraView()->isHidden());
    EXPECT_FALSE(camera->cameraDelayActivityIndicatorView()->isAnimating());
    EXPECT_EQ(delegate->photos[0].width(), 480);
    // A pictures folder that cannot be listed counts as empty, because value_or puts an empty
    // vector in its place.
    EXPECT_TRUE(photos.library &&
                ns::FileManager::defaultManager()
                    ->contentsOfDirectoryAtPath(ns::FileManager::defaultManager()->picturesDirectory())
                    .value_or(std::vector<std::string>{})
                    .empty())
        << "nothing written without saving";

    // A camera let go while the shutter flash waits skips the fade.
    back()->holdStills = false;
    camera->takeCameraPhoto();
    // The photo is delivered through the run loop while the manual clock stands still, so the fade
    // due 0.5 s after the tap is still pending when the camera is released.
    waitForPhotos(2);
    window->setRootViewController(nullptr);
    navigation.reset();
    std::weak_ptr<GXCameraController> gone = camera;
    camera.reset();
    scope.advance(0.1);
    EXPECT_TRUE(gone.expired());
    // The test holds the white view itself, so it outlives the camera. A fade that still ran would
    // take the alpha to 0 within the next second; 0.5 staying put shows that it was skipped.
    obscure->setAlpha(0.5);
    scope.advance(1);
    EXPECT_EQ(obscure->alpha(), 0.5);
}

TEST_F(GXCameraControllerTest, APhotoTheCameraCannotTakeIsNotHandedOver)
{
    auto camera = show(Idiom::Phone, {375, 667}, [](GXCameraController& c) { c.setSaveImagesToCameraRoll(false); });
    // No frame has come: the still is empty.
    camera->takeCameraPhoto();
    // No photo is going to arrive, so the wait is for the shutter to be enabled again and not for
    // the delegate. This also makes sure the failure has been dealt with before the delegate is
    // found empty.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return camera->cameraShutterButton()->isEnabled(); },
                                             std::chrono::seconds(30)))
        << "liveness bound";
    EXPECT_TRUE(delegate->photos.empty());
    EXPECT_TRUE(camera->view()->isUserInteractionEnabled());
    EXPECT_FALSE(camera->cameraView()->isHidden());
    EXPECT_EQ(camera->cameraCaptureObscureView()->alpha(), 0);
    // Ready for the next, which works.
    back()->deliverFrame(testFrame());
    camera->takeCameraPhoto();
    waitForPhotos(1);
}

TEST_F(GXCameraControllerTest, ASavedPhotoLandsInThePicturesFolderAndIsFoundByItsAddress)
{
    myr::testing::PicturesFolder folder{"camera-save"};
    // No script fills this folder, so it has to be made here before the camera writes into it and
    // the test lists it.
    std::filesystem::create_directories(folder.pictures);
    auto camera = show(Idiom::Phone, {375, 667});
    const cg::Image frame = testFrame(80, 60);
    back()->deliverFrame(frame);
    // The camera reports orientation 6, a quarter turn in EXIF terms, and the file must still say
    // 1. If the 6 were passed on, viewers would turn a picture that is already upright.
    back()->metadataNow = ns::Dictionary::create({{"Orientation", ns::Value(6)}, {"Make", ns::Value("Pelloc")}});
    camera->takeCameraPhoto();
    waitForPhotos(1);
    EXPECT_FALSE(camera->cameraView()->isHidden()) << "cleaned up";
    EXPECT_TRUE(camera->cameraShutterButton()->isEnabled());

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.pictures))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".jpg");
    // The options make ExifTool print the bare number of the tag, so the whole output is the digit
    // and a line break.
    const auto exif =
        ns::testing::runCommand("exiftool -s3 -n -Orientation " + ns::testing::shellQuoted(files[0].string()));
    EXPECT_EQ(exif.output, "1\n") << "the write tags the photo upright";
    // Prints eight numbers: the size and then red, green and blue at two points. They are read
    // back in that order below, so the script and the read have to change together.
    const std::string script = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                               "print(im.size[0], im.size[1], *im.getpixel((10, 10)), *im.getpixel((70, 50)))";
    const auto pil = ns::testing::runCommand(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                             ns::testing::shellQuoted(files[0].string()));
    ASSERT_EQ(pil.status, 0) << pil.output;
    std::istringstream read(pil.output);
    int w = 0, h = 0, r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    read >> w >> h >> r1 >> g1 >> b1 >> r2 >> g2 >> b2;
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
    // At (10, 10) the frame holds (70, 80, 90), for which the model gives about (69.6, 80.1,
    // 90.6). At (70, 50) it holds (250, 160, 90), and red rises to about 253.8 without being
    // clipped. The margin of 6 leaves room for the losses of the JPEG file.
    for (auto [x, y, r, g, b] : {std::array<int, 5>{10, 10, r1, g1, b1}, std::array<int, 5>{70, 50, r2, g2, b2}}) {
        const auto in = ui::testing::pixel(frame, x, y);
        const auto want = saturationModel(in[0] / 255.0, in[1] / 255.0, in[2] / 255.0);
        EXPECT_NEAR(r, want[0] * 255, 6);
        EXPECT_NEAR(g, want[1] * 255, 6);
        EXPECT_NEAR(b, want[2] * 255, 6);
    }
    // What the delegate got is the picture found at the address the write gave.
    ASSERT_EQ(delegate->photos.size(), 1u);
    EXPECT_EQ(delegate->photos[0].width(), 80);
    EXPECT_EQ(delegate->photos[0].orientation(), cg::ImageOrientation::Up);

    // A second photo never replaces the first.
    camera->takeCameraPhoto();
    waitForPhotos(2);
    // Counts the folder's entries. Two files mean the second photo got a name of its own.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder.pictures), std::filesystem::directory_iterator()), 2);
}

TEST_F(GXCameraControllerTest, AFailedLookUpDeliversTheDecodedPhotoAndNotSavingWritesNothing)
{
    // The look-up block writes to this vector by reference, so it has to live as long as the
    // library can still be asked.
    std::vector<std::string> looked;
    auto library = std::make_shared<ui::testing::ScriptedLibrary>(
        [&](const std::string& url, ui::AssetsLibrary::ResultBlock, ui::AssetsLibrary::FailureBlock failure) {
            looked.push_back(url);
            failure(ns::Error::posix(ENOENT));
        });
    // The address the scripted write reports. The camera is then expected to look up exactly this
    // string, which the recorded look-ups confirm.
    library->writeAnswer = "Photo.jpg";
    ui::AssetsLibrary::setSource(library);
    auto camera = show(Idiom::Phone, {375, 667});
    const cg::Image frame = testFrame(50, 40);
    back()->deliverFrame(frame);
    camera->takeCameraPhoto();
    waitForPhotos(1);
    ASSERT_EQ(library->written.size(), 1u);
    EXPECT_EQ(library->written[0].metadata->objectForKey("Orientation").integerValue(), 1);
    EXPECT_EQ(looked, std::vector<std::string>{"Photo.jpg"});
    // The look-up failed, so this photo cannot have come from the library. It must be the one the
    // camera already had, with the saturation change in it.
    EXPECT_LE(differenceFromModel(delegate->photos[0], frame, saturationModel), 6);

    camera->setSaveImagesToCameraRoll(false);
    camera->takeCameraPhoto();
    waitForPhotos(2);
    // Still the one write from the first photo, as the library's record covers the whole test.
    EXPECT_EQ(library->written.size(), 1u) << "nothing written";
    EXPECT_TRUE(delegate->onMain[1]);
    ui::AssetsLibrary::setSource(photos.library);
}

TEST_F(GXCameraControllerTest, TheOrientationFixRedrawsOnlyQuarterTurnsAsPILTurnsThem)
{
    const cg::Image plain = testFrame(30, 20);
    // None of these three is a quarter turn, so they must come back untouched with their pixel
    // data shared. Scale 2 is used so that a lost scale would show.
    for (auto o : {cg::ImageOrientation::Up, cg::ImageOrientation::Down, cg::ImageOrientation::UpMirrored}) {
        const cg::Image tagged = plain.withScale(2, o);
        const cg::Image fixed = GXCameraController::fixCameraOrientationOfImage(tagged);
        EXPECT_EQ(fixed.data(), tagged.data()) << "the same picture back";
        EXPECT_EQ(fixed.scale(), 2);
    }

    myr::testing::PicturesFolder folder{"camera-turn"};
    // Four coloured squares mark the corners over a gradient, so a turn the wrong way, or a
    // mirrored one, shows at once. PIL's ROTATE_90 turns counter-clockwise: the green corner at
    // the top right ends up at the top left of right.png. ROTATE_270 turns clockwise and brings
    // the blue bottom left corner there in left.png.
    folder.write(R"(
import sys
from PIL import Image
out = sys.argv[1]
im = Image.new('RGB', (300, 200))
im.putdata([((x * 5) % 256, (y * 7) % 256, 128) for y in range(200) for x in range(300)])
for (x, y, c) in ((0, 0, (255, 0, 0)), (290, 0, (0, 255, 0)), (0, 190, (0, 0, 255)), (290, 190, (255, 255, 0))):
    im.paste(c, (x, y, x + 10, y + 10))
im.save(out + '/source.png')
im.transpose(Image.ROTATE_90).save(out + '/right.png')
im.transpose(Image.ROTATE_270).save(out + '/left.png')
)");
    const cg::Image source = cg::decodeImageFile((folder.pictures / "source.png").string());
    ASSERT_TRUE(source);
    for (auto [orientation, name] :
         {std::pair{cg::ImageOrientation::Right, "right.png"}, std::pair{cg::ImageOrientation::Left, "left.png"}}) {
        // The pixels are turned but the orientation tag stays, so a caller that applies the tag
        // again would turn the picture twice. The 300 by 200 source comes back as 200 by 300.
        const cg::Image fixed = GXCameraController::fixCameraOrientationOfImage(source.withScale(1, orientation));
        const cg::Image pil = cg::decodeImageFile((folder.pictures / name).string());
        EXPECT_EQ(fixed.orientation(), orientation) << name << ": the tag kept";
        EXPECT_EQ(fixed.scale(), 1) << name;
        ASSERT_EQ(fixed.width(), 200) << name;
        ASSERT_EQ(fixed.height(), 300) << name;
        // The first four points lie inside the 10-pixel corner squares of the turned picture, and
        // the fifth reads the gradient in the middle. The match is exact, since a quarter turn
        // moves pixels without blending them.
        for (auto [x, y] :
             {std::pair{2, 2}, std::pair{197, 2}, std::pair{2, 297}, std::pair{197, 297}, std::pair{100, 150}})
            EXPECT_EQ(ui::testing::pixel(fixed, x, y), ui::testing::pixel(pil, x, y))
                << name << " at " << x << "," << y;
    }
}

TEST_F(GXCameraControllerTest, TheAlbumButtonFollowsPhotoAccessAndCloseOnlyTellsTheDelegate)
{
    // The status is changed while one camera stays open, so goAlbum() has to read it on each tap
    // and not remember what it was at load.
    auto library = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
    ui::AssetsLibrary::setSource(library);
    auto camera = show(Idiom::Phone, {375, 667});

    // Restricted is the quiet case, with neither an alert nor a call to the delegate. Denied,
    // further down, gets the alert.
    library->status = ui::AuthorizationStatus::Restricted;
    camera->goAlbum();
    scope.advance(0.5);
    EXPECT_FALSE(delegate->albumsFor);
    EXPECT_FALSE(navigation->presentedViewController());

    library->status = ui::AuthorizationStatus::Denied;
    camera->goAlbum();
    scope.advance(0.5);
    EXPECT_FALSE(delegate->albumsFor);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "No Access to Your Photos");
    EXPECT_EQ(alert->actions().size(), 1u);
    // Closes the alert before the next tap, so the authorized case starts with nothing presented.
    alert->chooseAction(*alert->actions()[0]);
    scope.advance(0.5);
    EXPECT_EQ(window->rootViewController(), navigation) << "the camera stays open";

    library->status = ui::AuthorizationStatus::Authorized;
    camera->goAlbum();
    EXPECT_EQ(delegate->albumsFor, camera.get());

    camera->closeCamera();
    EXPECT_EQ(delegate->cancels, 1);
    scope.advance(0.5);
    EXPECT_EQ(window->rootViewController(), navigation) << "the camera never dismisses itself";
    ui::AssetsLibrary::setSource(photos.library);

    // The pad's Cancel closes the presentation and tells nothing.
    useDevice(Idiom::Pad, {1024, 768});
    // The camera has to be presented over something here, because the pad's Cancel ends a
    // presentation. A camera that is the window's root would have nothing to close.
    auto presenter = ui::ViewController::create();
    window->setRootViewController(presenter);
    scope.advance(0.1);
    auto padCamera = GXCameraController::create();
    padCamera->setDelegate(delegate);
    presenter->presentViewController(GXNavigationController::createWithRootViewController(padCamera), false);
    scope.advance(0.5);
    ASSERT_TRUE(presenter->presentedViewController());
    // Sent through the button's own control event, so its wiring is tested along with its action.
    padCamera->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    // The 1 is from closeCamera() on the phone earlier in this test, since the delegate is shared.
    // A pad Cancel that told the delegate would make it 2.
    EXPECT_EQ(delegate->cancels, 1);
}
