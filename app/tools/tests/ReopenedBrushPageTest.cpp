/*
 * Draws a ribbon-brush stroke on a page, saves it, erases the brush from the library, then fetches
 * the page again and compares the two thumbnails pixel by pixel. For the second drawing the brush
 * can come only from the project's copy, so both the library's archive and the stroker's cached
 * records are dropped in between. The same artwork is then put into a project without that copy,
 * where fetching has to fail and leave the contents' artwork as it was. The fixture installs a
 * real library, the project brush maker and the resolver, all process-wide, and takes them down
 * after each test.
 */
#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/testing/PageStoreTest.h"
#include "app/pagecommands/FetchPageTask.h"
#include "app/pagecommands/SavePageTask.h"
#include "app/tools/BrushResolver.h"
#include "app/tools/ProjectLibraryBrushes.h"
#include "brushdata/BrushesManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Figure.h"
#include "kit/TWKCommandResponder.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetComponent.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/testing/PngPixels.h"

#include <cmath>
#include <cstdlib>

namespace reopened_brush_page_test {

namespace {

namespace fs = std::filesystem;

const char* const kCharcoal = "7B1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63";

// A ribbon-brush stroke across the page, pressure rising and falling.
shapes::Figure brushLine(const shapes::BrushesShading& shading)
{
    shapes::Figure figure;
    // Colour first, then the width of 24, then the shading that carries the brush's GUID and the
    // path of its archive.
    figure.mutablePaint().assign(
        shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, 24, shading, shapes::BlendModeNormal::get()));
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        // Eighths: the file writes eight significant digits, which bring other floats back a step off, and
        // a step is enough to move the brush's end cap.
        const auto eighths = [](float v) { return std::round(v * 8) / 8; };
        // Seventeen points along half a sine wave. At i = 0 the point is (-300, 0) and the
        // pressure 0.4 rounds to 0.375; at i = 8, t is 0.5 and arc about 1, giving (0, 60) with
        // pressure 1. The x values step by 37.5, which a float holds exactly, so they need no
        // rounding.
        const float t = float(i) / steps;
        const float arc = std::sin(t * 3.14159f);
        const geom::Vector<2, float> p{-300 + 600 * t, eighths(60 * arc)};
        const geom::Vector<3, float> attrs{24, eighths(0.4f + 0.6f * arc), 600 * t};
        if (i == 0) {
            // Path and data are built in step, one data entry for each path point, so that each
            // point has its own width, pressure and distance.
            figure.mutablePath().moveTo(p, 1);
            figure.mutableData().moveTo(attrs, 3, 1);
        } else {
            figure.mutablePath().lineTo(p);
            figure.mutableData().lineTo(attrs);
        }
    }
    return figure;
}

class ReopenedBrushPageTest : public pagetest::PageStoreTest {
protected:
    // The application's strokers, the ribbon-brush one among them.
    static void SetUpTestSuite() { static artwork::ZintelPellocLibraryInitializer media(true); }

    void SetUp() override
    {
        PageStoreTest::SetUp();
        ASSERT_TRUE(artwork::ZintelPellocLibraryInitializer::initializePellocLibrary());
        // Taken before the swap below, so that TearDown can restore it.
        previous = BrushesManager::instance();
        fs::create_directories(dir / "library");
        library = BrushesManager::initWithDataDirectory((dir / "library").string());
        BrushesManager::setInstance(library);
        ProjectLibraryBrushes::install();
        ProjectLibraryBrushes::registerPellocLibraryBrushResolver();
    }
    void TearDown() override
    {
        // Tasks still queued may need the library and the resolver, so they are finished before
        // those are taken away.
        TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        // What the first drawing configured must not serve another test's brush of the same GUID.
        dropBrushRecords();
        ProjectBrushesManager::setMaker(nullptr);
        ProjectBrushesManager::setBrushResolverRegistrar(nullptr);
        renderer::BrushesStroker::setBrushResolver(nullptr);
        BrushesManager::setInstance(previous);
        PageStoreTest::TearDown();
    }

