/*
 * Checks the container view of the page area through the ScreenTest fixture. The tests change
 * shared state, such as the page's status, the view transform or the marking tool, or call the
 * container as a delegate of the pen, pasteboard and clipboard, and then read the resulting views
 * and layers. Page coordinates are centred with y up and view coordinates start at the top left
 * with y down, so small helpers convert between the two. Work that is delayed or queued shows its
 * effect after runFor() or turn().
 */
#include "app/drawing/PellocContainerView.h"

#include "app/drawing/tests/ScreenFixtures.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/organizer/base/SendToCommands.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/Image.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/testing/ViewTree.h"

#include <fstream>

using namespace screen_testing;

namespace {

ui::Point applied(const ui::AffineTransform& t, ui::Point p)
{
    return t.apply(p);
}

// Where a point of the superview's plane goes when the view is drawn with its transform about its anchor.
ui::Point throughLayer(const ui::View& view, ui::Point q)
{
    // The point is taken relative to the anchor, transformed, and put back. With the anchor at (0,
    // 384) and a scale of 2, (10, 384) becomes (10, 0), then (20, 0), and lands at (20, 384).
    const ui::Point p = view.center();
    const ui::Point moved = applied(view.transform(), {q.x - p.x, q.y - p.y});
    return {p.x + moved.x, p.y + moved.y};
}

} // namespace

