// The crop screen pushed onto a navigation (as the camera's is) on a phone and a pad, on the manual clock.
#include "FacadeTest.h"

#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/VoruzaPublishCropViewController.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/GXNavigationController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CropRecorder : public VoruzaPublishCropDelegate {
public:
    void cropViewController(VoruzaPublishCropViewController&, const cg::Image& image) override
    {
        results.push_back(image);
    }
    std::vector<cg::Image> results;
};

// Quadrants, so where a cut came from shows: red, green / blue, yellow.
cg::Image cropTestQuadrants(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            std::uint8_t* px = p + 3 * (y * width + x);
            px[0] = (!bottom && !right) || (bottom && right) ? 230 : 20;
            px[1] = right ? 200 : 20;
            px[2] = bottom && !right ? 220 : 20;
        }
    return image;
}

class CropScreenTest : public facade_testing::FacadeTest {
protected:
    void TearDown() override
    {
        ui::Screen::mainScreen()->setBounds(screenBounds_);
        FacadeTest::TearDown();
    }
    // The screen's view W × H under the 44-point bar, behind a first screen, with the aspect.
    std::shared_ptr<VoruzaPublishCropViewController> show(ns::Device::Idiom idiom, double W, double H,
                                                          const cg::Image& image, long aspect, bool shows = true)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Screen::mainScreen()->setBounds({0, 0, W, H});
        window->setFrame({0, 0, W, H + 44});
        auto crop = VoruzaPublishCropViewController::createWithImage(image);
        crop->setDelegate(recorder);
        crop->setAspectRatio(aspect);
        crop->setShowsAspectRatio(shows);
        navigation = GXNavigationController::createWithRootViewController(GXViewController::create());
        presenter->presentViewController(navigation, false);
        scope.advance(0.5);
        navigation->pushViewController(crop, false);
        scope.advance(0.5);
        window->layoutIfNeeded();
        return crop;
    }
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1),
                               (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    std::shared_ptr<CropRecorder> recorder = std::make_shared<CropRecorder>();
    std::shared_ptr<GXNavigationController> navigation;
    ui::testing::TouchDriver touches{window};

private:
    ui::Rect screenBounds_ = ui::Screen::mainScreen()->bounds();
};

// The square window by the device: on a phone the bars above and below leave W × W; on a pad the window is the
// shorter side less the bar, centred. The zoom covers the window, up to ten times, and a crop at once is the
// centred square of the image's own pixels.
TEST_F(CropScreenTest, TheSquareWindowSitsByTheDeviceAndAnImmediateCropIsTheCentredSquare)
{
    struct Row {
        const char* name;
        ns::Device::Idiom idiom;
        double W, H;
        ui::Rect window;
    } rows[] = {
        {"phone", ns::Device::Idiom::Phone, 320, 568, {0, 74, 320, 320}},
        {"pad", ns::Device::Idiom::Pad, 768, 1024, {50, 128, 668, 668}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        auto crop = show(row.idiom, row.W, row.H, cropTestQuadrants(3000, 2000), VoruzaPublishCropAspectSquare);
        ASSERT_EQ(crop->view()->bounds().height(), row.H);
        EXPECT_EQ(crop->cropImageScrollView()->frame(), row.window);
        EXPECT_EQ(crop->obscureTopView()->frame().height(), row.window.minY());
        EXPECT_EQ(crop->obscureBottomView()->frame().minY(), row.window.maxY());
        EXPECT_EQ(crop->toolbarView()->frame(), (ui::Rect{0, row.H - 100, row.W, 100}));
        auto& scroll = *crop->cropImageScrollView();
        EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), row.window.width() / 2000) << "the height covers the window";
        EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), 10 * row.window.width() / 2000);
        png(std::string("crop_square_") + row.name);
        crop->goCrop();
        ASSERT_EQ(recorder->results.size(), 1u);
        const cg::Image& cut = recorder->results.back();
        EXPECT_NEAR(cut.width(), 2000, 1);
        EXPECT_NEAR(cut.height(), 2000, 1);
        // The centred square of 3000 × 2000: x 500 to 2500, so its middle column is the quadrants' border.
        const auto at = [&](int x, int y) { return cut.data()[3 * (y * cut.width() + x)]; };
        EXPECT_EQ(at(10, 10), 230) << "red top left";
        EXPECT_EQ(at(cut.width() - 10, 10), 20) << "green top right";
        EXPECT_EQ(crop->navigationItem()->titleView(), crop->aspectControl());
        EXPECT_FALSE(crop->aspectControl()->isHidden());
        recorder->results.clear();
    }
}