    // The ribbon stroker keeps each brush it has drawn for the life of the process; a fresh start has none.
    static void dropBrushRecords()
    {
        // Also called in the middle of the test: without it the second drawing could use the
        // settings kept from the first and would not need the project's copy.
        renderer::AllBrushesSettings::instance(renderer::GPUTargetFactory::instance()).destroy();
    }

    // Saves the contents as a closing save does; the thumbnail it wrote, copied out of the project.
    std::string save(const std::shared_ptr<PageContents>& contents, const std::string& name)
    {
        ns::ErrorPtr fault;
        // The handlers capture the local fault by reference, which holds because the task is run
        // to completion before this method returns.
        auto task = SavePageTask::initForPage(
            contents, nullptr,
            TWKCommandResponder::withResult([](const std::any&) {}, [&](const ns::ErrorPtr& e) { fault = e; }));
        task->setClosing(true);
        task->runToCompletion();
        EXPECT_FALSE(fault) << fault->description();
        auto component = contents->page()->getComponent("thumbnail");
        EXPECT_TRUE(component && component->filePath());
        // The EXPECT above records the failure but does not stop, so an empty name is returned
        // before the path is dereferenced. Callers assert that the name is not empty.
        if (!component || !component->filePath())
            return {};
        const fs::path kept = dir / name;
        // The second save writes the page's thumbnail again, so each picture is copied under its
        // own name to be compared later.
        fs::copy_file(*component->filePath(), kept, fs::copy_options::overwrite_existing);
        // Optional: when the variable names an existing directory, the pictures are left there for
        // a person to look at.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            fs::copy_file(kept, fs::path(out) / name, fs::copy_options::overwrite_existing);
        return kept.string();
    }

    std::shared_ptr<BrushesManager> previous;
    std::shared_ptr<BrushesManager> library;
};