TEST_F(ScreenTest, TheContainerStacksThePageArea)
{
    // As the root view controller makes it, before any page is open.
    container.reset();
    // The fixture's container is dropped before the contents are cleared, so the new one is built
    // without a page.
    full->setPageContents(nullptr);
    container = PellocContainerView::initWithFrame({0, 0, 1024, 768});
    std::string tree = ui::testing::describeViewTree(*container);
    // The spinner's own dots are its business.
    tree = tree.substr(0, tree.find("hidden\n", tree.find("MYRActivityIndicatorView")) + 7);
    // The order is back to front. The spinner is centred on the page: (1024 - 30) / 2 = 497 and
    // (768 - 30) / 2 = 369.
    EXPECT_EQ(tree, "PellocContainerView (0 0; 1024 768)\n"
                    "  View (0 0; 0 0)\n"
                    "  View (0 0; 0 0)\n"
                    "  ImageView (0 0; 1024 768)\n"
                    "  PellocRenditionView (0 0; 1024 768) hidden\n"
                    "    ImageView (0 0; 1024 768)\n"
                    "    ImageView (0 0; 1024 768)\n"
                    "  View (0 0; 1024 768)\n"
                    "    PellocImageView (0 0; 1024 768)\n"
                    "    View (-1024 -1024; 3072 2816)\n"
                    "    PellocCanvasView (0 0; 1024 768)\n"
                    "    PellocImageView (0 0; 1024 768)\n"
                    "    View (0 0; 1024 768)\n"
                    "  View (-100 -100; 0 0) hidden\n"
                    "  ImageView (0 0; 32 32) hidden\n"
                    "  View (0 0; 1024 768)\n"
                    "    MYRActivityIndicatorView (497 369; 30 30) hidden\n");
    EXPECT_EQ(container->backgroundImageView()->trackLayerIndex(), 0u);
    EXPECT_EQ(container->foregroundImageView()->trackLayerIndex(), 2u);
    // The canvas lies between the background and foreground image views, matching the order of the
    // artwork's layers 0, 1 and 2.
    EXPECT_EQ(container->contentsView()->subviews()[2], container->canvasView());
    // The width equals the margin of the view at (-1024 -1024; 3072 2816), so a border drawn
    // inwards ends at the page's edge: 3072 - 2 * 1024 = 1024 and 2816 - 2 * 1024 = 768.
    EXPECT_EQ(container->borderView()->layer()->borderWidth(), 1024);
    EXPECT_EQ(container->borderView()->layer()->borderColor(), (cg::Color{0.2, 0.2, 0.2, 0.5}));
    EXPECT_EQ(container->renditionView()->anchorPoint(), (ui::Point{0, 0.5}));
    EXPECT_EQ(container->contentsView()->anchorPoint(), (ui::Point{0, 0.5}));
    EXPECT_FALSE(container->rulerView()->isUserInteractionEnabled());
    EXPECT_TRUE(container->rulerView()->clipsToBounds());
    EXPECT_EQ(container->activityView()->backgroundColor(), (ui::Color{1, 1, 1, 0.7}));
    EXPECT_EQ(container->activityIndicatorView()->accentColor(), ViewConstants::accentColor());
    // A wider window keeps the page at its size in the middle, a plain surround beside it over what lies beneath;
    // touches beside the page still reach the container.
    container->setFrame({0, 0, 1366, 768});
    // Forces the pending layout now, because the frames are read straight afterwards.
    container->layoutIfNeeded();
    // The spare width is split evenly: (1366 - 1024) / 2 = 171. The right strip starts at 171 +
    // 1024 = 1195 and ends at 1366.
    EXPECT_EQ(container->pageFrame(), (ui::Rect{171, 0, 1024, 768}));
    EXPECT_EQ(container->paperBackgroundView()->frame(), container->pageFrame());
    EXPECT_EQ(container->canvasView()->superview()->frame(), container->pageFrame());
    const auto& left = container->subviews()[0];
    const auto& right = container->subviews()[1];
    EXPECT_EQ(left->frame(), (ui::Rect{0, 0, 171, 768}));
    EXPECT_EQ(right->frame(), (ui::Rect{1195, 0, 171, 768}));
    for (const auto& side : {left, right}) {
        EXPECT_EQ(side->backgroundColor(), (ui::Color{0.9, 0.9, 0.9, 1}));
        EXPECT_FALSE(side->isUserInteractionEnabled());
    }
    // The point lies in the left strip, which is 171 wide. The strip takes no touches, so the hit
    // falls through to the container itself.
    EXPECT_EQ(container->hitTest({50, 400}, nullptr), container);
    container->setSurroundHidden(true);
    EXPECT_TRUE(left->isHidden() && right->isHidden());
    // The ruler is bound to the canvas and the ruler view, and let go with the container.
    EXPECT_EQ(ruler->gestureView.lock(), container->canvasView());
    EXPECT_EQ(ruler->presentationView.lock(), container->rulerView());
    container.reset();
    EXPECT_EQ(ruler->unregistered, 2);
    EXPECT_EQ(stylus->buttonDelegate(), nullptr);
    EXPECT_EQ(pasteboard->pasteboardDelegate(), nullptr);
    EXPECT_EQ(clipboard->clipboardDelegate(), nullptr);
}

