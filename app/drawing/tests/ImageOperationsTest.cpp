/*
 * Checks the image operations at two levels: first the plain geometry that limits frames, angles
 * and scales, then edits on a loaded page that add, restack, delete, hit-test and transform
 * images. The editing operations return null when there is no error, even where they decline to
 * act, so the tests also look at the layer, the document's components or the edit state. The
 * gesture test depends on call order: begin records a starting transform, later steps work from
 * it, and end closes the edit.
 */
#include "app/drawing/commands/ImageOperations.h"

#include "app/drawing/commands/AppModeCommands.h"
#include "app/page/PageRenditionManager.h"

#include "app/drawing/state/ImageTransformState.h"
#include "app/drawing/tests/ImageFixtures.h"
#include "app/drawing/tests/PageFixtures.h"
#include "app/model/AppDataConstants.h"
#include "engine/artwork/Partition.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/shapes/AppleImageProvider.h"
#include "kit/assets/TWKAssetComponent.h"
#include "platform/graphics/testing/PngPixels.h"

#include <cmath>

using namespace image_testing;

namespace {

constexpr double kDegree = M_PI / 180;

struct FrameCase {
    const char* what;
    cg::Rect frame;
    cg::AffineTransform transform;
    cg::Size expected;
};

// A graphic of a w-by-h picture, placed with its own provider; `url` empty means a file that is not a component.
graphics::ImageGraphic* place(artwork::Layer& layer, int w, int h, const geom::Affinity<float>& transform,
                              const std::string& url = "/component/image-test.png", const std::string& path = "")
{
    // Call this inside an open edit, since it changes the layer. The provider takes path before
    // url, the reverse of this function's parameters.
    auto picture = std::make_shared<const cg::Image>(solid(w, h, 0x3070C0));
    auto graphic = graphics::ImageGraphic::create(layer.collective());
    graphic->setImage(shapes::Image(std::make_shared<shapes::AppleImageProvider>(picture, path, url)));
    graphic->setTransform(transform);
    layer.addChild(*graphic);
    return graphic.get();
}

// A uniform scale, then a move: at(60, 0) puts the graphic's own origin at x 60, and at(0, 0, 4)
// makes 100 units cover 400.
geom::Affinity<float> at(float x, float y, float scale = 1)
{
    return {scale, 0, 0, scale, x, y};
}

std::int64_t journalBack(artwork::Layer& layer)
{
    return static_cast<artwork::Partition*>(layer.collective())->journal().numBack(true);
}

} // namespace