TEST_F(ReopenedBrushPageTest, ABrushDeletedFromTheLibraryDrawsTheReopenedPageFromTheProjectsCopy)
{
    BrushEngine::Parameters installed;
    const auto guid = library->setParamsFromURL(
        installed,
        ns::URL::fileURLWithPath(std::string(PELLOC_SOURCE_DIR "/resources/brushes/") + kCharcoal + ".brush"));
    ASSERT_TRUE(guid);
    ASSERT_TRUE(library->archiveForGUID(*guid));

    auto project = newProject();
    auto page = project->documentAtIndex(0);
    auto renditions = PageRenditionManager::create();
    auto drawn = PageContents::initWithPage(page, renditions);
    ASSERT_TRUE(std::dynamic_pointer_cast<ProjectLibraryBrushes>(drawn->brushesManager()));
    // A new page has nothing to fetch, so the artwork is set and the status marked as loaded by
    // hand; the reopened contents go through the fetch task instead.
    drawn->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
    drawn->setStatus(PageContents::Status::Loaded);
    // As the brush tool starts a stroke: the project takes its copy of the library's archive.
    const shapes::BrushesShading shading = drawn->brushesManager()->brushWithGUID(*guid);
    ASSERT_FALSE(shading.definition().empty());
    // The cast is unchecked: it relies on the configuration's artwork having a drawing layer at
    // index 1.
    auto& layer = static_cast<artwork::Layer&>(drawn->artwork()->layers().childAt(1));
    auto graphic = graphics::FigureGraphic::create(layer.collective());
    graphic->setFigure(brushLine(shading));
    layer.addChild(*graphic);
    const std::string first = save(drawn, "reopened_brush_saved.png");
    ASSERT_FALSE(first.empty());
    // Released before the page is opened again, so the second picture cannot come from artwork
    // this test still holds in memory.
    drawn.reset();

    library->clearUserData();
    ASSERT_FALSE(library->archiveForGUID(*guid)) << "the library no longer has the brush";
    // Needed as well as clearing the library, since the stroker keeps its own record of a brush it
    // has drawn.
    dropBrushRecords();

    // Gets a new rendition manager too, so no rendition is carried over from the first drawing.
    auto reopened = PageContents::initWithPage(page, PageRenditionManager::create());
    reopened->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
    auto editState = PageEditState::createWithContents(reopened);
    // Counts the calls of the success handler, so that a fetch which reports twice or not at all
    // is caught along with one that fails.
    int results = 0;
    ns::ErrorPtr fault;
    FetchPageTask::initForPage(
        reopened, editState, nullptr,
        TWKCommandResponder::withResult([&](const std::any&) { ++results; }, [&](const ns::ErrorPtr& e) { fault = e; }))
        ->runToCompletion();
    ASSERT_FALSE(fault) << fault->description();
    ASSERT_EQ(results, 1);
    ASSERT_EQ(reopened->status(), PageContents::Status::Loaded);
    // Saved again as after an edit, so that the rendition is drawn anew from the reopened artwork.
    reopened->artwork()->setChanged(true);
    const std::string second = save(reopened, "reopened_brush_reopened.png");
    ASSERT_FALSE(second.empty());
    // The archive was gone before the page was fetched, so finding it again shows that the drawing
    // went through the resolver.
    EXPECT_TRUE(library->archiveForGUID(*guid)) << "the resolver imported the project's copy";

    const auto before = cg::testing::PngPixels::read(first);
    const auto after = cg::testing::PngPixels::read(second);
    ASSERT_EQ(before.width, 1024);
    ASSERT_EQ(before.height, 768);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    // Two blank pictures would agree perfectly, so the stroke's own pixels are counted beside the
    // worst difference of a channel.
    int inked = 0;
    int worst = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            const auto a = before.at(x, y);
            const auto b = after.at(x, y);
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(a[c] - b[c]));
            // Counts pixels more than half opaque whose blue exceeds red by over 40. The stroke's
            // colour at full strength is about 26 red and 153 blue, a gap of 127, so lighter parts
            // of the ribbon still count.
            inked += a[3] > 128 && a[2] > a[0] + 40;
        }
    EXPECT_LE(worst, 1) << "the reopened page draws the stroke as it was saved";
    EXPECT_GT(inked, 2000) << "the stroke is drawn in its blue";
    // The artwork's origin is the centre of the page and its y runs upwards, while rows count
    // down: the arc's top at (0, 60) is column 512, row 384 - 60 = 324.
    EXPECT_GT(before.at(512, 384 - 60)[3], 128) << "the top of the stroke's arc";

    // The same page in a project that never took a copy of the brush cannot be read.
    auto svg = page->getComponent("artwork.svg");
    ASSERT_TRUE(svg && svg->filePath());
    const std::string file = (dir / "bare.svg").string();
    fs::copy_file(*svg->filePath(), file);
    auto bare = newProject("Bare");
    auto barePage = bare->documentAtIndex(0);
    ASSERT_TRUE(barePage->addComponentWithFile(file, "image/svg+xml", "artwork.svg"));
    auto unread = PageContents::initWithPage(barePage, PageRenditionManager::create());
    unread->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
    // Kept to compare identity: after the refused fetch the contents must still own this very
    // artwork.
    artwork::Artwork* placeholder = unread->artwork();
    ns::ErrorPtr refused;
    FetchPageTask::initForPage(
        unread, PageEditState::createWithContents(unread), nullptr,
        TWKCommandResponder::withResult([](const std::any&) {}, [&](const ns::ErrorPtr& e) { refused = e; }))
        ->runToCompletion();
    // The factory's own words reach the caller, not a parse fault of a document that is well formed.
    ASSERT_TRUE(refused) << "read without the brush";
    // Looks for the words as part of the description, so that other text around them does not
    // matter.
    EXPECT_NE(refused->localizedDescription().find("brush path not determined"), std::string::npos)
        << refused->localizedDescription();
    EXPECT_EQ(unread->artwork(), placeholder) << "nothing half-read is installed";
}

} // namespace

} // namespace reopened_brush_page_test
