/*
 * Drives the tour's drawing page in a window with simulated touches and a manual clock, and checks
 * its strokes, pill, colour chip, history scrubbing and late loading, then the tour's page list
 * and sign-in calls. A fixture builds a model in a temporary directory, installs it with a stylus
 * manager and a recording error presenter as global instances, and settles the page at position 0
 * so that it takes touches. Picture checks render the window, wait for the engine to catch up and
 * compare the pixels read back with earlier ones or with a cairo rendering. Replaced global
 * allocation operators let one test make a chosen allocation fail.
 */
#include "app/organizer/tour/TourDelegate.h"
#include "app/organizer/tour/TourPellocPageView.h"
#include "app/organizer/tour/TourPellocPageViewController.h"

#include "app/drawing/views/PellocDrawingView.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/tools/base/ToolCommands.h"
#include "device/STYStylusManager.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/tour/OGQTourCloudPageViewController.h"
#include "sharedui/tour/OGQTourFeedbackPageViewController.h"
#include "sharedui/tour/OGQTourInspirationPageViewController.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "kit/testing/RecordingPresenter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

// Memory running out at one place: the next allocation of this size on the thread that sets it fails, once.
thread_local std::size_t tourFailingAllocationSize = 0;

} // namespace

// Replaces the global operator for the whole test program. It acts like the ordinary one until a
// test sets the failing size, and since that size is thread-local, the engine's other threads
// cannot trip it.
void* operator new(std::size_t size)
{
    // Zero means that no failure is set, so a request for zero bytes must not match it.
    if (size != 0 && size == tourFailingAllocationSize) {
        // Cleared before the throw, so that building and presenting the error can allocate again.
        // A test also reads the zero as proof that the failure happened.
        tourFailingAllocationSize = 0;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The memory came from malloc above, so both forms of delete must be replaced along with new and
// give it back with free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

// The compiler may call this form when it knows the object's size; free has no use for the size.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

using kittest::RecordingPresenter;

// Nothing connects; the finger's velocity stylus is the manager's own.
struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

// A model with its tools, the engine's media and GPU on the manual clock, and the drawing page shown in a window.
class TourPellocPageTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the media and the stroker settings are
    // shared by all its tests.
    static void SetUpTestSuite()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // A function-local static, so the media outlive every test and are destroyed at program
        // exit.
        static artwork::ZintelPellocLibraryInitializer media(true);
        ASSERT_TRUE(artwork::ZintelPellocLibraryInitializer::initializePellocLibrary());
        renderer::TexturedContextGroup::instance();
        renderer::PenStroker::configure(1, renderer::PenParameters::default_pen());
        renderer::PencilStroker::configure(1, renderer::PencilParameters::default_pencil());
    }
    // Each test gets its own model, window and page. The global instances are in place before the
    // controller is made, and the window is shown last.
    void SetUp() override
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        view::ViewCoordinator::instance().updateViews();
        renderer::RenderGroup::Coordinator::instance().updateGroups();
        // A writable array, because mkdtemp replaces the six X's in place and returns the same
        // pointer.
        char pattern[] = "/tmp/pelloc-tour-page-XXXXXX";
        root = mkdtemp(pattern);
        // The file roots move to the temporary directory before the defaults are reset and the
        // model is created.
        ns::testing::FileRoots::use(root);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::ErrorPtr error;
        model = Model::createWithStoragePath(root + "/storage", 1, "test", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model && model->appData());
        Model::setInstance(model);
        STYStylusManager::setInstance(std::make_shared<QuietStylusManager>());
        TWKErrorPresenter::setInstance(presenter);
        // Every test starts with the pen, so the strokes it draws do not depend on which tool a
        // fresh state would select.
        state().setCurrentMarkingTool(state().availableMarkingTools().at(std::uint32_t(kMarkingTypePen)));

        controller = TourPellocPageViewController::pellocPageControllerWithHeadingText("Pelloc Your Ideas", "Draw.");
        window = ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        page = controller->pellocPageView();
        // Position 0 is the one position at which the controller lets the content view take
        // touches; without this call's effect the strokes below would draw nothing.
        controller->updateViewForScrollPosition(0);
        window->layoutIfNeeded();
    }
    // The page, window and controller go first, while the global instances they may use still
    // stand. The directory is removed last.
    void TearDown() override
    {
        page.reset();
        window.reset();
        controller.reset();
        TWKErrorPresenter::setInstance(nullptr);
        STYStylusManager::setInstance(nullptr);
        Model::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root);
    }

    AppState& state() { return *model->appData()->appState(); }
    // Each stroke is one child of the drawing layer. A result of -1 means there is no layer at
    // all, which tells a failed or unloaded drawing from an empty one, which gives 0.
    int strokes() const { return page->drawingLayer() ? int(page->drawingLayer()->numChildren()) : -1; }

    // A finger's stroke across the drawing, in window points.
    void stroke(ui::Point from, ui::Point to)
    {
        // The drawing area starts at the window's top left corner, so window points are also
        // points of the drawing as long as y stays below 444.
        ui::testing::TouchDriver touches(window);
        touches.drag(from, to, 12, 0.2);
        // Time moves only when the test moves it, so the clock is advanced here for the work that
        // the stroke has left waiting.
        app.advance(0.05);
    }
    // The drawing view's pixels, top row first, once frames as the screen draws them no longer change them:
    // the window's frame shows the sequence's layer, which draws the drawing's changes and the paper as it
    // arrives.
    std::vector<std::uint8_t> pixels(const std::string& name)
    {
        std::vector<std::uint8_t> rows = readOnce();
        // Stops after three reads in a row that equal the one before, provided the paper has
        // arrived. Reads A, B, B, B, B count 0, 1, 2, 3 and end the loop, while a change sets the
        // count back to 0. After 100 frames the last read is returned even if unsettled, and the
        // caller's comparison decides.
        for (int frame = 0, same = 0; frame < 100 && (same < 3 || isBorder(rows)); ++frame) {
            std::vector<std::uint8_t> next = readOnce();
            same = next == rows ? same + 1 : 0;
            rows = std::move(next);
        }
        // The drawing is measured in points and the buffer in pixels: at a scale of 2 the picture
        // is 2048 by 888.
        const double scale = page->drawingView()->layer()->contentsScale();
        const int w = int(1024 * scale), h = int(444 * scale);
        // Pictures are written for a person to look at when the variable names a directory; the
        // checks do not depend on them.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR")) {
            const cg::Image image = cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, rows);
            cg::writeImageFile(image, (fs::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
        }
        return rows;
    }
    // The fill around the page, before the paper has come.
    static bool isBorder(const std::vector<std::uint8_t>& rows)
    {
        // Dividing and multiplying by 4 rounds down to the start of a pixel. At scale 1 the buffer
        // has 1,818,624 bytes, so this is byte 909,312, the first pixel of row 222.
        const std::size_t middle = rows.size() / 2 / 4 * 4;
        // The fill is recognised by equal red and green, both below 64. The size check comes first
        // so that an empty buffer is not read.
        return rows.size() > middle + 2 && rows[middle] == rows[middle + 1] && rows[middle] < 0x40;
    }
    // Produces one frame and reads it back. The order matters: rendering the window starts the
    // drawing, the mark is set after that work, and the pixels are read once the mark has been
    // reached.
    std::vector<std::uint8_t> readOnce()
    {
        IOSLayeredGraphicView& view = *page->drawingView()->presenter();
        // The image is thrown away; the window is rendered for its effect, since that makes the
        // layers draw.
        static_cast<void>(ca::Compositor::renderImage(*window->layer(), 1));
        app.advance(0.05);
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        // Tested with >= rather than equality, because the view may already have gone past this
        // mark when the condition is looked at.
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
        const double scale = page->drawingView()->layer()->contentsScale();
        const int w = int(1024 * scale), h = int(444 * scale);
        std::vector<std::uint8_t> bottomUp(std::size_t(w) * h * 4), rows(bottomUp.size());
        renderer::RenderGroupFactory::GPU::readPixels(page->drawingView()->layer().get(), 0, 0, w, h, bottomUp.data());
        // The frame buffer is read from the bottom row up and the callers want the top row first,
        // so with 444 rows, row 0 is copied from row 443.
        for (int y = 0; y < h; ++y)
            std::copy_n(bottomUp.data() + std::size_t(h - 1 - y) * w * 4, std::size_t(w) * 4,
                        rows.data() + std::size_t(y) * w * 4);
        // The window shows what was drawn: each frame reads back only its damage into what the last showed.
        const cg::Image shown = page->drawingView()->layer()->contents().converted(cg::PixelFormat::RGBA8Premultiplied);
        // The sizes are compared first, so that std::equal does not run past the end of a shorter
        // image.
        EXPECT_TRUE(shown.byteCount() == rows.size() && std::equal(rows.begin(), rows.end(), shown.data()))
            << "the layer's contents differ from its frame buffer";
        return rows;
    }
    // The paper as cairo draws it over the drawing area, the picture stretched to it, top row first, RGBA.
    std::vector<std::uint8_t> cairoPaper() const
    {
        // Gives a reference made without the engine's renderer, at the same pixel size as the
        // drawing view so that the two can be compared byte by byte.
        const double scale = page->drawingView()->layer()->contentsScale();
        const int w = int(1024 * scale), h = int(444 * scale);
        // Cairo's ARGB32 is a premultiplied native-endian word, which on a little-endian machine
        // lies in memory as blue, green, red, alpha.
        const cg::Image paper = cg::decodeImageFile(AppDataConstants::backgroundImagePath().value())
                                    .converted(cg::PixelFormat::BGRA8Premultiplied);
        // The surface borrows the picture's pixels without copying them, so the image must live
        // until the surface is destroyed. The const_cast satisfies cairo's signature; the surface
        // is only used as a source.
        cairo_surface_t* source =
            cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(paper.data()), CAIRO_FORMAT_ARGB32,
                                                paper.width(), paper.height(), int(paper.bytesPerRow()));
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(target);
        // Must come before the source is set, because cairo fixes the pattern to the user space in
        // force at that moment. The two axes are scaled separately, so the picture fills the area
        // whatever its proportions.
        cairo_scale(cr, double(w) / paper.width(), double(h) / paper.height());
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // Repeats the border pixels beyond the picture. Without it the bilinear filter would mix
        // the edges with transparency and they would differ from the engine's.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo may hold drawing back, so the surface is flushed before its bytes are read
        // directly.
        cairo_surface_flush(target);
        std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
        const unsigned char* data = cairo_image_surface_get_data(target);
        // A row may be longer than w * 4 bytes, so source rows are found by the stride while the
        // result is tightly packed.
        const int stride = cairo_image_surface_get_stride(target);
        // Turns BGRA into RGBA: channels 0, 1 and 2 are taken from bytes 2, 1 and 0, and alpha
        // stays at byte 3.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    rows[(std::size_t(y) * w + x) * 4 + c] =
                        data[std::size_t(y) * stride + x * 4 + (c == 3 ? 3 : 2 - c)];
        cairo_surface_destroy(target);
        cairo_surface_destroy(source);
        return rows;
    }
    // Returns the greatest difference of a single channel at a single pixel, so one stray pixel is
    // enough to raise it. The buffers should be of equal length, as the comparison ends with the
    // shorter one.
    static int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int most = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
    void writeWindow(const std::string& name)
    {
        // Layout happens even when no picture is written, so a test runs the same way with and
        // without the variable.
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (fs::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
    std::string root;
    std::shared_ptr<Model> model;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<TourPellocPageViewController> controller;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TourPellocPageView> page;
};

// Follows the pill through a full round, from "Try it" to "Clear" and back, checking the stroke
// count, the title and the pixels at each stage.
TEST_F(TourPellocPageTest, ThePillInvitesAStrokeAndClearsTheDrawing)
{
    ASSERT_TRUE(page->artwork());
    EXPECT_EQ(page->contentView()->frame(), (ui::Rect{0, 0, 1024, 444}));
    EXPECT_EQ(page->drawingView()->frame(), (ui::Rect{0, 0, 1024, 444}));
    EXPECT_EQ(page->contentView()->subviews().front(), page->drawingView()) << "under the tools and the pill";
    EXPECT_FALSE(page->canScrollOnContentView());

    // "Try it": a grey pill 28 high at y 408, centred on the area.
    const auto& pill = page->clearButton();
    auto expectPill = [&](const std::string& title) {
        EXPECT_EQ(pill->titleForState(ui::ControlStateNormal), title);
        // The left edge comes from the text's width alone, and 16 is then added to the width. A
        // title 40 wide gives x = (1024 - 40) / 2 = 492 and a width of 56.
        const double w = std::ceil(float(twk::sizeForString(title, TourPellocPageView::clearButtonFont()).width));
        EXPECT_EQ(pill->frame(), (ui::Rect{std::round((1024 - w) / 2), 408, w + 16, 28})) << title;
    };
    expectPill("Try it");
    EXPECT_FALSE(page->isClearButtonEnabled());
    EXPECT_EQ(pill->backgroundColor(), (ui::Color{200 / 255.0, 200 / 255.0, 200 / 255.0, 0.78}));
    pill->sendActionsForControlEvents(ui::ControlEventTouchUpInside); // ignored while it reads "Try it"
    // The paper picture stretched over the area, as cairo draws it (upside down it is 5 levels off).
    const auto paper = cairoPaper();
    EXPECT_LE(largestDifference(pixels("tour_page_paper"), paper), 2) << "the fresh page shows the paper";

    // A drag draws one stroke, and the pill turns into "Clear" in the accent colour.
    stroke({300, 200}, {700, 260});
    EXPECT_TRUE(presenter->errors.empty());
    EXPECT_EQ(strokes(), 1);
    expectPill("Clear");
    EXPECT_EQ(pill->backgroundColor(), ViewConstants::accentColor());
    // The limits lie far apart on purpose: up to 2 levels passes as rounding between two
    // renderers, while a visible stroke must change some channel by more than 100.
    EXPECT_GT(largestDifference(pixels("tour_page_stroke"), paper), 100) << "the stroke shows";
    stroke({300, 300}, {700, 120});
    EXPECT_EQ(strokes(), 2);
    writeWindow("tour_page_strokes");

    // Clear: a new, empty drawing showing the paper again, and "Try it".
    pill->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Zero and not -1: clearing leaves a drawing with a layer, ready for the next stroke.
    EXPECT_EQ(strokes(), 0);
    EXPECT_NE(page->artwork(), nullptr);
    expectPill("Try it");
    EXPECT_LE(largestDifference(pixels("tour_page_cleared"), paper), 2);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(TourPellocPageTest, ScrollingAwayScrubsTheHistoryAndScrollingBackReplaysIt)
{
    // Taken before any stroke, as the reference that tells whether strokes have reached the
    // screen.
    const auto paper = pixels("tour_page_paper");
    // The three strokes lie about 100 points apart, so undoing one changes pixels that the others
    // do not cover.
    stroke({200, 100}, {800, 120});
    stroke({200, 200}, {800, 220});
    stroke({200, 300}, {800, 320});
    ASSERT_EQ(strokes(), 3);
    // On a loaded machine the strokes can reach the screen after a few quiet frames of paper: the reference is
    // taken once they show and hold.
    auto drawn = pixels("tour_page_three_strokes");
    // Ends when two readings agree and also differ clearly from the paper; agreement alone could
    // be the paper standing still before the strokes arrive.
    for (int tries = 0; tries < 20; ++tries) {
        auto again = pixels("tour_page_three_strokes");
        const bool settled = again == drawn && largestDifference(drawn, paper) > 100;
        drawn = std::move(again);
        if (settled)
            break;
    }
    ASSERT_GT(largestDifference(drawn, paper), 100) << "the three strokes show";

    struct Step {
        double x;
        int strokes;
        double alpha;
    };
    // Of three steps, round(3 x min(1, 1 - 2|x|)) show; an undo with nothing left does nothing.
    for (const Step& step : {Step{1.0 / 6, 2, 1}, Step{0.25, 2, 1}, Step{0.4, 1, 0.5}, Step{0.5, 0, 0},
                             Step{-0.3, 1, 1}, Step{0.7, 0, 0}, Step{0, 3, 1}}) {
        SCOPED_TRACE(step.x);
        controller->updateViewForScrollPosition(step.x);
        // For 1/6, 3 x 2/3 gives 2; for 0.25, 1.5 rounds up to 2; for 0.4, 0.6 rounds to 1; for
        // -0.3, 1.2 rounds to 1. From 0.5 outwards nothing is left. The steps go back and forth,
        // so both undo and redo are exercised.
        EXPECT_EQ(strokes(), step.strokes);
        EXPECT_NEAR(page->toolsView()->alpha(), step.alpha, 1e-9);
        EXPECT_NEAR(page->clearButton()->alpha(), step.alpha, 1e-9);
        // The bar slides as it fades, so at half alpha it has moved 32 of its 64 points.
        EXPECT_NEAR(page->toolsView()->transform().ty, 64 * step.alpha, 1e-9);
        EXPECT_EQ(page->contentView()->isUserInteractionEnabled(), step.x == 0);
        if (step.x == 0.25) {
            writeWindow("tour_page_half_scrubbed");
            const auto half = pixels("tour_page_half_scrubbed_drawing");
            EXPECT_GT(largestDifference(half, drawn), 100) << "a stroke has gone";
        }
    }
    // The replay reaches the screen through the engine's queues; a loaded machine can leave it three quiet
    // frames behind, so the check waits for it a while (a lost stroke still fails).
    auto replayed = pixels("tour_page_replayed");
    for (int tries = 0; tries < 20 && largestDifference(replayed, drawn) > 2; ++tries)
        replayed = pixels("tour_page_replayed");
    // A tolerance of 2 rather than equality, since the strokes have been drawn anew from the
    // history.
    EXPECT_LE(largestDifference(replayed, drawn), 2) << "back at 0 the three return";
    EXPECT_EQ(page->clearButton()->titleForState(ui::ControlStateNormal), "Clear") << "kept while scrubbing";
}

TEST_F(TourPellocPageTest, TouchesDrawOnlyOnTheSettledPageAndAScrollCancelsAStroke)
{
    // Even a hundredth of a page off 0 turns off touches on the content view.
    controller->updateViewForScrollPosition(0.01);
    stroke({300, 200}, {700, 260});
    EXPECT_EQ(strokes(), 0) << "not while the page is moving";

    controller->updateViewForScrollPosition(0);
    ui::testing::TouchDriver touches(window);
    const int finger = touches.down({300, 200});
    // The finger goes in six steps to (480, 230) and stays down, so the stroke is still open when
    // the page scrolls.
    for (int i = 1; i <= 6; ++i) {
        touches.move(finger, {300.0 + 30 * i, 200.0 + 5 * i});
        touches.advance(1 / 60.0);
    }
    ASSERT_TRUE(page->isGestureInProgress());
    EXPECT_EQ(strokes(), 1) << "the stroke being drawn";
    controller->updateViewForScrollPosition(0.05);
    EXPECT_FALSE(page->isGestureInProgress());
    EXPECT_EQ(strokes(), 0) << "cancelled";
    // The same touch goes on after the cancelling; its remaining moves and its lift must not begin
    // or finish a stroke.
    touches.move(finger, {600, 260});
    touches.up(finger);
    app.advance(0.05);
    EXPECT_EQ(strokes(), 0);
    // A cancelled stroke leaves the pill as it was, since there is nothing to clear.
    EXPECT_FALSE(page->isClearButtonEnabled());
    EXPECT_TRUE(presenter->errors.empty());

    // The drawing goes with the page and comes back fresh with it: the tour outlives its showing.
    controller->updateViewForScrollPosition(0);
    stroke({300, 200}, {700, 260});
    ASSERT_EQ(strokes(), 1);
    // Called directly, with the window still in place. It unloads the drawing view and marks the
    // page as not showing.
    controller->viewDidDisappear(false);
    EXPECT_FALSE(page->artwork());
    EXPECT_FALSE(page->drawingView());
    EXPECT_FALSE(page->isClearButtonEnabled());
    // The last position was 0, which is within reach, so appearing again is enough to load a new
    // drawing.
    controller->viewWillAppear(false);
    ASSERT_TRUE(page->artwork());
    EXPECT_EQ(strokes(), 0);
    stroke({300, 200}, {700, 260});
    EXPECT_EQ(strokes(), 1);
}

TEST_F(TourPellocPageTest, AnEngineFailureAtLoadingIsPresentedOnceAndStrokesAreThenIgnored)
{
    // Unloads the drawing made in the setup; while a drawing view exists, loading returns early
    // and the failure would never be met.
    controller->viewDidDisappear(false);
    // The scratch drawing cannot be made: the engine meets memory running out.
    tourFailingAllocationSize = sizeof(artwork::Artwork);
    controller->viewWillAppear(false);
    // The operator sets the size to zero when it fails, so anything else means that the drawing
    // was made without such an allocation and the failure is still waiting to strike elsewhere.
    ASSERT_EQ(tourFailingAllocationSize, 0u) << "the drawing was made without that allocation";
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(presenter->errors[0]->domain(), ns::kPOSIXErrorDomain);
    // Code 12 in the POSIX domain is ENOMEM: the engine's bad_alloc reaches the user as an
    // ordinary error.
    EXPECT_EQ(presenter->errors[0]->code(), 12);
    EXPECT_FALSE(page->artwork());
    EXPECT_FALSE(page->drawingLayer());
    ASSERT_TRUE(page->drawingView()) << "the page keeps its paper";

    // Strokes begin nothing; the pill keeps "Try it"; nothing more is presented.
    stroke({300, 200}, {700, 260});
    // There is no layer, so the count is -1 rather than 0.
    EXPECT_EQ(strokes(), -1);
    EXPECT_FALSE(page->isClearButtonEnabled());
    page->clearButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(page->artwork());
    EXPECT_LE(largestDifference(pixels("tour_page_failed_drawing"), cairoPaper()), 2) << "the paper, no drawing";
    // The drawing view survived the failure, so this second appearance makes no new attempt and
    // presents no second error.
    controller->viewWillAppear(false);
    EXPECT_EQ(presenter->errors.size(), 1u) << "presented once";
}

TEST_F(TourPellocPageTest, TheChipShowsTheToolsColourAndThePanelSetsIt)
{
    const auto& chip = page->colorChipView();
    EXPECT_EQ(chip->frame(), (ui::Rect{671, 0, 40, 45}));
    // The colour is set through the tool commands and not on the page, so the chip has to follow
    // the tool's change by itself.
    ToolCommands::setColor(ui::Color{0.1, 0.2, 0.6, 1});
    EXPECT_EQ(chip->backgroundColor(), (ui::Color{0.1, 0.2, 0.6, 1}));
    EXPECT_TRUE(page->colorChipOutlineView()->isHidden()) << "a dark colour needs no outline";
    ToolCommands::setColor(ui::Color{0.98, 0.97, 0.95, 1});
    EXPECT_FALSE(page->colorChipOutlineView()->isHidden()) << "a light one does";

    // A colour picked in the panel becomes the current tool's, and comes back to the chip.
    page->colorPickerControllerColorChanged(ui::Color{0.8, 0.1, 0.1, 1});
    EXPECT_EQ(state().currentMarkingTool()->color(), (ui::Color{0.8, 0.1, 0.1, 1}));
    EXPECT_EQ(chip->backgroundColor(), (ui::Color{0.8, 0.1, 0.1, 1}));
    // No colour means no change, so the tool keeps the red picked before.
    page->colorPickerControllerColorChanged(std::nullopt);
    EXPECT_EQ(state().currentMarkingTool()->color(), (ui::Color{0.8, 0.1, 0.1, 1}));

    // A tap on the chip opens the panel in a menu popover under it.
    ui::testing::TouchDriver touches(window);
    // The chip's middle: 671 + 40 / 2 = 691 across, and about half of its height of 45 down.
    touches.tap({691, 22});
    app.advance(0.5);
    ASSERT_TRUE(page->colorWheelPopover());
    EXPECT_TRUE(page->colorWheelPopover()->isPopoverVisible());
    writeWindow("tour_page_colour_popover");
}

// The tour's pages all appear with it: the drawing page, off screen beside the first, makes its drawing and fills the
// media's waiting slots only once it starts to come on screen, and keeps them while the tour shows.
TEST_F(TourPellocPageTest, TheDrawingIsMadeOnlyOnceThePageComesOnScreen)
{
    // Shared with the callback by value, so the flag stays valid for as long as the callback is
    // held.
    auto filled = std::make_shared<bool>(false);
    artwork::ZintelPellocLibraryInitializer::deferConfiguration([filled] { *filled = true; });
    // A second controller is needed, because the fixture's own page already made its drawing at
    // position 0.
    auto beside = TourPellocPageViewController::pellocPageControllerWithHeadingText("Pelloc Your Ideas", "Draw.");
    auto tour = ui::Window::create({0, 0, 1024, 768});
    tour->setRootViewController(beside);
    // Set before the window is shown. Loading needs a distance below 1, so at exactly 1 the
    // appearance makes nothing.
    beside->updateViewForScrollPosition(1);
    tour->makeKeyAndVisible();
    auto shown = beside->pellocPageView();
    EXPECT_FALSE(shown->drawingView());
    EXPECT_FALSE(*filled);

    beside->updateViewForScrollPosition(0.9);
    EXPECT_TRUE(shown->drawingView());
    EXPECT_TRUE(shown->artwork());
    EXPECT_TRUE(*filled) << "the slots are filled before the first stroke";
    // Moving out of reach does not unload; that happens when the page disappears.
    beside->updateViewForScrollPosition(1);
    EXPECT_TRUE(shown->artwork()) << "kept while the tour shows";

    beside->viewDidDisappear(false);
    EXPECT_FALSE(shown->drawingView());
    beside->updateViewForScrollPosition(0);
    EXPECT_FALSE(shown->drawingView()) << "a tour not showing makes nothing";
    // The slot is static and would outlast this test, so the callback is taken out again.
    artwork::ZintelPellocLibraryInitializer::deferConfiguration(nullptr);
}

// The tour's host: its four pages in order, its sign-in actions and progress.
TEST(TourDelegateTest, FourPagesInOrderAndSignInThroughTheSyncCommands)
{
    // This test does not use the fixture, so it sets up the application, fonts and bundle path
    // itself.
    ui::testing::ApplicationScope app;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto delegate = TourDelegate::create();
    const auto pages = delegate->tourViewControllerPages();
    // Fatal on failure, because the lines below index all four pages.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<OGQTourInspirationPageViewController>(pages[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<TourPellocPageViewController>(pages[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<OGQTourCloudPageViewController>(pages[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<OGQTourFeedbackPageViewController>(pages[3]));
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Get Inspired", "Discover work created using Voruza Tamsor Pelloc in the Community Pellocs gallery. Follow "
                         "other creatives and appreciate their work."},
        {"Pelloc Your Ideas", "Express your creativity with a realistic pencil, pen and markers. History scrubbing "
                              "gives you infinite undo."},
        {"Connect to Cirrane", "Never lose work again. Your pellocs are always backed up.\nAccess your creative files "
                               "and send your pellocs to Voruza Tamsor."},
        {"Get Feedback", "Publish work to the creative community on Folivo.\nPromote your work on Facebook and "
                         "Twitter."},
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->headingText(), texts[i].first) << i;
        EXPECT_EQ(pages[i]->descriptionText(), texts[i].second) << i;
    }
    EXPECT_NE(delegate->tourViewControllerPages()[1], pages[1]) << "new controllers on each call";
    EXPECT_EQ(delegate->accentColor(), ViewConstants::accentColor());

    auto account = TWKAccountModel::create();
    TWKAccountModel::setInstance(account);
    using State = TWKAuthenticationState;
    // Of these three states, just the one in the middle of signing in counts as progress. The list
    // ends signed in, so the account is signed out again before the sign-in calls below.
    for (const auto& [state, inProgress] : std::vector<std::pair<State, bool>>{
             {State::SignedOut, false}, {State::SigningIn, true}, {State::SignedIn, false}}) {
        account->setAuthenticationState(state);
        EXPECT_EQ(delegate->isAuthenticationInProgress(), inProgress) << static_cast<int>(state);
    }
    // Offline, signing in and signing up reach the sync commands, which say a network is needed.
    auto presenter = std::make_shared<RecordingPresenter>();
    TWKErrorPresenter::setInstance(presenter);
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    account->setNetworkState(0);
    delegate->signIn();
    delegate->createVoruzaID();
    // Checked before indexing. The errors stand in the order of the calls, signing in first and
    // signing up second.
    ASSERT_EQ(presenter->errors.size(), 2u);
    EXPECT_NE(presenter->errors[0]->localizedDescription().find("Signing In Requires"), std::string::npos);
    EXPECT_NE(presenter->errors[1]->localizedDescription().find("Signing Up Requires"), std::string::npos);
    // Both are process-wide, so they are emptied to keep this test's presenter and account out of
    // later tests.
    TWKErrorPresenter::setInstance(nullptr);
    TWKAccountModel::setInstance(nullptr);
}

} // namespace
