/*
 * Drives the canvas with simulated fingers in Image mode and checks what reaches the page after
 * drags, flings, taps and a pinch that joins a drag. The fixture inserts an image before it
 * fetches the gesture handlers, so a test starts with something to touch. Positions are compared
 * in view points through viewCentre, which follows the graphic's own transform; other results are
 * read from the edit state's selection, open edit and undo count.
 */
#include "app/drawing/ImageGestureHandlers.h"
#include "app/drawing/views/PellocImageView.h"
#include "app/drawing/tests/GestureFixtures.h"

namespace {

using namespace gesture_testing;

class ImageGestureTest : public GestureTest {
public:
    void SetUp() override
    {
        GestureTest::SetUp();
        full->setAppMode(AppMode::Image);
        image = insert(200, 200, 0xC03030);
        ASSERT_TRUE(image);
        turn();
        handlers = std::dynamic_pointer_cast<ImageGestureHandlers>(controller->imageGestureHandlers());
        ASSERT_TRUE(handlers);
    }
    // Where the image's centre shows on the canvas.
    ui::Point viewCentre(const graphics::ImageGraphic& graphic) const
    {
        // Maps the local bounds to a page box, then converts the midpoint of that box from page
        // units to view points.
        const geom::Box<float> b = graphic.transform().transform(graphic.bounds());
        return container->canvasView()->targetToView({(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2});
    }
    // Compares addresses without reading the graphic, so it can be asked about an image that has
    // already been deleted. Layers 0 and 2 hold the images here; the drawing layer between them is
    // not searched.
    bool onPage(const graphics::ImageGraphic* graphic)
    {
        for (graphics::Graphic& child : layer(0))
            if (&child == graphic)
                return true;
        for (graphics::Graphic& child : layer(2))
            if (&child == graphic)
                return true;
        return false;
    }

    graphics::ImageGraphic* image = nullptr;
    std::shared_ptr<ImageGestureHandlers> handlers;
};

TEST_F(ImageGestureTest, AOneFingerDragMovesTheImageWithoutAnUndoStep)
{
    const ui::Point start = viewCentre(*image);
    driver->drag(start, {start.x + 120, start.y + 40}, 10, 1.0);
    turn();
    const ui::Point end = viewCentre(*image);
    EXPECT_NEAR(end.x - start.x, 120, 0.5);
    EXPECT_NEAR(end.y - start.y, 40, 0.5);
    EXPECT_TRUE(onPage(image));
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    EXPECT_FALSE(editState->editInProgress());
    EXPECT_FALSE(controller->activeGestureHandler());
    EXPECT_EQ(strokes(), 0u);

    // A drag that starts beside every image moves the page, not an image.
    const geom::Affinity<float> placed = image->transform();
    // The page takes the finger's whole travel, 160 - 60 = 100 points. That shows up in the view
    // transform's tx, while the image's own page transform stays as it was.
    driver->drag({60, 60}, {160, 60}, 10, 1.0);
    turn();
    EXPECT_EQ(image->transform(), placed);
    EXPECT_NEAR(editState->viewTransform().tx, 100, 1e-9);
}

// Only a lone one-finger drag still fast when it is released throws the image off the page.
TEST_F(ImageGestureTest, OnlyAFastOneFingerReleaseDeletesTheImage)
{
    struct Case {
        const char* name;
        int fingers;
        double seconds; // for 400 points in 5 moves: 0.1 s is 4000 points per second
        bool cancel;
        bool deleted;
    };
    // Each of the first three differs from the deleting case in one condition: speed (400 points
    // in 1 s is 400 a second), finger count, or a cancel in place of the release.
    for (const Case c : {Case{"slow", 1, 1.0, false, false}, Case{"two fingers", 2, 0.1, false, false},
                         Case{"cancelled", 1, 0.1, true, false}, Case{"fast", 1, 0.1, false, true}}) {
        SCOPED_TRACE(c.name);
        // A new image for each case, because the previous case leaves its image 400 points from
        // where it started.
        image = insert(200, 200, 0xC03030, {300, 384});
        turn();
        const ui::Point start = viewCentre(*image);
        std::vector<int> f = c.fingers == 1 ? std::vector<int>{driver->down(start)}
                                            : driver->downAll({{start.x, start.y - 20}, {start.x, start.y + 20}});
        // Step i puts the fingers 80 * i points right of the start, ending at 400. With two
        // fingers, k gives vertical offsets of -20 and +20, so their midpoint stays level with the
        // image's centre.
        for (int i = 1; i <= 5; ++i) {
            driver->advance(c.seconds / 5);
            std::vector<std::pair<int, ui::Point>> moves;
            for (std::size_t k = 0; k < f.size(); ++k)
                moves.push_back({f[k], {start.x + 80.0 * i, start.y + (f.size() == 2 ? 40.0 * k - 20 : 0)}});
            driver->move(moves);
        }
        // Fetched while the fingers are still down: after a deletion the graphic is gone from the
        // page, and this handle lets the checks follow its view.
        auto flown = container->backgroundImageView()->topPellocImage();
        ASSERT_TRUE(flown);
        const ui::Point shown = effectiveCentre(*flown->imageView);
        if (c.cancel)
            driver->cancelAll();
        else
            driver->up(f);
        // No turn() comes between the release and these checks, so the removal must already have
        // happened inside the driver's up call.
        EXPECT_EQ(onPage(image), !c.deleted);
        EXPECT_FALSE(editState->editInProgress());
        EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
        if (c.deleted) {
            // The layer view flies it off along the drag before it lets it go.
            EXPECT_EQ(flown->imageView->superview(), container->backgroundImageView().get());
            EXPECT_GT(effectiveCentre(*flown->imageView).x - shown.x, 1000);
            EXPECT_NEAR(effectiveCentre(*flown->imageView).y, shown.y, 1e-6);
            runFor(0.6);
            EXPECT_EQ(flown->imageView->superview(), nullptr);
            EXPECT_EQ(container->backgroundImageView()->imagesCount(), layer(0).numChildren());
        } else {
            EXPECT_NEAR(viewCentre(*image).x, start.x + 400, 0.5);
        }
        turn();
    }
}

TEST_F(ImageGestureTest, ATapSelectsTheForegroundImageWhereTwoOverlapAndAMissTakesNothing)
{
    auto* front = insert(100, 100, 0x3030C0, {540, 384});
    ImageCommands::sendImageToForeground();
    turn();
    ASSERT_EQ(layer(2).numChildren(), 1u);
    // With the back image selected first, the tap has to change the selection for the check to
    // pass.
    ImageCommands::selectImage(image);
    ASSERT_NE(editState->selectedImage(), front);

    driver->tap({540, 384});
    turn();
    EXPECT_EQ(editState->selectedImage(), front);
    EXPECT_EQ(editState->selectedImageLayer(), &layer(2));

    driver->tap({20, 20});
    turn();
    EXPECT_EQ(editState->selectedImage(), front) << "a tap on no image selects nothing else";
    EXPECT_FALSE(controller->activeGestureHandler());
}

// A pinch that joins a drag turns about the fingers and keeps the drag's offset; the edit stays open
// until the last of the two ends.
TEST_F(ImageGestureTest, APinchJoiningADragPivotsAtTheFingersAndEndsTheEditLast)
{
    const ui::Point c = viewCentre(*image);
    auto f = driver->downAll({{c.x - 30, c.y}, {c.x + 30, c.y}});
    // Both fingers move right together: the two-finger drag.
    for (int i = 1; i <= 5; ++i) {
        driver->advance(0.1);
        driver->move({{f[0], {c.x - 30 + 10.0 * i, c.y}}, {f[1], {c.x + 30 + 10.0 * i, c.y}}});
    }
    ASSERT_TRUE(handlers->panning());
    // Then they spread: the pinch begins and scales about where they are.
    for (int i = 1; i <= 5; ++i) {
        driver->advance(0.1);
        // The midpoint stays at c.x + 50 while the gap grows from 60 to 120. Measured from the
        // drag that is a scale of 2, from the first spread step (72) about 1.67, so the bound of
        // 1.3 below leaves room for when the pinch is recognised.
        driver->move({{f[0], {c.x + 20 - 6.0 * i, c.y}}, {f[1], {c.x + 80 + 6.0 * i, c.y}}});
    }
    ASSERT_TRUE(handlers->scaling());
    EXPECT_TRUE(editState->editInProgress());
    EXPECT_GT(handlers->currentScale(), 1.3);
    // The gesture keeps its centre apart from its pan, so the pivot on the page is their sum,
    // converted here to view points.
    const ui::Point pivot =
        container->canvasView()->targetToView({handlers->currentCenter().x + handlers->currentPan().x,
                                               handlers->currentCenter().y + handlers->currentPan().y});
    EXPECT_NEAR(pivot.x, c.x + 50, 10) << "the fingers' midpoint when the pinch began";
    EXPECT_NEAR(pivot.y, c.y, 1);
    driver->up(f);
    EXPECT_FALSE(editState->editInProgress());
    EXPECT_TRUE(onPage(image));
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    EXPECT_GT(viewCentre(*image).x, c.x + 40);
}

} // namespace
