/*
 * Opens pages in the artwork and canvas views and checks what is drawn, how views convert
 * coordinates, and how watercolour states are saved, restored and retried. The fixture builds a
 * model, an artwork view and a canvas over a temporary folder; open() gives a page to the model
 * and then to the artwork view, and render() turns the main loop on a manual clock until the view
 * has caught up. Tests then read the canvas through pixels() or collect saved states through
 * save(). The model, stylus manager, file roots and user defaults are process-wide, so each test
 * sets them up afresh and TearDown resets them.
 */
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/views/PellocCanvasView.h"

#include "app/drawing/tests/PageFixtures.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "device/STYStylusManager.h"
#include "engine/artwork/Animation.h"
#include "engine/base/AdoptPtr.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "engine/view/TiledLayerStates.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

namespace fs = std::filesystem;
using drawing_testing::Page;
using drawing_testing::penLine;
using drawing_testing::watercolourLine;

// Stands in for the stylus manager: records what the canvas registers.
struct RecordingStylusManager : STYStylusManager {
    // Only the address is kept, for comparison; the recorder holds no reference, so it does not
    // prolong the canvas's life and the pointer must not be followed once the canvas is gone.
    void registerViewForStylus(const std::shared_ptr<ui::View>& view) override { registered.push_back(view.get()); }
    void unregisterViewForStylus() override { ++unregistered; }
    std::vector<ui::View*> registered;
    int unregistered = 0;
};

// Top-down RGBA rows of what the canvas shows.
std::vector<std::uint8_t> topDown(const cg::Image& image)
{
    std::vector<std::uint8_t> rows(std::size_t(image.width()) * image.height() * 4);
    // The image is stored bottom row first, so output row 0 comes from row height - 1. With 1536
    // rows, row 0 is copied from 1535 and row 1535 from 0.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + std::size_t(y) * image.width() * 4, image.row(image.height() - 1 - y),
                    std::size_t(image.width()) * 4);
    return rows;
}

int channelDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t pixel)
{
    int most = 0;
    // Only red, green and blue count; a difference in alpha alone gives 0.
    for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int(a[pixel * 4 + c]) - int(b[pixel * 4 + c])));
    return most;
}

// The largest difference over all pixels.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // Both buffers must have the same size, because the pixel count is taken from the first one
    // only. Two empty buffers give 0.
    int most = 0;
    for (std::size_t p = 0; p < a.size() / 4; ++p)
        most = std::max(most, channelDifference(a, b, p));
    return most;
}

class OpenPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ASSERT_TRUE(renderer::GPUTargetFactory::instance().initialize());
        // The pen's tip, as the media configuration sets it at start-up.
        renderer::PenStroker::configure(0, renderer::PenParameters::default_pen());
        // Watercolour strokes draw as flat ink here unless the watercolour medium has registered itself.
        auto& group = renderer::TexturedContextGroup::instance();
        try {
            // The lookup is made for its exception: std::range_error means that no stroker is
            // defined for this shading, and only then is the plain one put in. A stroker that is
            // already registered stays in use.
            group.getStroker(&typeid(shapes::AquarellShading));
        } catch (const std::range_error&) {
            base::adopt_ptr<renderer::TexturedContextStroker> stroker(new renderer::SimpleStroker);
            group.defineStroker(&typeid(shapes::AquarellShading), stroker);
        }
    }

    void SetUp() override
    {
        // An earlier case's loop may have gone with a notice still pending on the process's coordinators.
        view::ViewCoordinator::instance().updateViews();
        renderer::RenderGroup::Coordinator::instance().updateGroups();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/pelloc-open-page-XXXXXX";
        root = mkdtemp(pattern);
        // The roots move to the new folder before the defaults are reset, so a defaults object
        // made after that finds the new roots in place.
        ns::testing::FileRoots::use(root);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::ErrorPtr error;
        model = Model::createWithStoragePath(root + "/storage", 1, "test", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model && model->appData());
        Model::setInstance(model);
        // This has to come before the canvas is created, because the canvas registers itself with
        // the current stylus manager.
        STYStylusManager::setInstance(stylus);
        artworkView = PageArtworkView::create();
        model->setPageArtworkView(artworkView);
        canvas = PellocCanvasView::create({0, 0, 1024, 768});
        // Two pixels per point turn the 1024 by 768 canvas into an image of 2048 by 1536 pixels,
        // the size that the pixel checks count on.
        canvas->layer()->setContentsScale(2);
        canvas->layer()->layoutIfNeeded();
    }

    void TearDown() override
    {
        // The page is detached while its view and model still exist. The canvas goes before the
        // stylus manager is cleared, since its destruction unregisters it there, and the folder is
        // removed last, when the views that use it have been released.
        artworkView->detachPage();
        canvas.reset();
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        model->setPageArtworkView(nullptr);
        artworkView.reset();
        Model::setInstance(nullptr);
        STYStylusManager::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root);
    }

    void enableWatercolor(bool on)
    {
        // Tests set this preference before they open a page, so the page is attached with the
        // setting already in force.
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(on), "prefEnableWatercolor");
    }

    void open(Page& page, const ns::DictionaryPtr& states = nullptr)
    {
        // The model learns of the contents and the edit state before the view attaches them. A
        // null states dictionary opens the page without saved states.
        model->setPageContents(page.contents);
        model->setPageEditState(page.editState);
        artworkView->attachPage(page.contents, page.editState, states);
    }

    // Runs the main loop on the manual clock until the sequence reports a fresh mark as rendered.
    void render()
    {
        IOSLayeredGraphicView& view = *artworkView->view();
        // The mark is made first and the pending notices are sent next, so the loop has work to
        // carry the view up to this mark. Comparing with >= also accepts a later mark.
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
    }

    std::vector<std::uint8_t> pixels(const std::string& name)
    {
        const cg::Image image = canvas->artworkImage();
        std::vector<std::uint8_t> rows = topDown(image);
        renderer::test::writeForInspection(name, rows.data(), image.width(), image.height());
        return rows;
    }

    // Saved states as the save task keeps them: each file copied out under its key.
    std::map<std::string, std::string> save(bool* ok = nullptr)
    {
        std::map<std::string, std::string> saved;
        // The map holds paths and not file contents, so a test that needs the files after
        // detaching the page has to copy them first. A key reported without a path still gets an
        // entry.
        const bool done = artworkView->enumerateStates(
            [&](const std::string& key, const std::optional<std::string>& path) { saved[key] = path.value_or(""); });
        if (ok)
            *ok = done;
        return saved;
    }

    // Members are destroyed in reverse order, so the clock, declared first, outlasts the views and
    // the loop that run on it.
    ns::testing::ManualClockScope clock;
    std::string root;
    std::shared_ptr<Model> model;
    std::shared_ptr<RecordingStylusManager> stylus = std::make_shared<RecordingStylusManager>();
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PellocCanvasView> canvas;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
};

