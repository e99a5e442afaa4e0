/*
 * Drives the canvas with simulated touches in a real window and checks its zoom limits, its double
 * tap and the lasso it reports. The fixture's show builds window, canvas and touch driver, lasso
 * draws a square with one finger, and RecordingParent keeps what the canvas sends to its delegate.
 * Most expected numbers come from a 1000 x 500 picture on a tablet: at scale 0.46 it is 460 x 230
 * and sits at 70, 135 in the 600 x 500 canvas. The last test checks the layout of the comps button
 * without a window.
 */
#include "ui/assets/psd/VoruzaStoragePSDAssetScrollView.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsDropDownButton.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// What one delegate call carried, reduced to values a test can compare after the call is over.
struct Drawn {
    cg::Rect box;
    bool closed = false;
    ui::Size thumbnail;
    double zoom = 0;
};

// Stands in for the cell that owns the canvas. A count of entries in drawn is the count of lassos
// the canvas accepted, so an empty list proves that a gesture was dropped.
class RecordingParent : public VoruzaStoragePSDAssetViewScrollViewDelegate {
public:
    void scrollViewDidDrawSelectionWithPath(const ui::BezierPath& path, ui::Size thumbnailSize,
                                            double zoomScale) override
    {
        Drawn d;
        d.box = path.path().boundingBox();
        const auto& elements = path.path().elements();
        // Closed means that the path's last element closes the subpath; a path that merely ends at
        // its starting point would not count.
        d.closed = !elements.empty() && elements.back().type == cg::Path::ElementType::CloseSubpath;
        d.thumbnail = thumbnailSize;
        d.zoom = zoomScale;
        drawn.push_back(d);
    }
    std::vector<Drawn> drawn;
};

// An opaque picture of that many points in one grey.
cg::Image picture(int width, int height)
{
    cg::Image image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < width * height; ++i) {
        p[4 * i] = 90;
        p[4 * i + 1] = 120;
        p[4 * i + 2] = 150;
        // With full alpha the premultiplied components equal the plain colour, so the three values
        // above need no scaling.
        p[4 * i + 3] = 255;
    }
    return image;
}

