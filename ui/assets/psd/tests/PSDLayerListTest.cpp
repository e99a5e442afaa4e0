/*
 * Draws lassos by simulated touches over a PSD generated for the test and checks which layers are
 * picked, listed and pulled. The fixture builds the file with ImageMagick, has a Python script
 * describe it and loads the resulting preview; show() then puts the controller in a window and
 * gives its canvas a picture. Outlines are written in document pixels, and at() turns them into
 * window points, so the same numbers work at any zoom. The selection is static state shared by
 * whoever uses it, so it is cleared between lassos and at teardown. Time moves when the test
 * advances the application's clock.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"
#include "platform/ui/controls/Button.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Six 60 x 50 layers "L0" to "L5" in two rows of three on a 400 x 300 canvas, described by psd-tools.
class PSDLayerListTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the directories and the application
    // scope can be used here. gtest's fatal assertions don't work in a constructor, so a failed
    // step is recorded and the setup carries on.
    PSDLayerListTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(true);
        // For i = 4 the colour is rgb(160,90,200) and the offset is x 20 + 1 * 120 = 140, y 20 + 1
        // * 120 = 140, so L4 covers x 140 to 200 and y 140 to 190.
        std::string layers;
        for (int i = 0; i < 6; ++i)
            layers += "\\( -size 60x50 xc:'rgb(" + std::to_string(40 * i) + ",90,200)' -set label L" +
                      std::to_string(i) + " -repage +" + std::to_string(20 + (i % 3) * 120) + "+" +
                      std::to_string(20 + (i / 3) * 120) + " \\) ";
        // Starts at a failing value, so that a command which never sets it does not pass for a
        // success.
        int status = -1;
        ns::testing::run("convert-im6.q16 -size 400x300 xc:white " + layers + "'" + dir / "six.psd" + "' 2>&1",
                         &status);
        EXPECT_EQ(status, 0);
        std::filesystem::create_directories(dir / "out");
        ns::testing::run(ns::testing::python3() + " '" PELLOC_SOURCE_DIR "/tools/psd/psd_describe.py' '" +
                             dir / "six.psd" + "' '" + dir / "out" + "' 2>&1",
                         &status);
        EXPECT_EQ(status, 0);
        ns::ErrorPtr error;
        preview = VoruzaPSDPreview::psdPreviewFromFile(dir / "out/preview.json", "six.psd", &error);
        EXPECT_TRUE(preview);
        pulls = ns::NotificationCenter::defaultCenter().addObserver(
            VoruzaStoragePullComponentsForLayersNotification, nullptr,
            [this](const ns::Notification& n) { pulled.push_back(n.userInfo->objectForKey("layerId").doubleValue()); });
    }
    // The list goes before the window that shows it, and the run loop is drained while the
    // application scope is alive. The idiom, defaults and file roots are process-wide, so they are
    // put back for the next test.
    ~PSDLayerListTest() override
    {
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        list.reset();
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
    }
    // Must run before at(), lasso() or render(), which use the window, list or touch driver made
    // here.
    void show()
    {
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        list = VoruzaStoragePSDMainCollectionViewController::create();
        list->setPsdPreview(preview);
        list->view()->setFrame({0, 0, 600, 680});
        window->addSubview(list->view());
        window->layoutIfNeeded();
        ASSERT_TRUE(list->canvas()) << "the document cell is on the screen";
        // The composite's picture as the service renders it for the 460-point square, 1.15 times the document: the
        // canvas shows it at zoom 1.
        cg::Image picture = cg::Image::create(460, 345, cg::PixelFormat::RGBA8Premultiplied);
        // Four bytes a pixel, all 255: opaque white, which is the same premultiplied or not.
        std::uint8_t* p = picture.mutableData();
        for (int i = 0; i < 460 * 345; ++i)
            p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = p[4 * i + 3] = 255;
        list->canvas()->displayAsset(picture, nullptr);
        window->layoutIfNeeded();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void render(const std::string& name)
    {
        // Pictures are written on request: without the variable the method does nothing, and no
        // check depends on it.
        const char* out = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!out)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }
    // A point of the document in the window, through the picture (1.15 pixels a document pixel) as zoomed.
    ui::Point at(double x, double y)
    {
        // Converted afresh on each call, so the current zoom and scroll offset are taken into
        // account. Document x 250 is 287.5 in the picture; at zoom 3 that is 862.5 points from the
        // picture's left edge.
        return list->canvas()->imageView()->convertPointToView({x * 1.15, y * 1.15}, window.get());
    }
    std::vector<std::string> names(const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& images)
    {
        // Sorted so that the order of the list doesn't matter to a comparison. Duplicates stay, so
        // a layer listed twice would still show up as a difference.
        std::vector<std::string> out;
        for (const auto& image : images)
            out.push_back(image->layer()->name().value_or("?"));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Presses at the first corner, moves along the sides and lifts at the start again. Needs at
    // least one corner.
    void lasso(const std::vector<ui::Point>& corners)
    {
        const int finger = touches->down(at(corners[0].x, corners[0].y));
        app.advance(0.02);
        // Runs up to and including size(), with the modulo closing the outline: for four corners,
        // i = 4 goes from corner 3 back to corner 0.
        for (std::size_t i = 1; i <= corners.size(); ++i) {
            const ui::Point from = corners[i - 1], to = corners[i % corners.size()];
            for (int step = 1; step <= 4; ++step) {
                // Four moves a side: from x 10 to x 250 they land on 70, 130, 190 and 250, so the
                // canvas sees a stroke rather than jumps between corners.
                touches->move(finger, at(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
                app.advance(0.01);
            }
        }
        touches->up(finger);
        app.advance(0.02);
    }

    // The directories and app come before the window and list, and so are destroyed after them.
    kittest::TempDir roots;
    kittest::TempDir dir;
    ui::testing::ApplicationScope app;
    std::shared_ptr<VoruzaPSDPreview> preview;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaStoragePSDMainCollectionViewController> list;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::vector<double> pulled;
    // Declared after pulled, so it is destroyed before the vector its callback appends to.
    ns::Connection pulls;
};

TEST_F(PSDLayerListTest, ALassoPicksTheLayersItsOutlineMeetsOnceEach)
{
    show();
    ASSERT_EQ(list->layerImages().size(), 6u) << "the visible top-level layers";
    EXPECT_TRUE(list->displayLayers().empty()) << "drawing mode lists nothing";
    EXPECT_FALSE(list->collectionView()->isScrollEnabled());
    // The outline below relies on this: at zoom 1 a picture pixel is a point, which leaves the
    // 1.15 as the one scale at work.
    ASSERT_NEAR(list->canvas()->zoomScale(), 1, 1e-9);
    // Around the top row's first two layers (psd-tools: x 20-80 and 140-200, y 20-70), ending 10 pixels short of
    // the third and of the second row: read in the picture's pixels, unscaled, it would reach both.
    lasso({{10, 10}, {250, 10}, {250, 80}, {10, 80}});
    render("psd_grid_lasso");
    EXPECT_EQ(names(list->lassoedLayers()), (std::vector<std::string>{"L0", "L1"}));
    EXPECT_EQ(names(list->displayLayers()), (std::vector<std::string>{"L0", "L1"})) << "the grid lists them";
    app.advance(0.5);
    render("psd_grid_listed");
    ASSERT_TRUE(list->drawnPath());
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 2u);
    EXPECT_EQ(pulled.size(), 2u) << "each picked layer pulled once";
    EXPECT_FALSE(list->canvas()->isDrawingEnabled()) << "the canvas keeps still until the area is edited";
    EXPECT_FALSE(list->canvas()->isScrollEnabled());
    EXPECT_TRUE(list->collectionView()->isScrollEnabled()) << "browsing mode";
    EXPECT_FALSE(list->assetCell()->editSelectionButton->isHidden());

    // Editing the area: back to drawing, at the top, nothing listed.
    list->editSelectionButtonTouchUpInside();
    app.advance(0.5);
    EXPECT_TRUE(list->canvas()->isDrawingEnabled());
    EXPECT_FALSE(list->collectionView()->isScrollEnabled());
    EXPECT_TRUE(list->displayLayers().empty());
    EXPECT_FALSE(list->drawnPath());

    // Zoomed in three times, the same outline in the document finds the same layers.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    // Both the selection and the record of pulls start empty again, so the next lasso is judged by
    // itself.
    pulled.clear();
    list->canvas()->setZoomScale(3);
    window->layoutIfNeeded();
    // Set after the zoom and the layout, so that it is the offset in force when the lasso's points
    // are converted.
    list->canvas()->setContentOffset({0, 0});
    // The right side stops at x 150, 10 pixels into L1, which starts at 140: a layer need not be
    // enclosed to be picked.
    lasso({{10, 10}, {150, 10}, {150, 80}, {10, 80}});
    EXPECT_EQ(names(list->lassoedLayers()), (std::vector<std::string>{"L0", "L1"}));
    // Viewing every layer from here: the area's edit button gives way to the draw button.
    ASSERT_FALSE(list->assetCell()->editSelectionButton->isHidden());
    list->viewAndSearchButtonTouchUpInside();
    app.advance(0.5);
    EXPECT_TRUE(list->assetCell()->editSelectionButton->isHidden());
    EXPECT_FALSE(list->assetCell()->drawSelectionButton->isHidden());
    // The same handler also leads back from viewing every layer to drawing, which the next lasso
    // needs.
    list->editSelectionButtonTouchUpInside();
    app.advance(0.5);
    list->canvas()->setZoomScale(1);
    window->layoutIfNeeded();

    // An L around the bottom row's first layer, whose box also takes in the middle one's rectangle: the outline
    // passes around that rectangle, which is not hit.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    pulled.clear();
    // The L is 90 wide down to y 270, and its foot runs from there to y 290. L3 (x 20 to 80, y 140
    // to 190) lies inside the upright; L4 (x 140 to 200, same rows) lies right of x 100 and above
    // y 270, inside the box but outside the outline.
    lasso({{10, 130}, {100, 130}, {100, 270}, {210, 270}, {210, 290}, {10, 290}});
    EXPECT_EQ(names(list->lassoedLayers()), (std::vector<std::string>{"L3"}));
    EXPECT_EQ(pulled.size(), 1u);

    // A tap on the listed layer toggles its pick: deselected, its pull cancelled.
    int cancelled = 0;
    auto cancels = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaStorageCancelPullComponentsForLayersNotification, nullptr, [&](const ns::Notification&) { ++cancelled; });
    // L3 is the one layer listed and the lasso has already picked it, so this tap takes it out;
    // multiple selection was turned on by the fixture.
    list->pickLayerAtIndex(0);
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 0u);
    EXPECT_EQ(cancelled, 1);
}

} // namespace
