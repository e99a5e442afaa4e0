#include "app/drawing/views/PellocImageView.h"

#include "app/drawing/tests/ScreenFixtures.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Compositor.h"

#include <filesystem>

using namespace screen_testing;

namespace {

class ImageLayerViewTest : public ScreenTest {
public:
    void SetUp() override
    {
        ScreenTest::SetUp();
        first = insert(200, 100, 0xD04020, {400, 300});
        second = insert(120, 160, 0x2040D0, {600, 450});
        ASSERT_TRUE(first && second);
        // The layers report on a later turn.
        turn();
        background = container->backgroundImageView();
        foreground = container->foregroundImageView();
    }

    // Written apart from the view: the picture's pixel box through its page transform, the page's centred
    // y-up frame onto view points, and the user's pan and zoom, all as plain arithmetic.
    struct Placement {
        ui::Point centre;
        double angle, scale;
    };
    Placement expected(const graphics::ImageGraphic& image) const
    {
        const geom::Affinity<float>& m = image.transform();
        const geom::Box<float> b = image.bounds();
        const double cx = (b.xmin + b.xmax) / 2.0, cy = (b.ymin + b.ymax) / 2.0;
        const double px = m.a * cx + m.b * cy + m.tx, py = m.c * cx + m.d * cy + m.ty;
        const double vx = px + 512, vy = 384 - py;
        const ui::AffineTransform& v = editState->viewTransform();
        // Columns of the whole map: the image's x and y axes as they land on screen.
        const double ax = m.a, ay = -m.c, bx = m.b, by = -m.d;
        const double sx = v.a * ax + v.c * ay, sy = v.b * ax + v.d * ay;
        const double tx = v.a * bx + v.c * by, ty = v.b * bx + v.d * by;
        return {{v.a * vx + v.c * vy + v.tx, v.b * vx + v.d * vy + v.ty},
                std::atan2(sy, sx),
                std::sqrt(std::abs(sx * ty - sy * tx))};
    }
    void expectPlaced(const PellocImage& entry, const graphics::ImageGraphic& image)
    {
        const Placement want = expected(image);
        const ui::Point got = effectiveCentre(*entry.imageView);
        EXPECT_NEAR(got.x, want.centre.x, 1e-3);
        EXPECT_NEAR(got.y, want.centre.y, 1e-3);
        EXPECT_NEAR(twk::CGAffineTransformGetRotation(entry.imageView->transform()), want.angle, 1e-6);
        EXPECT_NEAR(twk::CGAffineTransformGetScale(entry.imageView->transform()), want.scale, 1e-6);
        EXPECT_EQ(entry.imageView->bounds().size, entry.imageView->image().size());
    }
    std::vector<const graphics::Graphic*> shown(const PellocImageView& view) const
    {
        std::vector<const graphics::Graphic*> out;
        if (!view.pellocImages())
            return out;
        for (const auto& entry : *view.pellocImages())
            out.push_back(entry->image.get().get());
        return out;
    }
    void expectAligned(const PellocImageView& view, artwork::Layer& layer)
    {
        std::vector<const graphics::Graphic*> children;
        for (graphics::Graphic& child : layer)
            children.push_back(&child);
        ASSERT_EQ(shown(view), children);
        ASSERT_EQ(view.subviews().size(), children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(view.subviews()[i], (*view.pellocImages())[i]->imageView);
    }
    void writeScreen(const std::string& name)
    {
        // The live page as it shows once loaded: no veil, no rendition.
        container->contentsView()->setHidden(false);
        container->activityView()->setHidden(true);
        container->renditionView()->setHidden(true);
        image_testing::writePng(ca::Compositor::renderImage(*container->layer()), name);
    }

    graphics::ImageGraphic* first = nullptr;
    graphics::ImageGraphic* second = nullptr;
    std::shared_ptr<PellocImageView> background, foreground;
};

} // namespace

TEST_F(ImageLayerViewTest, ImagesFollowTheirLayerAndThePanAndZoom)
{
    expectAligned(*background, layer(0));
    EXPECT_EQ(foreground->imagesCount(), 0u);
    EXPECT_EQ(background->topPellocImage()->image.get().get(), second);
    EXPECT_FALSE(background->isUserInteractionEnabled());
    // Turn the first picture within the page, then pan and zoom: every view is placed again at once.
    edit(0, [&] { first->setTransform(geom::Affinity<float>{0.8f, -0.6f, 0.6f, 0.8f, 0, 0} * first->transform()); });
    turn();
    editState->setViewTransform(ui::AffineTransform::scale(0.8, 0.8)
                                    .concat(ui::AffineTransform::rotation(-0.25))
                                    .concat(ui::AffineTransform::translation(60, 175)));
    expectPlaced(*(*background->pellocImages())[0], *first);
    expectPlaced(*(*background->pellocImages())[1], *second);
    writeScreen("image_layer_view_zoomed");
}

TEST_F(ImageLayerViewTest, OrderPinningAndOpacityFollowTheLayerEvents)
{
    auto firstView = (*background->pellocImages())[0]->imageView;
    full->setAppMode(AppMode::Image);
    ImageCommands::selectImage(first);
    turn();
    expectAligned(*background, layer(0));
    EXPECT_EQ(background->topPellocImage()->image.get().get(), first);
    EXPECT_EQ(background->topPellocImage()->imageView, firstView) << "an image that stays keeps its view";

    ImageCommands::sendImageToForeground();
    turn();
    // It left the top of its layer, which reads as a deletion there: it stays for the flight's half
    // second (with no flick it does not move), and then the view is rebuilt.
    EXPECT_EQ(background->imagesCount(), 2u);
    runFor(0.5);
    expectAligned(*background, layer(0));
    expectAligned(*foreground, layer(2));
    ASSERT_EQ(foreground->imagesCount(), 1u);
    EXPECT_EQ(foreground->topPellocImage()->image.get().get(), first);

    ImageCommands::selectImage(second);
    ImageCommands::setImageOpacity(0.35);
    auto secondEntry = background->topPellocImage();
    EXPECT_EQ(secondEntry->imageView->alpha(), 1) << "not inside the engine's dispatch";
    turn();
    EXPECT_NEAR(secondEntry->imageView->alpha(), 0.35, 1e-6);
    writeScreen("image_layer_view_pinned");
}

TEST_F(ImageLayerViewTest, AFlickDeleteFliesTheImageOffThenRebuilds)
{
    full->setAppMode(AppMode::Image);
    ImageCommands::selectImage(second);
    turn();
    auto flown = background->topPellocImage();
    const double scale = twk::CGAffineTransformGetScale(flown->imageView->transform());
    const ui::Point before = effectiveCentre(*flown->imageView);
    background->setDeleteFlickDirection({1, 0});
    ImageCommands::deleteImage();
    turn();
    // Still shown while it flies, 10000 times its scale to the right.
    ASSERT_EQ(flown->imageView->superview(), background.get());
    const ui::Point during = effectiveCentre(*flown->imageView);
    EXPECT_NEAR(during.x - before.x, 10000 * scale, 1e-6);
    EXPECT_NEAR(during.y, before.y, 1e-6);
    runFor(0.49);
    EXPECT_EQ(flown->imageView->superview(), background.get());
    runFor(0.02);
    EXPECT_EQ(flown->imageView->superview(), nullptr);
    expectAligned(*background, layer(0));
    EXPECT_EQ(background->deleteFlickDirection(), (ui::Point{0, 0}));

    // From the bottom of the layer there is nothing to fly: the list is rebuilt at once.
    insert(50, 50, 0x30A030);
    turn();
    ASSERT_EQ(background->imagesCount(), 2u);
    auto bottom = (*background->pellocImages())[0];
    background->setDeleteFlickDirection({1, 0});
    edit(0, [&] { layer(0).removeChild(layer(0).find(*first)); });
    turn();
    EXPECT_EQ(bottom->imageView->superview(), nullptr);
    expectAligned(*background, layer(0));
}

TEST_F(ImageLayerViewTest, AnUnreadableFileKeepsItsPlaceWithoutAPicture)
{
    const std::string path = (*background->pellocImages())[0]->imagePath;
    ASSERT_FALSE(path.empty());
    std::filesystem::resize_file(path, 10);
    auto fresh = PellocImageView::initWithFrame({0, 0, 1024, 768}, 0, container->canvasView(), nullptr);
    fresh->updateTrackLayer();
    turn();
    expectAligned(*fresh, layer(0));
    EXPECT_FALSE((*fresh->pellocImages())[0]->imageView->image());
    EXPECT_TRUE((*fresh->pellocImages())[1]->imageView->image());
}

TEST_F(ImageLayerViewTest, ClosingThePageKeepsTheImagesOnlyOfAVisibleView)
{
    foreground->setCanBeSeen(true);
    full->setAppMode(AppMode::Image);
    ImageCommands::selectImage(first);
    ImageCommands::sendImageToForeground();
    turn();
    ASSERT_EQ(foreground->imagesCount(), 1u);
    contents->setArtwork(nullptr);
    EXPECT_EQ(foreground->imagesCount(), 1u);
    EXPECT_EQ(foreground->subviews().size(), 1u);
    EXPECT_EQ(background->pellocImages(), nullptr);
    EXPECT_TRUE(background->subviews().empty());
    EXPECT_EQ(background->imageLayer(), nullptr);
    foreground->setCanBeSeen(false);
    EXPECT_EQ(foreground->pellocImages(), nullptr);
    EXPECT_TRUE(foreground->subviews().empty());
}

TEST_F(ImageLayerViewTest, LettingGoDuringAFlightRebuildsOnTheNextTurn)
{
    full->setAppMode(AppMode::Image);
    ImageCommands::selectImage(first);
    ImageCommands::sendImageToForeground();
    runFor(0.5);
    foreground->setCanBeSeen(true);
    ASSERT_EQ(foreground->imagesCount(), 1u);
    // Back behind the drawing: the foreground view's picture flies off.
    ImageCommands::sendImageToBackground();
    turn();
    ASSERT_EQ(foreground->imagesCount(), 1u) << "flying";
    // The page closes while the view is visible, and then the view is hidden: taking its views away
    // cuts the flight short, and the rebuild waits for the next turn.
    contents->setArtwork(nullptr);
    foreground->setCanBeSeen(false);
    EXPECT_TRUE(foreground->subviews().empty());
    EXPECT_EQ(foreground->pellocImages(), nullptr);
    turn();
    runFor(1);
    EXPECT_TRUE(foreground->subviews().empty());
    EXPECT_EQ(foreground->deleteFlickDirection(), (ui::Point{0, 0}));
}