// Standard: the image fitted whole and not zoomable; the crop hands back the very image.
TEST_F(CropScreenTest, StandardFitsTheWholeImageRefusesAPinchAndHandsTheImageBack)
{
    const cg::Image image = cropTestQuadrants(3000, 2000);
    auto crop = show(ns::Device::Idiom::Phone, 320, 568, image, VoruzaPublishCropAspectStandard);
    auto& scroll = *crop->cropImageScrollView();
    EXPECT_EQ(scroll.frame(), (ui::Rect{0, 0, 320, 568 - 100})) << "no bars: all above the toolbar";
    EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), 320.0 / 3000);
    EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), scroll.minimumZoomScale());
    EXPECT_EQ(scroll.contentOffset(), (ui::Point{0, 0})) << "a tall phone shows it at the top left";
    png("crop_standard_phone");
    const ui::Point mid{160, 200 + 44};
    auto fingers = touches.downAll({{mid.x - 30, mid.y}, {mid.x + 30, mid.y}});
    for (int step = 1; step <= 5; ++step) {
        touches.advance(0.02);
        touches.move({{fingers[0], {mid.x - 30 - 10 * step, mid.y}}, {fingers[1], {mid.x + 30 + 10 * step, mid.y}}});
    }
    touches.up(fingers);
    scope.advance(0.5);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), scroll.minimumZoomScale()) << "pinching changes nothing";
    crop->goCrop();
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0].data(), image.data()) << "the very image";
    EXPECT_EQ(crop->navigationItem()->leftBarButtonItem(), nullptr) << "pushed: the back item stays";
}

// The switch moves the bars over 0.4 s, then fits again; the bar is dark while the screen shows and light after.
TEST_F(CropScreenTest, TheSwitchMovesTheBarsThenRefitsAndTheBarLooksDarkOnlyWhileShown)
{
    auto crop = show(ns::Device::Idiom::Pad, 768, 1024, cropTestQuadrants(1200, 800), VoruzaPublishCropAspectStandard);
    auto bar = navigation->navigationBar();
    EXPECT_EQ(bar->barTintColor(), std::optional<cg::Color>(cg::Color{0, 0, 0, 1}));
    EXPECT_FALSE(bar->isTranslucent());
    png("crop_standard_pad");
    crop->aspectControl()->setSelectedSegmentIndex(1);
    crop->didChangeCropSegmentIndex(*crop->aspectControl());
    EXPECT_EQ(crop->aspectRatio(), VoruzaPublishCropAspectSquare);
    scope.advance(0.2);
    EXPECT_DOUBLE_EQ(crop->cropImageScrollView()->maximumZoomScale(), crop->cropImageScrollView()->minimumZoomScale())
        << "not fitted before the bars have moved";
    scope.advance(0.4);
    EXPECT_EQ(crop->cropImageScrollView()->frame(), (ui::Rect{50, 128, 668, 668}));
    EXPECT_DOUBLE_EQ(crop->cropImageScrollView()->minimumZoomScale(), 668.0 / 800);
    png("crop_square_pad_switched");

    navigation->popViewControllerAnimated(false);
    scope.advance(0.5);
    EXPECT_TRUE(bar->isTranslucent()) << "the kit's light look";
    EXPECT_NE(bar->barTintColor(), std::optional<cg::Color>(cg::Color{0, 0, 0, 1}));
    EXPECT_NE(bar->tintColor(), std::optional<cg::Color>(cg::Color{1, 1, 1, 1}));
}

// A host's own bar, not the kit's, is dark while the crop shows and gets the kit's light look back after it.
TEST_F(CropScreenTest, APlainBarTakesTheLightLookBackAfterTheCrop)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto plain = ui::NavigationController::create(GXViewController::create());
    presenter->presentViewController(plain, false);
    scope.advance(0.5);
    plain->pushViewController(VoruzaPublishCropViewController::createWithImage(cropTestQuadrants(400, 300)), false);
    scope.advance(0.5);
    auto bar = plain->navigationBar();
    ASSERT_FALSE(std::dynamic_pointer_cast<GXNavigationBar>(bar));
    EXPECT_EQ(bar->barTintColor(), std::optional<cg::Color>(cg::Color{0, 0, 0, 1}));
    plain->popViewControllerAnimated(false);
    scope.advance(0.5);
    ASSERT_TRUE(bar->titleTextAttributes() && bar->titleTextAttributes()->foregroundColor);
    EXPECT_EQ(*bar->titleTextAttributes()->foregroundColor, (cg::Color{0x18 / 255.0, 0x18 / 255.0, 0x18 / 255.0, 1}));
    EXPECT_EQ(bar->tintColor(), (cg::Color{0x20 / 255.0, 0x98 / 255.0, 0xF5 / 255.0, 1}));
    EXPECT_EQ(bar->barTintColor(), std::optional<cg::Color>(cg::Color{1, 1, 1, 0.33}));
    EXPECT_TRUE(bar->isTranslucent());
}

// Without the switch shown the aspect stays the caller's; alone in its navigation the screen has Close.
TEST_F(CropScreenTest, AloneItHasCloseAndAHiddenSwitchKeepsTheCallersAspect)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto crop = VoruzaPublishCropViewController::createWithImage(cropTestQuadrants(400, 300));
    crop->setAspectRatio(VoruzaPublishCropAspectSquare);
    crop->setShowsAspectRatio(false);
    auto alone = GXNavigationController::createWithRootViewController(crop);
    presenter->presentViewController(alone, false);
    scope.advance(0.5);
    ASSERT_TRUE(crop->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(crop->navigationItem()->leftBarButtonItem()->title(), std::optional<std::string>("Close"));
    EXPECT_TRUE(crop->aspectControl()->isHidden());
    EXPECT_EQ(crop->aspectControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(crop->title(), std::optional<std::string>("Crop"));
}

} // namespace