TEST_F(ScreenTest, TheVeilShowsWhileThePageLoadsAndFadesWhenItIsReady)
{
    auto spinner = container->activityIndicatorView();
    // Counts starts, not notifications: a change to not animating adds 0.
    int starts = 0;
    auto observer =
        spinner->addObserver("isAnimating", [&](const std::string&, ns::Object&) { starts += spinner->isAnimating(); });
    auto veil = container->activityView();
    struct Case {
        const char* name;
        // The two times lie on either side of the spinner's 0.1 s delay.
        double readyAfter;
        bool spinnerStarted;
    } cases[] = {{"slow page", 0.3, true}, {"page ready within 0.1 s", 0.05, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        starts = 0;
        // Two conditions hold the page back, the contents' status and the canvas's readiness. Both
        // are reset here and then met one at a time, to show that Loaded alone doesn't reveal the
        // page.
        container->canvasView()->setContentsAreReady(false);
        contents->setStatus(PageContents::Status::Loading);
        // The rendition and the white veil at once; the spinner only later.
        EXPECT_FALSE(container->renditionView()->isHidden());
        EXPECT_TRUE(container->contentsView()->isHidden());
        EXPECT_FALSE(veil->isHidden());
        EXPECT_FALSE(spinner->isAnimating());
        runFor(c.readyAfter);
        EXPECT_EQ(spinner->isAnimating(), c.spinnerStarted);
        contents->setStatus(PageContents::Status::Loaded);
        EXPECT_FALSE(container->renditionView()->isHidden()) << "the engine's contents are not ready yet";
        container->canvasView()->setContentsAreReady(true);
        EXPECT_TRUE(container->renditionView()->isHidden());
        EXPECT_FALSE(container->contentsView()->isHidden());
        EXPECT_FALSE(spinner->isAnimating());
        // The alpha already reads 0 as the fade begins, so isHidden() is what tells when the fade
        // has ended.
        EXPECT_EQ(veil->alpha(), 0);
        EXPECT_FALSE(veil->isHidden()) << "fading";
        // The fade ends between 0.24 and 0.26 s after the page is ready.
        runFor(0.24);
        EXPECT_FALSE(veil->isHidden());
        runFor(0.02);
        EXPECT_TRUE(veil->isHidden());
        // The alpha is back at 1 once the veil is hidden, so the next load can show it opaque at
        // once.
        EXPECT_EQ(veil->alpha(), 1);
        // Waits well past the spinner's delay. In the quick case a start still pending from the
        // load would fire here and raise the count above 0.
        runFor(1);
        EXPECT_EQ(starts, c.spinnerStarted ? 1 : 0);
    }
}

TEST_F(ScreenTest, TheRenditionAndTheBorderMoveWithThePage)
{
    // concat applies the left transform first: scale, then rotation, then translation.
    const ui::AffineTransform v = ui::AffineTransform::scale(1.5, 1.5)
                                      .concat(ui::AffineTransform::rotation(0.3))
                                      .concat(ui::AffineTransform::translation(-120, 45));
    editState->setViewTransform(v);
    // Every point of either view lands where the page's own point lands: V about the container's origin.
    for (const auto& view : {std::static_pointer_cast<ui::View>(container->renditionView()), container->borderView()})
        for (ui::Point q : {ui::Point{0, 0}, ui::Point{1024, 768}, ui::Point{-300, 900}, ui::Point{512, 10}}) {
            // Three points that are not on one line fix an affine map, so these four settle it for
            // the whole plane. The views turn about their own anchors, so their transforms need a
            // different translation from v: for a scale of 2 and an anchor at (0, 384), it is (0,
            // 384).
            const ui::Point got = throughLayer(*view, q), want = applied(v, q);
            EXPECT_NEAR(got.x, want.x, 1e-9);
            EXPECT_NEAR(got.y, want.y, 1e-9);
        }
    EXPECT_FALSE(container->isFullScreen());
    editState->setViewTransform(ui::AffineTransform::identity());
    EXPECT_TRUE(container->isFullScreen());
    EXPECT_EQ(container->borderView()->transform(), ui::AffineTransform::identity());
}

TEST_F(ScreenTest, TheMoveSignSitsOnTheSelectedImageTurnedButNotScaled)
{
    graphics::ImageGraphic* image = insert(200, 100, 0x3060C0);
    // Stops the test here on failure, since the pointer is dereferenced below.
    ASSERT_TRUE(image);
    // Turn and grow the picture in the page, and zoom the view.
    edit(0, [&] { image->setTransform(geom::Affinity<float>{0, -2, 2, 0, 40, -30} * image->transform()); });
    // The fractional offsets make the rounding of the sign's position visible.
    editState->setViewTransform(
        ui::AffineTransform::scale(1.25, 1.25).concat(ui::AffineTransform::translation(10.3, 20.3)));
    auto sign = container->imageSelectionIndicator();
    // Placing the picture entered image mode and selected it.
    EXPECT_FALSE(sign->isHidden());
    full->setAppMode(AppMode::Drawing);
    EXPECT_TRUE(sign->isHidden()) << "drawing mode";
    full->setAppMode(AppMode::Image);
    ASSERT_FALSE(sign->isHidden());

    // The image centre in page units, then to view points (y down, centred), then the user's zoom.
    const geom::Box<float> b = image->bounds();
    const ui::AffineTransform m = platformTransform(image->transform());
    const ui::Point page = m.apply({(b.xmin + b.xmax) / 2.0, (b.ymin + b.ymax) / 2.0});
    const ui::Point view{page.x + 512, 384 - page.y};
    // The sign sits on whole points. An image centred on the page would be at view point (512,
    // 384), giving 1.25 * 512 + 10.3 = 650.3, so 650, and 1.25 * 384 + 20.3 = 500.3, so 500.
    EXPECT_EQ(sign->center().x, std::round(1.25 * view.x + 10.3));
    EXPECT_EQ(sign->center().y, std::round(1.25 * view.y + 20.3));
    const ui::AffineTransform t = sign->transform();
    // The determinant is the factor by which areas grow. Had the picture's doubling and the zoom
    // of 1.25 been passed on, it would be 2.5 * 2.5 = 6.25 instead of 1.
    EXPECT_NEAR(t.a * t.d - t.b * t.c, 1, 1e-6) << "turned, never scaled";
    EXPECT_NEAR(std::atan2(t.b, t.a), std::atan2(-m.b, m.a), 1e-6) << "the page's y flip mirrors the angle";

    full->setAppMode(AppMode::Drawing);
    EXPECT_TRUE(sign->isHidden());
}

TEST_F(ScreenTest, TheEraserCircleShowsOnlyWhileStrokingWithTheEraser)
{
    auto state = full->appData()->appState();
    auto circle = container->eraserIndicatorView();
    struct Case {
        // Type 2 is the one that shows the circle, so it stands for the eraser here.
        int markingType;
        bool shown;
    } cases[] = {{2, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markingType);
        auto tool = std::make_shared<MarkingTool>();
        tool->setMarkingType(c.markingType);
        state->setCurrentMarkingTool(tool);
        editState->setIsStroking(true);
        container->updateEraserIndicatorSize(31, {200, 300});
        EXPECT_EQ(!circle->isHidden(), c.shown);
        editState->setIsStroking(false);
        EXPECT_TRUE(circle->isHidden());
        // The end of the stroke also moves the circle away, so it doesn't stay at the last pen
        // position.
        EXPECT_EQ(circle->center(), PellocContainerView::eraserIndicatorOffscreenPoint());
    }
    // Half of 31 is 15.5, and the radius is expected as the whole number below it.
    EXPECT_EQ(circle->layer()->cornerRadius(), 15);
    EXPECT_EQ(circle->bounds().size, (ui::Size{31, 31}));
}

namespace {

std::shared_ptr<VoruzaDevicePenPasteboardItem> pngItem(int width, int height, std::uint32_t rgb)
{
    return VoruzaDevicePenPasteboardItem::initWithContent(
        ns::Data(cg::encodeImage(solid(width, height, rgb), cg::ImageType::PNG)), "image/png");
}

// The page point under a view point while the view is not zoomed: one unit a point, y up, centred.
ui::Point pageAt(ui::Point view)
{
    // The page is 1024 by 768, so its centre is at view point (512, 384). For example, (300, 200)
    // becomes (-212, 184).
    return {view.x - 512, 384 - view.y};
}

ui::Point imageCentre(const graphics::ImageGraphic& image)
{
    const geom::Box<float> b = image.bounds();
    // Takes the middle of the image's own bounds through its transform, which gives the centre in
    // page units.
    return platformTransform(image.transform()).apply({(b.xmin + b.xmax) / 2.0, (b.ymin + b.ymax) / 2.0});
}

} // namespace

TEST_F(ScreenTest, APenCopyFromABackgroundQueueIsThePageAsAPng)
{
    const std::string source = (dir / "red.png").string();
    cg::writeImageFile(solid(64, 48, 0xC02040), source, cg::ImageType::PNG);
    auto& foreground = static_cast<artwork::Layer&>(contents->artwork()->layers().childAt(2));
    auto placed = graphics::ImageGraphic::create(foreground.collective());
    placed->setImage(shapes::Image::createFromFile(source, source));
    // The identity leaves the picture unmoved and unscaled, one page unit for each of its 64 by 48
    // pixels.
    placed->setTransform({1, 0, 0, 1, 0, 0});
    foreground.addChild(*placed);

    const ui::View* canvas = container->canvasView().get();
    auto item = pasteboard->onBackground([&](VoruzaDevicePenPasteboardDelegate& d) {
        return d.pasteboardWillPerformCopyAction(*pasteboard, {5, 5}, canvas, 1);
    });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentType(), "image/png");
    const std::string path = (dir / "copy.png").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read back.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(item->content().bytes()), std::streamsize(item->content().length()));
    const auto png = cg::testing::PngPixels::read(path);
    // The whole page at twice its size: the picture just right of and above the centre, no paper around it.
    ASSERT_EQ(png.width, 2048);
    ASSERT_EQ(png.height, 1536);
    // At twice the size the picture covers 128 by 96 pixels, from x 1024 to 1152 and from y 672 to
    // 768. The sample at (1088, 720) is its middle, far from any blended edge.
    const auto inside = png.at(1024 + 64, 768 - 48);
    EXPECT_EQ(inside[0], 0xC0);
    EXPECT_EQ(inside[1], 0x20);
    EXPECT_EQ(inside[2], 0x40);
    EXPECT_EQ(png.at(100, 100), (std::array<int, 4>{0, 0, 0, 0})) << "without the paper";

    // Asked on the main thread, it answers at once instead of waiting on its own queue.
    auto inline_ = container->pasteboardWillPerformCopyAction(*pasteboard, {5, 5}, canvas, 0);
    // Comparing the encoded bytes requires both paths to draw and encode the page identically.
    EXPECT_EQ(inline_->content().vector(), item->content().vector());

    // Only copy and paste, and only on the canvas.
    struct Case {
        // Action 0 is copy and 1 is paste; 2 stands for any other action.
        long action;
        const ui::View* view;
        bool accepted;
    } cases[] = {{0, canvas, true},
                 {1, canvas, true},
                 {2, canvas, false},
                 {0, container.get(), false},
                 {1, container->contentsView().get(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(pasteboard->onBackground([&](VoruzaDevicePenPasteboardDelegate& d) {
            return d.pasteboard(*pasteboard, c.action, {1, 1}, c.view);
        }),
                  c.accepted);
    }
    // The answer is PNG even though another type is passed in.
    EXPECT_EQ(container->pasteboardWillPerformPasteAction(*pasteboard, {1, 1}, canvas, 1, "image/jpeg"), "image/png");
}

TEST_F(ScreenTest, APastePlacesThePictureAtThePenAndAClipboardItemAtTheCentre)
{
    const ui::View* canvas = container->canvasView().get();
    // A finished copy places nothing; a finished paste is placed on a later turn of the main queue.
    pasteboard->onBackground([&](VoruzaDevicePenPasteboardDelegate& d) {
        // Three finished actions are reported, but a single one may place a picture: the first is
        // a copy and the last is a paste without an item.
        d.pasteboardDidFinishPerformAction(*pasteboard, 0, {300, 200}, canvas, 0, pngItem(40, 30, 0x20A040));
        d.pasteboardDidFinishPerformAction(*pasteboard, 1, {300, 200}, canvas, 0, pngItem(40, 30, 0x20A040));
        d.pasteboardDidFinishPerformAction(*pasteboard, 1, {300, 200}, canvas, 0, nullptr);
        return 0;
    });
    turn();
    // A count of exactly 1 shows that the copy and the empty paste added nothing; it also has to
    // hold before the image found below is dereferenced.
    ASSERT_EQ(layer(0).numChildren(), 1u);
    auto* pasted = ImageOperations::findTopImageOnLayer(&layer(0));
    EXPECT_NEAR(imageCentre(*pasted).x, pageAt({300, 200}).x, 1e-3);
    EXPECT_NEAR(imageCentre(*pasted).y, pageAt({300, 200}).y, 1e-3);

    // No turn() is needed after this call: a clipboard item is placed before the call returns.
    clipboard->clipboardDelegate()->clipboardItemSelected(pngItem(41, 31, 0x2040A0));
    ASSERT_EQ(layer(0).numChildren(), 2u);
    auto* chosen = ImageOperations::findTopImageOnLayer(&layer(0));
    EXPECT_NEAR(imageCentre(*chosen).x, 0, 1e-3);
    EXPECT_NEAR(imageCentre(*chosen).y, 0, 1e-3);

    // Bytes that are no picture place nothing.
    container->pasteItemOnPage(
        VoruzaDevicePenPasteboardItem::initWithContent(ns::Data::fromString("text"), "text/plain"), {10, 10});
    // Unreadable content is dropped quietly: the layer is unchanged and the user is shown no
    // error.
    EXPECT_EQ(layer(0).numChildren(), 2u);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(ScreenTest, OnlyOneClickOfTheMakersPenSecondButtonUndoes)
{
    artwork::Layer& drawing = layer(1);
    for (int i = 0; i < 3; ++i) {
        // Each graphic gets its own edit, so one undo removes exactly one child.
        EXPECT_EQ(editState->beginEditing(&drawing, true), nullptr);
        auto graphic = graphics::FigureGraphic::create(drawing.collective());
        drawing.addChild(*graphic);
        EXPECT_EQ(editState->endEditing(), nullptr);
    }
    ASSERT_EQ(drawing.numChildren(), 3u);
    auto pen = STYStylus::create();
    stylus->stylus = pen;
    // The cast turns the container's pointer into one to its delegate base, so that both sides
    // have the same type and address.
    ASSERT_EQ(stylus->buttonDelegate().get(), static_cast<STYStylusManagerButtonDelegate*>(container.get()));
    struct Case {
        const char* name;
        std::int32_t brand;
        std::function<void(STYStylusManagerButtonDelegate&)> press;
        // The rows share one drawing, so the order matters: the four ignored presses leave 3
        // children, and the last row undoes one. A wrong undo in an early row would make the later
        // rows fail too.
        std::size_t left;
    } cases[] = {
        {"button 1", 1, [](auto& d) { d.stylusHardwareButtonClick(1); }, 3},
        {"another pen", 0, [](auto& d) { d.stylusHardwareButtonClick(2); }, 3},
        {"double click", 1, [](auto& d) { d.stylusHardwareButtonDoubleClick(2); }, 3},
        {"long press", 1, [](auto& d) { d.stylusHardwareButtonLongPress(2); }, 3},
        {"button 2 of the maker's pen", 1, [](auto& d) { d.stylusHardwareButtonClick(2); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pen->setBrand(c.brand);
        c.press(*stylus->buttonDelegate());
        EXPECT_EQ(drawing.numChildren(), c.left);
    }
}

TEST_F(ScreenTest, LeavingThePageStoresTheOnScreenRulerAndTurnsItOff)
{
    auto state = full->appData()->appState();
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        ruler->touchOn = shown;
        // The setting starts as the opposite of the expected value, so the check below passes only
        // if leaving the page really writes it.
        state->setStravenEnabled(!shown);
        container->willExitPellocMode();
        // The ruler ends up off in both rounds, so the stored value must be taken from the state
        // it had before being turned off.
        EXPECT_FALSE(ruler->touchOn);
        EXPECT_EQ(state->stravenEnabled(), shown);
    }
}