TEST(ImageOperationsGeometryTest, TargetFramesFitGrowAndHoldToTheLimits)
{
    // 4 units a point, sheared: the visible page maps back much wider than any plain zoom could make it.
    const cg::AffineTransform sheared{4, 0, 8, 4, 0, 0};
    // 10 points a unit: the page is ten times the view.
    const cg::AffineTransform zoomedIn{0.1, 0, 0, -0.1, -51.2, 38.4};
    // With the page filling the view, the 0.2 box is 204.8 by 153.6, so a 100 square grows to
    // 153.6; the 0.8 box is 819.2 by 614.4, which 2048 by 1536 meets at a factor of 0.4. 400 by
    // 200 lies between and is left alone. At 0.1 unit a point, 0.2 of 1024 points is just 20.48
    // units, so the minimum of 40 takes over. The sheared frame maps to 4 * 1000 + 8 * 100 = 4800
    // by 400 units, and 2048 / 4800 scales both sides.
    const FrameCase cases[] = {
        {"a small image grows to the 0.2 fit", {462, 334, 100, 100}, pageFillingView(), {153.6, 153.6}},
        {"2048 by 1536 shrinks to the 0.8 fit", {-512, -384, 2048, 1536}, pageFillingView(), {819.2, 614.4}},
        {"an image between the fits keeps its size", {312, 284, 400, 200}, pageFillingView(), {400, 200}},
        {"the grow size is at least 40", {507, 379, 10, 10}, zoomedIn, {40, 40}},
        {"the shrink size is at most 2048", {0, 0, 1000, 100}, sheared, {2048, 2048.0 * 400 / 4800}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const cg::Rect r = ImageOperations::getConstrainedTargetFrame(c.frame, c.transform);
        EXPECT_NEAR(r.width(), c.expected.width, 1e-6);
        EXPECT_NEAR(r.height(), c.expected.height, 1e-6);
        // Centred where the frame's centre lands on the page.
        const cg::Point centre =
            c.transform.apply({c.frame.minX() + c.frame.width() / 2, c.frame.minY() + c.frame.height() / 2});
        // In the first case the frame's centre is (512, 384), which the transform takes to page
        // (0, 0); resizing must not shift it.
        EXPECT_NEAR(r.minX() + r.width() / 2, centre.x, 1e-6);
        EXPECT_NEAR(r.minY() + r.height() / 2, centre.y, 1e-6);
    }
    EXPECT_EQ(ImageOperations::canvasViewBounds(pageFillingView()), cg::Rect(0, 0, 1024, 768));
    // Zoomed out by half, the page covers the middle of the view.
    const cg::Rect half = ImageOperations::canvasViewBounds({2, 0, 0, -2, -1024, 768});
    // The result is in view points. 2x - 1024 equals -512 at x 256 and 512 at x 768; -2y + 768
    // equals 384 at y 192 and -384 at y 576.
    EXPECT_EQ(half, cg::Rect(256, 192, 512, 384));
}

TEST(ImageOperationsGeometryTest, SnapAngleToMultiplesOf45WithinThreeDegrees)
{
    // Snapping looks at the start angle plus the turn: 34 on top of 10 is 44, which snaps to 45,
    // so the turn returned is 35. 42 is exactly 3 away from 45 and stays, so the tolerance leaves
    // out its own edge.
    struct Case {
        double angle, initial, expected; // degrees
    } cases[] = {
        {43.5, 0, 45}, {42, 0, 42}, {-46.5, 0, -45}, {34, 10, 35}, {1, 0, 0}, {-2.9, 0, 0}, {92, 0, 90}, {20, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The two angles and the result are in radians, while the step and the tolerance are
        // passed in degrees.
        EXPECT_NEAR(ImageOperations::snapAngle(c.angle * kDegree, c.initial * kDegree, 45, 3), c.expected * kDegree,
                    1e-12);
    }
}

TEST(ImageOperationsGeometryTest, ScaleKeepsSidesBetween40And2048)
{
    // Boxes list the minimum and maximum of each axis. A side of 200 reaches 2048 at 10.24, and a
    // side of 100 shrinks to 40 at 0.4. The start transform counts, so 100 units already scaled by
    // 4 stop at 5.12. For 3000 by 50 the upper limit asks for at most about 0.68 and the lower for
    // at least 0.8; both cannot hold, so the answer is 1.
    struct Case {
        const char* what;
        geom::Box<float> box;
        geom::Affinity<float> transform;
        float scale, expected;
    } cases[] = {
        {"within the limits", {0, 100, 0, 100}, at(0, 0), 2, 2},
        {"the longer side stops at 2048", {0, 200, 0, 100}, at(0, 0), 30, 2048.0f / 200},
        {"the shorter side stops at 40", {0, 200, 0, 100}, at(0, 0), 0.1f, 0.4f},
        {"measured through the start transform", {0, 100, 0, 100}, at(0, 0, 4), 10, 2048.0f / 400},
        {"no scale fits both: 1", {0, 3000, 0, 50}, at(0, 0), 0.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(ImageOperations::constrainTransformScale(c.scale, c.box, c.transform), c.expected);
    }
}

TEST_F(ImagePageTest, AddImageWritesAnUprightPngComponentAndPlacesItOnTop)
{
    artwork::Layer& background = layer(0);
    {
        SCOPED_TRACE("a 100 by 100 picture centred on the target");
        EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
        // The target frame decides the placement and not the stored size: 100 pixels are spread
        // over 153.6 units, a scale of 1.536, while the PNG keeps its 100 by 100 pixels.
        ASSERT_EQ(ImageOperations::addImage(solid(100, 100, 0xC03020), &background, {-76.8, -76.8, 153.6, 153.6},
                                            cg::AffineTransform::identity(), "imageA.png"),
                  nullptr);
        EXPECT_EQ(editState->endEditing(), nullptr);
        auto component = document->getComponent("imageA.png");
        ASSERT_TRUE(component && component->filePath());
        EXPECT_EQ(component->mimetype(), "image/png");
        const auto png = cg::testing::PngPixels::read(*component->filePath());
        EXPECT_EQ(png.width, 100);
        EXPECT_EQ(png.height, 100);
        ASSERT_EQ(background.numChildren(), 1u);
        // The last child is the topmost, so this is the image just added. The cast is unchecked,
        // hence the count asserted before it.
        auto& graphic = static_cast<graphics::ImageGraphic&>(background.getLastChild());
        EXPECT_EQ(ImageOperations::getImageComponentUrl(graphic), "/component/imageA.png");
        EXPECT_EQ(ImageOperations::getImageComponentName(graphic), "imageA.png");
        const geom::Box<float> placed = graphic.transform().transform(graphic.bounds());
        EXPECT_NEAR(placed.xmin, -76.8, 1e-4);
        EXPECT_NEAR(placed.xmax, 76.8, 1e-4);
        EXPECT_NEAR(placed.ymin, -76.8, 1e-4);
        EXPECT_TRUE(background.isVisible());
    }
    {
        SCOPED_TRACE("a quarter-turned picture is stored upright and placed unrotated");
        // 40 wide and 20 tall in pixels, seen turned: 20 wide and 40 tall, the red column on top.
        auto pixels = solid(40, 20, 0x2040C0);
        // Paints columns 0 to 3 red. Turned for display they become rows 0 to 3 of the 20 by 40
        // result, so row 1 is expected red below and row 30 still blue.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 4; ++x)
                std::copy_n("\xff\x00\x00\xff", 4, pixels.mutableData() + (y * 40 + x) * 4);
        const cg::Image turned = pixels.withScale(1, cg::ImageOrientation::Right);
        EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
        ASSERT_EQ(ImageOperations::addImage(turned, &background, {0, 0, 20, 40}, cg::AffineTransform::identity(),
                                            "imageB.png"),
                  nullptr);
        EXPECT_EQ(editState->endEditing(), nullptr);
        const auto png = cg::testing::PngPixels::read(*document->getComponent("imageB.png")->filePath());
        ASSERT_EQ(png.width, 20);
        ASSERT_EQ(png.height, 40);
        EXPECT_EQ(png.at(10, 1), (std::array<int, 4>{255, 0, 0, 255})) << "the first column is the top row now";
        EXPECT_EQ(png.at(10, 30), (std::array<int, 4>{0x20, 0x40, 0xC0, 255}));
        auto& graphic = static_cast<graphics::ImageGraphic&>(background.getLastChild());
        // The turn is already in the stored pixels, so the transform must not turn the image
        // again; 20 pixels across 20 units also leave the scale at 1.
        EXPECT_FLOAT_EQ(graphic.transform().b, 0) << "no rotation";
        EXPECT_FLOAT_EQ(graphic.transform().c, 0);
        EXPECT_FLOAT_EQ(graphic.transform().a, 1);
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            fs::copy_file(*document->getComponent("imageB.png")->filePath(), fs::path(out) / "image-upright.png",
                          fs::copy_options::overwrite_existing);
    }
    {
        SCOPED_TRACE("a layer with other graphics gets the component but no image");
        artwork::Layer& drawing = layer(1);
        drawFigure(*editState, drawing, drawing_testing::penLine(0, 0, 10, 10));
        EXPECT_EQ(editState->beginEditing(&drawing, false), nullptr);
        // No error comes back although nothing is placed: the one child is still the pen line, and
        // the component has been written all the same.
        EXPECT_EQ(ImageOperations::addImage(solid(10, 10, 0), &drawing, {0, 0, 10, 10}, cg::AffineTransform::identity(),
                                            "imageC.png"),
                  nullptr);
        EXPECT_EQ(editState->endEditing(), nullptr);
        EXPECT_EQ(drawing.numChildren(), 1u);
        EXPECT_TRUE(document->getComponent("imageC.png"));
    }
}

TEST_F(ImagePageTest, MovingStackingAndOpacity)
{
    artwork::Layer& background = layer(0);
    artwork::Layer& foreground = layer(2);
    EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
    auto* a = place(background, 10, 10, at(0, 0));
    auto* b = place(background, 10, 10, at(20, 0));
    EXPECT_EQ(editState->endEditing(), nullptr);

    auto order = [](artwork::Layer& l) {
        std::vector<const graphics::Graphic*> out;
        for (const auto& child : l.children())
            out.push_back(child.get());
        return out;
    };
    EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
    // With the same layer as source and target, a move means raising the image to the top.
    EXPECT_EQ(ImageOperations::moveImage(b, &background, &background), nullptr);
    EXPECT_EQ(order(background), (std::vector<const graphics::Graphic*>{a, b})) << "already on top";
    EXPECT_EQ(ImageOperations::moveImage(a, &background, &background), nullptr);
    EXPECT_EQ(order(background), (std::vector<const graphics::Graphic*>{b, a})) << "brought to the top";
    EXPECT_EQ(ImageOperations::sendImageToBackground(a), nullptr);
    EXPECT_EQ(order(background), (std::vector<const graphics::Graphic*>{b, a})) << "not in the foreground: stays";
    // The edit was opened on the background, yet the change to the foreground layer is made inside
    // it too.
    EXPECT_EQ(ImageOperations::sendImageToForeground(b), nullptr);
    EXPECT_EQ(editState->endEditing(), nullptr);
    EXPECT_EQ(order(background), (std::vector<const graphics::Graphic*>{a}));
    EXPECT_EQ(order(foreground), (std::vector<const graphics::Graphic*>{b}));
    EXPECT_EQ(b->parent(), &foreground);

    EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
    EXPECT_EQ(ImageOperations::setOpacity(0.25, a), nullptr);
    EXPECT_EQ(editState->endEditing(), nullptr);
    EXPECT_FLOAT_EQ(a->opacity(), 0.25f);
    // Several edits on this layer have ended by now, so a count of zero shows that none of them
    // was recorded as a step to take back.
    EXPECT_EQ(journalBack(background), 0) << "image edits leave no undo step";
}

TEST_F(ImagePageTest, DeleteRemovesOnlyThePlacedImagesOwnComponent)
{
    auto file = [&](const std::string& name) {
        const std::string path = (dir / name).string();
        cg::writeImageFile(solid(4, 4, 0x808080), path, cg::ImageType::PNG);
        EXPECT_TRUE(document->addComponentWithFile(path, name == "artwork.svg" ? "image/svg+xml" : "image/png", name));
    };
    for (const char* name : {"artwork.svg", "imageA.png", "imageB.png", "imageC.png"})
        file(name);
    // Read before the loop, since the fourth case uses this path to find the component and deletes
    // it.
    const std::string pathOfC = *document->getComponent("imageC.png")->filePath();
    // The cases run in order against one document and nothing is put back, so each `left` list
    // builds on the one before: imageA.png goes in the third case and imageC.png in the fourth.
    struct Case {
        const char* what;
        std::string url, path;
        std::vector<std::string> left;
    } cases[] = {
        {"a synced page naming the artwork keeps it",
         "/component/artwork.svg",
         "",
         {"artwork.svg", "imageA.png", "imageB.png", "imageC.png"}},
        {"a name with a path separator removes nothing",
         "/component/imageA.png/../artwork.svg",
         "",
         {"artwork.svg", "imageA.png", "imageB.png", "imageC.png"}},
        {"its own component goes", "/component/imageA.png", "", {"artwork.svg", "imageB.png", "imageC.png"}},
        {"a file path finds the image component kept there", "", pathOfC, {"artwork.svg", "imageB.png"}},
        {"a path of nothing removes nothing", "", "/elsewhere/x.png", {"artwork.svg", "imageB.png"}},
    };
    artwork::Layer& background = layer(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
        auto* image = place(background, 4, 4, at(0, 0), c.url, c.path);
        EXPECT_EQ(ImageOperations::deleteImage(image, &background), nullptr);
        EXPECT_EQ(editState->endEditing(), nullptr);
        // The graphic leaves the layer in every case; what varies is whether its component goes
        // too.
        EXPECT_EQ(background.numChildren(), 0u);
        std::vector<std::string> left = document->allComponentNames();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
    {
        SCOPED_TRACE("an image of another layer is left alone with its component");
        EXPECT_EQ(editState->beginEditing(&layer(2), false), nullptr);
        auto* image = place(layer(2), 4, 4, at(0, 0), "/component/imageB.png");
        // The image sits on layer 2 but the background is passed, and on that mismatch the call
        // changes nothing and still returns null.
        EXPECT_EQ(ImageOperations::deleteImage(image, &background), nullptr);
        EXPECT_EQ(editState->endEditing(), nullptr);
        EXPECT_EQ(layer(2).numChildren(), 1u);
        EXPECT_TRUE(document->getComponent("imageB.png"));
    }
}

TEST_F(ImagePageTest, HitTestsFindTheTopImage)
{
    artwork::Layer& background = layer(0);
    EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
    // Two 100-unit squares overlapping from x 60 to 100.
    auto* low = place(background, 100, 100, at(0, 0));
    // Placed second, so it is on top; it covers x 60 to 160, while low covers 0 to 100.
    auto* high = place(background, 100, 100, at(60, 0));
    EXPECT_EQ(editState->endEditing(), nullptr);

    EXPECT_EQ(ImageOperations::findTopImageOnLayer(&background), high);
    EXPECT_EQ(ImageOperations::findTopImageOnLayer(&layer(2)), nullptr) << "empty";
    EXPECT_EQ(ImageOperations::findTopImageAtTouchPoint({80, 50}, 0, &background), high);
    EXPECT_EQ(ImageOperations::findTopImageAtTouchPoint({30, 50}, 0, &background), low);
    EXPECT_EQ(ImageOperations::findTopImageAtTouchPoint({170, 50}, 0, &background), nullptr);
    // The outset of 10 moves the right edge of high from 160 to 170, and a point exactly on that
    // edge counts as a hit.
    EXPECT_EQ(ImageOperations::findTopImageAtTouchPoint({170, 50}, 10, &background), high) << "closed box edges";

    // Both touches have to agree on one image. In the second case 30 is outside high even when its
    // left edge is widened to 40, and 150 is outside low even when its right edge is widened to
    // 120, so no image has both.
    struct Case {
        const char* what;
        cg::Point p0, p1;
        double outset;
        graphics::ImageGraphic* expected;
    } cases[] = {
        {"both on the top image", {80, 50}, {150, 50}, 20, high},
        {"each on its own image, without outset too", {30, 50}, {150, 50}, 20, nullptr},
        {"outsets reach different images, the bare points one", {50, 50}, {90, 50}, 20, high},
        {"one touch on nothing", {30, 50}, {400, 50}, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImageOperations::findTopImageAtTouchPoints(c.p0, c.p1, c.outset, &background), c.expected);
    }

    {
        SCOPED_TRACE("a layer mixing images with other graphics has no top image");
        drawFigure(*editState, background, drawing_testing::penLine(0, 0, 10, 10));
        EXPECT_EQ(ImageOperations::findTopImageOnLayer(&background), nullptr);
    }
}

TEST_F(ImagePageTest, ImageEditingModeSelectsTheTopImageForegroundLayerFirst)
{
    EXPECT_EQ(editState->beginEditing(&layer(0), false), nullptr);
    auto* behind = place(layer(0), 100, 100, at(0, 0));
    EXPECT_EQ(editState->endEditing(), nullptr);

    AppModeCommands::setAppMode(AppMode::Image);
    EXPECT_EQ(model->appMode(), AppMode::Image);
    EXPECT_EQ(editState->selectedImage(), behind) << "no foreground image: the background one";
    EXPECT_EQ(editState->selectedImageLayer(), &layer(0));

    // The same mode again changes nothing, not even a selection changed meanwhile.
    editState->setSelectedImage(nullptr);
    // Cleared by hand, so that the second call with the same mode would be noticed if it picked an
    // image again.
    editState->setSelectedImageLayer(nullptr);
    AppModeCommands::setAppMode(AppMode::Image);
    EXPECT_EQ(editState->selectedImage(), nullptr);

    AppModeCommands::setAppMode(AppMode::Drawing);
    AppModeCommands::setAppMode(AppMode::Image);
    EXPECT_EQ(editState->selectedImage(), behind);
    AppModeCommands::setAppMode(AppMode::Drawing);
    EXPECT_EQ(editState->selectedImage(), nullptr) << "leaving image editing clears it";
    EXPECT_EQ(editState->selectedImageLayer(), nullptr);

    EXPECT_EQ(editState->beginEditing(&layer(2), false), nullptr);
    auto* front = place(layer(2), 100, 100, at(300, 0));
    EXPECT_EQ(editState->endEditing(), nullptr);
    AppModeCommands::setAppMode(AppMode::Image);
    EXPECT_EQ(editState->selectedImage(), front);
    EXPECT_EQ(editState->selectedImageLayer(), &layer(2));

    // The organizer's grid asks for the large rendition cache with its mode.
    model->setPageRenditions(PageRenditionManager::create());
    AppModeCommands::setAppMode(AppMode::Organizer, true);
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    EXPECT_TRUE(model->pageRenditions()->useLargeCache());
    // The mode is already Organizer, yet the new flag is applied; the rule above that an unchanged
    // mode does nothing does not extend to the cache size.
    AppModeCommands::setAppMode(AppMode::Organizer, false);
    EXPECT_FALSE(model->pageRenditions()->useLargeCache());
}

TEST_F(ImagePageTest, GestureTransformMovesScalesRotatesWithinItsLimits)
{
    artwork::Layer& background = layer(0);
    EXPECT_EQ(editState->beginEditing(&background, false), nullptr);
    auto* image = place(background, 100, 100, at(-50, -50));
    EXPECT_EQ(editState->endEditing(), nullptr);
    // One instance serves the whole process and could still hold an image from an earlier gesture,
    // so the first block clears it before checking that nothing begins.
    ImageTransformState& state = ImageTransformState::instance();

    {
        SCOPED_TRACE("editing not allowed: begin and continue do nothing");
        contents->setStatus(PageContents::Status::Loading);
        state.setImage(nullptr);
        EXPECT_EQ(ImageOperations::beginTransformImage(image, &background), nullptr);
        EXPECT_FALSE(editState->editInProgress());
        EXPECT_EQ(ImageOperations::continueTransformImage({0, 0}, {30, 0}, 1, 0), nullptr);
        EXPECT_EQ(image->transform(), at(-50, -50));
        // Put back before the real gesture, or the begin below would be declined as well, and its
        // null return would not show that.
        contents->setStatus(PageContents::Status::Loaded);
    }

    ASSERT_EQ(ImageOperations::beginTransformImage(image, &background), nullptr);
    EXPECT_TRUE(editState->editInProgress());
    EXPECT_EQ(state.image(), image);
    EXPECT_EQ(state.pageBounds().xmin, -512);
    EXPECT_EQ(state.pageBounds().ymax, 384);

    // Each step starts again from the transform at the begin.
    ASSERT_EQ(ImageOperations::continueTransformImage({0, 0}, {30, 0}, 1, 0), nullptr);
    // If steps added up, tx would be -50 + 30 + 10 = -10. Counted from the begin it is -50 + 10 =
    // -40, and ty is -50 + 20 = -30.
    EXPECT_EQ(ImageOperations::continueTransformImage({0, 0}, {10, 20}, 1, 0), nullptr);
    EXPECT_FLOAT_EQ(image->transform().tx, -40);
    EXPECT_FLOAT_EQ(image->transform().ty, -30);

    {
        SCOPED_TRACE("43.5 degrees snaps to 45, about the gesture centre");
        ASSERT_EQ(ImageOperations::continueTransformImage({0, 0}, {0, 0}, 1, 43.5 * kDegree), nullptr);
        const geom::Affinity<float>& m = image->transform();
        EXPECT_NEAR(std::atan2(m.c, m.a), 45 * kDegree, 1e-6);
        // The graphic's own middle (50, 50) started at page (0, 0), which is also the gesture
        // centre, so a turn about that point has to leave it there.
        const auto centre = m.transform(geom::Vector<2, float>{50, 50});
        EXPECT_NEAR(centre.c[0], 0, 1e-4);
        EXPECT_NEAR(centre.c[1], 0, 1e-4);
    }
    {
        SCOPED_TRACE("a pinch stops at 2048 units");
        ASSERT_EQ(ImageOperations::continueTransformImage({0, 0}, {0, 0}, 100, 0), nullptr);
        // The pinch asks for 100 * 100 units; 2048 / 100 = 20.48 is the largest scale allowed.
        EXPECT_FLOAT_EQ(image->transform().a, 20.48f);
    }
    {
        SCOPED_TRACE("less than 5 units on the extended page is refused");
        // Half the page width, 512, extended by the minimum zoom constant. A pan of edge + 50 -
        // 5.5 takes the image's left edge from -50 to edge - 5.5, which leaves 5.5 units inside
        // and is accepted; with 4.5 units left the step is refused.
        const float edge = float(512 * (1 + 2 * AppDataConstants::canvasMinimumZoom()));
        // The image's left edge starts at -50.
        ASSERT_EQ(ImageOperations::continueTransformImage({0, 0}, {edge + 50 - 5.5f, 0}, 1, 0), nullptr);
        const float accepted = image->transform().tx;
        EXPECT_NEAR(accepted, edge - 5.5f, 1e-3);
        ASSERT_EQ(ImageOperations::continueTransformImage({0, 0}, {edge + 50 - 4.5f, 0}, 1, 0), nullptr);
        EXPECT_EQ(image->transform().tx, accepted) << "the last accepted step stays";
    }

    ASSERT_EQ(ImageOperations::endTransformImage(), nullptr);
    EXPECT_FALSE(editState->editInProgress());
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    // A continue after the end returns null just as an accepted step does, so the unchanged tx is
    // what proves that it had no effect.
    EXPECT_EQ(ImageOperations::continueTransformImage({0, 0}, {300, 0}, 1, 0), nullptr);
    EXPECT_NEAR(image->transform().tx, 512 * (1 + 2 * AppDataConstants::canvasMinimumZoom()) - 5.5, 1e-3)
        << "no edit open: nothing moves";
}