// The constructor sets idiom and scale for each test, so a test may change either without touching
// the next one. The application scope is declared first among the members and is therefore
// destroyed last, after the window, the canvas and the touch driver.
class PSDCanvasTest : public ::testing::Test {
protected:
    PSDCanvasTest()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
    }
    ~PSDCanvasTest() override
    {
        // The window is released before the run loop is drained, so that work still queued is run
        // while the application scope exists.
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
    }
    // A 600 x 500 canvas at the window's top left showing a picture of that size.
    void show(int width, int height)
    {
        // A repeated call replaces window, canvas and driver but keeps the parent, so entries
        // already in drawn survive it.
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        canvas = VoruzaStoragePSDAssetScrollView::create({0, 0, 600, 500});
        canvas->setParent(parent);
        window->addSubview(canvas);
        canvas->displayAsset(picture(width, height), nullptr);
        // The layout has to be done before a test reads pictureFrame to aim its touches.
        window->layoutIfNeeded();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    ui::Rect pictureFrame() const { return canvas->imageView()->frame(); }
    void render(const std::string& name)
    {
        // Pictures are written only when this variable names a directory; a normal run skips the
        // rendering.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / ("psd_canvas_" + name + ".png")).string(), cg::ImageType::PNG);
    }
    // A square lasso of that side from the point, in window points, drawn in steps.
    void lasso(ui::Point from, double side)
    {
        const int finger = touches->down(from);
        app.advance(0.02);
        // Only three sides are drawn by the finger. From 110, 165 with side 100 it goes to 210,
        // 165, then 210, 265, then 110, 265 and lifts there; the left side is left for the canvas
        // to close.
        const ui::Point corners[] = {{from.x + side, from.y}, {from.x + side, from.y + side}, {from.x, from.y + side}};
        for (const ui::Point& corner : corners) {
            touches->move(finger, corner);
            app.advance(0.02);
        }
        touches->up(finger);
        app.advance(0.02);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<RecordingParent> parent = std::make_shared<RecordingParent>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaStoragePSDAssetScrollView> canvas;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

TEST_F(PSDCanvasTest, ThePictureFitsTheSquareOfTheIdiomAndZoomsToThreeTimesThat)
{
    struct Case {
        ns::Device::Idiom idiom;
        double minimum, maximum;
    };
    // The longer side decides. On a tablet the limits are 460 / 1000 = 0.46 and 460 / 500 = 0.92;
    // the smaller is the minimum, and three times that, 1.38, the maximum. The phone's square is
    // 270, hence 0.27 and 0.81.
    for (const Case& c : {Case{ns::Device::Idiom::Phone, 0.27, 0.81}, Case{ns::Device::Idiom::Pad, 0.46, 1.38}}) {
        SCOPED_TRACE(int(c.idiom));
        ns::Device::setUserInterfaceIdiom(c.idiom);
        show(1000, 500);
        EXPECT_NEAR(canvas->minimumZoomScale(), c.minimum, 1e-9);
        EXPECT_NEAR(canvas->maximumZoomScale(), c.maximum, 1e-9);
        EXPECT_NEAR(canvas->zoomScale(), c.minimum, 1e-9);
        // Centred in the 600 x 500 canvas, whole points.
        const ui::Rect shown = pictureFrame();
        EXPECT_NEAR(shown.width(), 1000 * c.minimum, 1e-6);
        EXPECT_EQ(shown.minX(), std::round((600 - shown.width()) / 2));
        EXPECT_EQ(shown.minY(), std::round((500 - shown.height()) / 2));
        EXPECT_EQ(canvas->drawSelectionImageView()->frame(), shown) << "the overlay covers the picture";
    }
    // A view without width counts as one point wide: the height alone decides.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    show(1000, 500);
    canvas->setMinimumZoomScale(1);
    canvas->setMaximumZoomScale(1);
    canvas->setZoomScale(1);
    canvas->imageView()->setFrame({0, 0, 0, 200});
    canvas->calcZoomScales();
    // The width counts as 1 and would allow 460, the height allows 460 / 200 = 2.3, and the
    // smaller wins. With both at zero, below, 460 remains.
    EXPECT_NEAR(canvas->minimumZoomScale(), 460.0 / 200, 1e-9);
    canvas->imageView()->setFrame({0, 0, 0, 0});
    canvas->calcZoomScales();
    EXPECT_NEAR(canvas->minimumZoomScale(), 460, 1e-9);
}

TEST_F(PSDCanvasTest, ADoubleTapZoomsToTheMostAtThePointAndASecondComesBack)
{
    show(1000, 500);
    const ui::Rect shown = pictureFrame();
    // A point right of the middle: the zoomed picture keeps it near the canvas's middle.
    const ui::Point at{shown.minX() + shown.width() * 0.75, shown.minY() + shown.height() * 0.5};
    touches->tap(at, 2);
    app.advance(1);
    EXPECT_NEAR(canvas->zoomScale(), canvas->maximumZoomScale(), 1e-6);
    // The point is given in the picture's own unzoomed 1000 x 500 points. The converted value
    // includes the scroll position, so the offset is subtracted to get the place on the screen,
    // 300 being half the canvas's width.
    const ui::Point inPicture = canvas->imageView()->convertPointToView({1000 * 0.75, 500 * 0.5}, canvas.get());
    EXPECT_NEAR(inPicture.x - canvas->contentOffset().x, 300, 2) << "the tapped point is centred";
    render("zoomed");
    touches->tap({300, 250}, 2);
    app.advance(1);
    EXPECT_NEAR(canvas->zoomScale(), canvas->minimumZoomScale(), 1e-6);
}

TEST_F(PSDCanvasTest, ALassoOverThePictureGoesToTheParentClosedWithTheSquareAndTheZoom)
{
    // Scale 2 makes points and pixels differ, so a mix-up of the two would show in the zoom and in
    // the overlay's size.
    ui::Screen::mainScreen()->setScale(2);
    show(1000, 500);
    const ui::Rect shown = pictureFrame();
    lasso({shown.minX() + 40, shown.minY() + 30}, 100);
    // An assertion, not an expectation, because front on an empty list would be undefined.
    ASSERT_EQ(parent->drawn.size(), 1u);
    const Drawn& d = parent->drawn.front();
    EXPECT_TRUE(d.closed);
    // In the overlay's points.
    EXPECT_NEAR(d.box.minX(), 40, 1e-6);
    EXPECT_NEAR(d.box.minY(), 30, 1e-6);
    EXPECT_NEAR(d.box.width(), 100, 1e-6);
    EXPECT_NEAR(d.box.height(), 100, 1e-6);
    // The full square is reported, though the picture itself fills only 460 x 230 of it.
    EXPECT_EQ(d.thumbnail, (ui::Size{460, 460}));
    // The reported zoom is in pixels: the canvas's scale times the screen's, 0.92.
    EXPECT_NEAR(d.zoom, 0.46 * 2, 1e-9);
    // The lasso stays shown and the canvas does not scroll until the cell allows it again.
    EXPECT_FALSE(canvas->isScrollEnabled());
    const cg::Image overlay = canvas->drawSelectionImageView()->image();
    ASSERT_FALSE(overlay.isNull());
    // 460 points at scale 2 make an overlay 920 pixels wide.
    EXPECT_EQ(overlay.width(), int(std::lround(shown.width() * 2)));
    render("lasso");

    // Against the model of the drawing: inside the fill (#AFDCFF at half alpha), on the outline white, outside
    // nothing. Premultiplied RGBA at the screen's scale.
    const cg::Image pixels = overlay.converted(cg::PixelFormat::RGBA8Premultiplied);
    // Takes overlay points and reads the pixel at twice the coordinates: 90, 80 reads column 180
    // of row 160. The lasso spans 40 to 140 across and 30 to 130 down, so that point is its
    // middle.
    auto at = [&](double x, double y) {
        const std::uint8_t* p = pixels.row(int(y * 2)) + 4 * int(x * 2);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto inside = at(90, 80);
    EXPECT_NEAR(inside[0], 175 * 0.5, 2);
    EXPECT_NEAR(inside[1], 220 * 0.5, 2);
    EXPECT_NEAR(inside[2], 255 * 0.5, 2);
    EXPECT_NEAR(inside[3], 128, 2);
    // x = 40 is the side the finger never drew, so white here shows that the closing line is
    // stroked too.
    EXPECT_EQ(at(40, 80), (std::array<int, 4>{255, 255, 255, 255})) << "the outline";
    EXPECT_EQ(at(20, 80)[3], 0) << "outside the lasso";
}

// The cases share one canvas and one parent, so each must leave the overlay empty and drawn
// cleared for the next. Those that are dropped do so by themselves; after an accepted lasso the
// test clears up.
TEST_F(PSDCanvasTest, SlipsTwoFingersAStartOffThePictureOrDrawingOffDrawNothing)
{
    show(1000, 500);
    const ui::Rect shown = pictureFrame();
    const ui::Point inside{shown.minX() + 50, shown.minY() + 50};

    // A lasso the system cancels leaves the next one free to start.
    {
        const int finger = touches->down(inside);
        app.advance(0.02);
        touches->move(finger, {inside.x + 80, inside.y + 80});
        app.advance(0.02);
        touches->cancelAll();
        app.advance(0.02);
        EXPECT_TRUE(parent->drawn.empty());
        lasso(inside, 100);
        EXPECT_EQ(parent->drawn.size(), 1u) << "the lasso after the cancelled one";
        canvas->clearSelection();
        parent->drawn.clear();
    }

    // At most 10 x 10: dropped, the overlay cleared and scrolling back.
    lasso(inside, 10);
    EXPECT_TRUE(parent->drawn.empty());
    EXPECT_TRUE(canvas->drawSelectionImageView()->image().isNull());
    EXPECT_TRUE(canvas->isScrollEnabled());
    EXPECT_FALSE(canvas->currentPath());

    // Started left of the picture.
    lasso({shown.minX() - 30, shown.minY() + 50}, 100);
    EXPECT_TRUE(parent->drawn.empty());
    EXPECT_TRUE(canvas->drawSelectionImageView()->image().isNull());

    // Two fingers at once.
    auto fingers = touches->downAll({inside, {inside.x + 60, inside.y}});
    app.advance(0.02);
    // Each finger moves 80 points, well over the slip limit, so it is the second finger and not
    // the size that stops the drawing.
    touches->move({{fingers[0], {inside.x, inside.y + 80}}, {fingers[1], {inside.x + 60, inside.y + 80}}});
    app.advance(0.02);
    touches->up(fingers);
    app.advance(0.02);
    EXPECT_TRUE(parent->drawn.empty());
    EXPECT_TRUE(canvas->drawSelectionImageView()->image().isNull());

    // Drawing turned off.
    canvas->setDrawingEnabled(false);
    lasso(inside, 100);
    EXPECT_TRUE(parent->drawn.empty());
    EXPECT_TRUE(canvas->drawSelectionImageView()->image().isNull());
    EXPECT_TRUE(canvas->isScrollEnabled());

    // And on again: the next lasso is taken.
    canvas->setDrawingEnabled(true);
    lasso(inside, 100);
    EXPECT_EQ(parent->drawn.size(), 1u);
    canvas->clearSelection();
    EXPECT_TRUE(canvas->drawSelectionImageView()->image().isNull());
}

TEST_F(PSDCanvasTest, TheDropDownKeepsItsImageAgainstTheRightEdge)
{
    auto button = VoruzaStoragePSDLayerCompsDropDownButton::create({0, 0, 200, 30});
    button->setImage(picture(12, 8), ui::ControlStateNormal);
    button->setImageEdgeInsets({0, 3, 0, 5});
    button->setTitle("Comp 1", ui::ControlStateNormal);
    const ui::Rect content{0, 0, 200, 30};
    const ui::Rect image = button->imageRectForContentRect(content);
    // The image's width and its left and right insets are taken off the right edge: 200 - 20 =
    // 180.
    EXPECT_EQ(image.minX(), 200 - (12 + 3 + 5));
    EXPECT_EQ(image.width(), 12);
    const ui::Rect title = button->titleRectForContentRect(content);
    // The title gives up the image's 12 points and 25 more, which leaves 163.
    EXPECT_EQ(title.width(), 200 - (12 + 25));
    // No colour was set above, so this is the one the button starts with.
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal),
              (ui::Color{230 / 255.0, 233 / 255.0, 234 / 255.0, 1}));
}

} // namespace