// A process that exits with a page open in its view, its model the page's last holder: the page and its views go
// in the exit's teardown, while the engine objects they use are still there, and the process ends with status 0.
TEST_F(OpenPageTest, AProcessThatExitsWithAPageOpenEndsWithStatusZero)
{
    // In this style the child process starts the test binary anew and runs this test up to the
    // statement. The handles it resets are the child's own, so TearDown in the parent still finds
    // its members.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto page = std::make_unique<Page>();
            page->draw(penLine(-200, -100, 200, 100));
            open(*page);
            render();
            page.reset();
            canvas.reset();
            artworkView.reset();
            model.reset();
            std::fflush(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenPageTest, TheCanvasShowsThePaperInsideTheBorderAndTheStrokeOnIt)
{
    Page page;
    page.draw(penLine(-300, -150, 300, 150, 16));
    std::vector<bool> heard;
    // The observer is connected before the page opens, so it also hears the page become not ready.
    // It reads the view's current value at each notice; the first has to be false and the last
    // true.
    auto observer = ns::ClassObject::named("Model")->addObserver(
        "instance.pageArtworkView.contentsAreReady",
        [&](const std::string&, ns::Object&) { heard.push_back(artworkView->contentsAreReady()); });
    open(page);
    EXPECT_FALSE(artworkView->contentsAreReady());
    EXPECT_FALSE(canvas->contentsAreReady());
    render();
    EXPECT_TRUE(artworkView->contentsAreReady());
    EXPECT_TRUE(canvas->contentsAreReady());
    ASSERT_GE(heard.size(), 2u);
    EXPECT_FALSE(heard.front());
    EXPECT_TRUE(heard.back());
    observer.disconnect();

    canvas->showBackgroundLayer(true);
    // Halves the page and moves it. The right edge at 1024 goes to 1024 * 0.5 + 256 = 768 points,
    // which is pixel 1536.
    page.editState->setViewTransform({0.5, 0, 0, 0.5, 256, 192});
    render();
    const cg::Image image = canvas->artworkImage();
    ASSERT_EQ(image.width(), 2048);
    ASSERT_EQ(image.height(), 1536);
    // This orientation is what topDown() relies on when it reverses the rows.
    EXPECT_EQ(image.orientation(), cg::ImageOrientation::DownMirrored);
    const std::vector<std::uint8_t> ours = pixels("open_page_canvas");

    // The reference: cairo draws the paper into the page, which now covers pixels 512 to 1536 by 384 to 1152.
    auto reference = cg::BitmapContext::create(2048, 1536, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    // The reference holds only the grey surround and the paper, without the stroke, so pixels
    // along the stroke are expected to differ from it.
    reference->setFillColor({0.2, 0.2, 0.2, 1});
    reference->fillRect({0, 0, 2048, 1536});
    reference->drawImage(cg::decodeImageFile(*AppDataConstants::backgroundImagePath()), {512, 384, 1024, 768});
    const cg::Image expected = reference->makeImage();
    std::vector<std::uint8_t> wanted(expected.data(), expected.data() + expected.byteCount());
    renderer::test::writeForInspection("open_page_reference", wanted.data(), 2048, 1536);

    // The stroke's centre line in pixels: artwork (x, y) is view (x + 512, 384 - y) halved and moved, doubled.
    auto toPixel = [](double x, double y) {
        return cg::Point{((x + 512) * 0.5 + 256) * 2, ((384 - y) * 0.5 + 192) * 2};
    };
    // The ends come out at (724, 918) and (1324, 618). For the first x: (-300 + 512) * 0.5 + 256 =
    // 362, doubled to 724.
    const cg::Point a = toPixel(-300, -150), b = toPixel(300, 150);
    auto distanceToStroke = [&](double x, double y) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The clamp keeps the nearest point on the segment, so beyond either end the distance is
        // measured to that end and not to the endless line.
        const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
    };
    int border = 0, borderWrong = 0, paper = 0, paperWrong = 0, ink = 0, inkSame = 0;
    for (int y = 0; y < 1536; ++y) {
        for (int x = 0; x < 2048; ++x) {
            const std::size_t p = std::size_t(y) * 2048 + x;
            const bool inside = x >= 512 && x < 1536 && y >= 384 && y < 1152;
            // Leaves out a band of two pixels on both sides of the paper's edge, such as columns
            // 510 to 513, where the two renderers may blend the edge differently.
            const bool nearEdge =
                x >= 510 && x < 1538 && y >= 382 && y < 1154 && !(x >= 514 && x < 1534 && y >= 386 && y < 1150);
            if (nearEdge)
                continue;
            // Distances are taken from pixel centres. The stroke's 16 units measure 16 * 0.5 * 2 =
            // 16 pixels, so paper is counted only beyond 16 + 3 = 19 pixels and ink only within 4;
            // the soft zone between them is not judged.
            const double d = distanceToStroke(x + 0.5, y + 0.5);
            if (!inside) {
                ++border;
                borderWrong += channelDifference(ours, wanted, p) > 1;
            } else if (d > 16 * 0.5 * 2 + 3) {
                ++paper;
                paperWrong += channelDifference(ours, wanted, p) > 2;
            } else if (d < 4) {
                ++ink;
                // Here the sense is reversed: a pixel is wrong when it still looks like bare
                // paper, that is, when no channel differs by 40 or more.
                inkSame += channelDifference(ours, wanted, p) < 40;
            }
        }
    }
    // Without positive counts, the checks for zero wrong pixels would pass even if no pixel had
    // been looked at.
    EXPECT_GT(border, 0);
    EXPECT_EQ(borderWrong, 0) << "of " << border << " border pixels";
    EXPECT_EQ(paperWrong, 0) << "of " << paper << " paper pixels";
    EXPECT_GT(ink, 0);
    EXPECT_EQ(inkSame, 0) << "of " << ink << " pixels along the stroke";
}

TEST_F(OpenPageTest, TheCanvasConvertsThroughTheArtworkViewAndRegistersForTheStylus)
{
    ASSERT_EQ(stylus->registered.size(), 1u);
    EXPECT_EQ(stylus->registered[0], canvas.get());
    EXPECT_TRUE(renderer::RenderGroupFactory::GPU::isSequenceLayer(canvas->layer().get()));
    EXPECT_TRUE(canvas->shouldAcceptCopyOrPasteInView(canvas.get()));
    EXPECT_FALSE(canvas->shouldAcceptCopyOrPasteInView(nullptr));
    // The artwork's origin is the middle of the view with y pointing up, so (10, 10) goes to (10 +
    // 512, 384 - 10) = (522, 374), and the second transform takes it back.
    EXPECT_EQ(canvas->viewFromCenteredTransform(), (ui::AffineTransform{1, 0, 0, -1, 512, 384}));
    EXPECT_EQ(canvas->centeredFromViewTransform(), (ui::AffineTransform{1, 0, 0, -1, -512, 384}));
    EXPECT_EQ(canvas->targetToView({10, 10}), (ui::Point{522, 374}));

    // A page still loading keeps its background layer as it is.
    Page page;
    page.contents->setStatus(PageContents::Status::Loading);
    open(page);
    canvas->showBackgroundLayer(false);
    EXPECT_TRUE(artworkView->view()->isLayerVisibleAt(0));
    page.contents->setStatus(PageContents::Status::Loaded);
    // The same call that had no effect during loading now hides layer 0, so the page's status
    // decides and not the argument.
    canvas->showBackgroundLayer(false);
    EXPECT_FALSE(artworkView->view()->isLayerVisibleAt(0));

    model->setPageArtworkView(nullptr);
    // Without an artwork view in the model, the canvas answers with an all-zero transform, not the
    // identity, and it sends every point to (0, 0).
    EXPECT_EQ(canvas->viewToTargetTransform(), (ui::AffineTransform{0, 0, 0, 0, 0, 0}));
    model->setPageArtworkView(artworkView);
    canvas.reset();
    EXPECT_EQ(stylus->unregistered, 1);
}

TEST_F(OpenPageTest, WithoutWatercolourCountsPassThroughAndNoStateIsKept)
{
    enableWatercolor(false);
    Page page;
    auto states = ns::Dictionary::create();
    // The path names a file that does not exist, so the open also shows that a saved state is not
    // needed while watercolour is off.
    states->setObject(ns::Value(root + "/nowhere.tiff"), "state_1_color.tiff");
    open(page, states);
    EXPECT_FALSE(artworkView->view()->journalHasMark(1, 1)) << "nothing loaded";
    for (int i = 0; i < 3; ++i)
        page.draw(penLine(-100, float(i * 20), 100, float(i * 20)));
    render();
    // Seven is more than the three strokes drawn, which shows that the count is returned as given
    // and not limited to the history.
    EXPECT_EQ(artworkView->historyRollbackCount(7), 7);
    EXPECT_EQ(artworkView->historyRollforwardCount(3), 3);
    EXPECT_TRUE(artworkView->validHistoryPosition());
    EXPECT_TRUE(save().empty());
    EXPECT_TRUE(artworkView->undoPositions().empty());
}

TEST_F(OpenPageTest, WatercolourStatesAreSavedAndRestoreUndoAndRedo)
{
    enableWatercolor(true);
    const drawing_testing::V4 colours[] = {{0.8f, 0.2f, 0.1f, 1}, {0.1f, 0.6f, 0.2f, 1}, {0.2f, 0.3f, 0.9f, 1}};
    // The strokes run parallel and apart: they start at y = -120, 0 and 120 and rise by 60 each,
    // so the last one can vanish without uncovering another.
    auto strokeOf = [&](int i) {
        return watercolourLine(-300, float(-120 + 120 * i), 300, float(-60 + 120 * i), colours[i]);
    };
    Page page;
    open(page);
    render();
    std::vector<std::uint8_t> before;
    for (int i = 0; i < 3; ++i) {
        // Taken with two strokes on the page, this is the picture that undoing the third has to
        // bring back.
        if (i == 2)
            before = pixels("open_page_watercolour_before");
        page.draw(strokeOf(i));
        render();
    }
    const std::vector<std::uint8_t> after = pixels("open_page_watercolour_after");
    // A large difference here gives the later limits of 2 their meaning; otherwise before and
    // after could be mistaken for each other.
    ASSERT_GT(largestDifference(before, after), 100) << "the last stroke shows";
    const std::vector<std::uint64_t> positions = artworkView->undoPositions();
    // There is one position for the empty page and one after each of the three strokes.
    EXPECT_EQ(positions, (std::vector<std::uint64_t>{0, 1, 2, 3}));

    bool ok = false;
    const std::map<std::string, std::string> saved = save(&ok);
    EXPECT_TRUE(ok);
    ASSERT_FALSE(saved.empty());
    auto kept = ns::Dictionary::create();
    fs::create_directories(root + "/components");
    for (const auto& [key, path] : saved) {
        EXPECT_EQ(key.rfind("state_", 0), 0u);
        EXPECT_EQ(key.substr(key.size() - std::string("_color.tiff.zimg").size()), "_color.tiff.zimg") << key;
        // unzip tests the archive's integrity without extracting it, and an exit status of 0 means
        // that it found no error.
        EXPECT_EQ(std::system(("unzip -tq '" + path + "' > /dev/null").c_str()), 0) << key;
        // The copies stand in for the page's stored components; detaching the page below deletes
        // the view's temporary folder.
        const std::string copy = root + "/components/" + key;
        fs::copy_file(path, copy);
        kept->setObject(ns::Value(copy), key);
    }
    EXPECT_TRUE(saved.count("state_3_color.tiff.zimg")) << "the newest raster image is saved with the page";

    // The path is read before the page is detached, so that the check can still name the folder
    // after it has gone.
    const std::optional<std::string> folder = artworkView->tmpPath();
    artworkView->detachPage();
    EXPECT_FALSE(fs::exists(*folder));

    // The page as the fetch task gives it back: the same history and the saved states.
    Page fresh;
    for (int i = 0; i < 3; ++i)
        fresh.draw(strokeOf(i));
    open(fresh, kept);
    // Checked before any rendering, so the positions must come from the saved states and not from
    // strokes drawn again.
    EXPECT_EQ(artworkView->undoPositions(), positions);
    render();
    EXPECT_LE(largestDifference(pixels("open_page_watercolour_reopened"), after), 2);

    // A null return means no error. The undo leaves two strokes, so the canvas must match the
    // picture taken before the third, and the redo must match the one after it.
    ASSERT_EQ(fresh.editState->undoChangesDrawingLayers(1), nullptr);
    EXPECT_EQ(fresh.layer(1).numChildren(), 2u);
    render();
    EXPECT_LE(largestDifference(pixels("open_page_watercolour_undone"), before), 2);
    ASSERT_EQ(fresh.editState->redoChangesDrawingLayers(1), nullptr);
    render();
    EXPECT_LE(largestDifference(pixels("open_page_watercolour_redone"), after), 2);
}

TEST_F(OpenPageTest, ASaveWaitsForACheckpointStillOnTheWriteQueue)
{
    enableWatercolor(true);
    Page page;
    open(page);
    page.draw(watercolourLine(-200, 0, 200, 0, {0.8f, 0.2f, 0.1f, 1}));
    page.draw(watercolourLine(-200, 100, 200, 100, {0.1f, 0.2f, 0.8f, 1}));
    render();
    // The undo keeps the image at position 2 for the redo; the render worker writes it, and the queue holds it.
    // The volatile overloads take the queue's lock; its worker reads the flag.
    auto& queue = static_cast<volatile base::AsynchronousJobQueue&>(view::impl::write_queue());
    queue.suspend(false);
    ASSERT_EQ(page.editState->undoChangesDrawingLayers(1), nullptr);
    render();
    ASSERT_EQ(page.editState->redoChangesDrawingLayers(1), nullptr);
    render();
    // The state still being defined proves that its write is pending when the save begins; without
    // this check the test could pass with nothing to wait for.
    auto state = artworkView->view()->strategy().layers().at(1).journal().current().get(2);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status(), view::LayerStates::State::Defining);

    std::atomic<bool> saving{false};
    // The save occupies this thread until the queue has moved on, so another thread has to resume
    // it. That thread spins until the flag is set, just before the save is called.
    std::thread release([&] {
        while (!saving)
            std::this_thread::yield();
        queue.resume();
    });
    saving = true;
    bool ok = false;
    const auto saved = save(&ok);
    // A std::thread that is still joinable when destroyed ends the process, so the join comes
    // before the checks.
    release.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(saved.count("state_2_color.tiff.zimg")) << "the queued state is part of the save";
    EXPECT_TRUE(saved.count("state_1_color.tiff.zimg"));
}

TEST_F(OpenPageTest, AFailedStateWriteFailsTheSaveAndTheNextSaveWritesIt)
{
    enableWatercolor(true);
    Page page;
    open(page);
    page.draw(watercolourLine(-200, 0, 200, 0, {0.8f, 0.2f, 0.1f, 1}));
    render();

    // The next folder's name is taken by a regular file.
    const std::string taken = artworkView->view()->strategy().journalManager().nextStatePath();
    const std::string blocked = artworkView->view()->strategy().journalManager().rootPath() + "/" +
                                std::to_string(std::stoul(fs::path(taken).filename().string()) + 1);
    {
        // The temporary stream closes at the end of the statement, so the file exists before the
        // save starts.
        std::ofstream(blocked) << "not a folder";
    }
    // Starts as true, so a false value can only have come from the save.
    bool ok = true;
    save(&ok);
    EXPECT_FALSE(ok);
    auto failed = artworkView->view()->strategy().layers().at(1).journal().current().get(1);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->undefined()) << "the failed state is retried by the next save";

    // With the name free again, the same undefined state is written without a new stroke or
    // another render.
    fs::remove(blocked);
    const auto saved = save(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(saved.count("state_1_color.tiff.zimg"));
}

} // namespace
