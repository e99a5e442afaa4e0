/*
 * Runs page saves against a project on disk and checks what each leaves behind: the fault or
 * result count in an Answer, the page's components and metadata, the project's version, the backup
 * and the recorded workflow events. The main fixture opens one page and registers it with the page
 * manager; tests draw into its artwork, save, then read the stored files back as pixels or text.
 * Failures are provoked by putting a file where a folder belongs, or the reverse, and are followed
 * by a repaired second save. The last test schedules the task itself, so that animation frames can
 * run between its steps.
 */
#include "app/pagecommands/tests/PageTestSupport.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/page/testing/ProjectBrushesManagerDouble.h"
#include "app/drawing/state/PageEditState.h"
#include "engine/artwork/Animation.h"
#include "engine/graphics/ImageGraphic.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/TWKModelTaskStep.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Image.h"
#include "platform/graphics/ImageIO.h"

#include <cstdlib>
#include <functional>

namespace {

using namespace page_testing;
using pagetest::ProjectBrushesManagerDouble;

shapes::Figure stroke(const shapes::Shading& shading, const shapes::BlendModeDefinition* mode, float y)
{
    shapes::Figure figure = penLine(-200, y, 200, y, 10);
    figure.mutablePaint().assign(shapes::StrokeLayer({0.5f, 0.1f, 0.1f, 1}, 10, shading, mode));
    return figure;
}

// A flow of 0 means that setFlow is not called at all. The difference is stored with the page: in
// the table below a brush without flow leaves "compatible" absent, while one with flow 0.5 raises
// it to 30.
shapes::BrushesShading brush(const std::string& guid, float flow = 0)
{
    shapes::BrushesShading shading(guid, "");
    if (flow > 0)
        shading.setFlow(flow);
    return shading;
}

// Writes the PNGs of a drawing test where the run asks for them.
void keepImage(const std::string& path, const std::string& name)
{
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        fs::copy_file(path, fs::path(out) / name, fs::copy_options::overwrite_existing);
}

// Dark and nearly opaque. Transparent background fails on alpha and light paper fails on red. The
// placed photo fails too, since its red is exactly 200 and the comparison is strict, so it can't
// pass for a stroke.
bool inked(const cg::testing::PngPixels& png, int x, int y)
{
    auto p = png.at(x, y);
    return p[3] > 200 && p[0] < 200;
}

class SavePageTaskTest : public PageTaskTest {
protected:
    void SetUp() override
    {
        PageTaskTest::SetUp();
        contents = openContents();
        // Saves are expected to end this registration, whether they succeed or fail. Tests that
        // save the page repeatedly or replace contents take it back first.
        manager->registerPage(contents);
    }
    void TearDown() override
    {
        // Released before the base class tears down, so the fixture no longer holds the page when
        // the surroundings it was opened in go away.
        contents = nullptr;
        PageTaskTest::TearDown();
    }

    // A placed photograph in the foreground layer, stored as the page's image component.
    void placeImage()
    {
        const std::string name = PageContents::imageNewName();
        const std::string file = (dir / "photo.png").string();
        auto image = cg::Image::create(40, 30, cg::PixelFormat::RGBA8Premultiplied);
        // Treats the pixels as tightly packed, 4 bytes each and 160 to a row. Only red and alpha
        // are written; with alpha at 255 the premultiplied red is the plain red.
        for (int i = 0; i < 40 * 30; ++i) {
            image.mutableData()[i * 4] = 200;
            image.mutableData()[i * 4 + 3] = 255;
        }
        cg::writeImageFile(image, file, cg::ImageType::PNG);
        auto component = page->addComponentWithFile(file, PageContents::imageMimetype(), name);
        ASSERT_TRUE(component);
        // The cast is unchecked: it relies on the artwork having a Layer as its third child.
        auto& layer = static_cast<artwork::Layer&>(contents->artwork()->layers().childAt(2));
        auto graphic = graphics::ImageGraphic::create(layer.collective());
        // The graphic refers to the component through its prefixed name, so the name here must be
        // the one the file was added under.
        graphic->setImage(
            shapes::Image::createFromFile(*component->filePath(), artwork::kZintelImageComponentPrefix + name));
        // A pure translation by (100, 50) without scaling, so the 40 by 30 photo covers x 100 to
        // 140 and y 50 to 80 on the page.
        graphic->setTransform({1, 0, 0, 1, 100, 50});
        layer.addChild(*graphic);
    }

    std::string metadataText(const std::string& key) const { return page->metadata()->objectForKey(key).description(); }

    std::shared_ptr<PageContents> contents;
};

// Follows one save from drawing to stored files. The strokes sit at y -200 and 200 with the photo
// between them but off the centre column, so that column shows ink, a gap, and ink again in both
// the SVG and the rendition.
TEST_F(SavePageTaskTest, AClosingSaveStoresTheDrawingHistoryAndRendition)
{
    draw(*contents->artwork(), penLine(-300, -200, 300, -200, 20));
    draw(*contents->artwork(), penLine(-300, 200, 300, 200, 20));
    placeImage();
    manager->monitor()->saveNow();
    // The backup is written in the group's work; without the wait the check for it could run too
    // early.
    manager->monitor()->group()->wait();
    ASSERT_TRUE(backupExists());

    Answer answer = save(contents);
    ASSERT_FALSE(answer.fault) << answer.fault->description();
    // Exactly one result: a responder called twice would count 2.
    EXPECT_EQ(answer.results, 1);
    EXPECT_EQ(contents->taskCount(), 0);
    EXPECT_FALSE(contents->artwork()->changed());
    EXPECT_FALSE(backupExists());
    EXPECT_FALSE(manager->isPageRegistered(contents));

    auto svg = componentFile("artwork.svg");
    ASSERT_TRUE(svg);
    // The error stream is merged into the output, so "0" alone means both exit status 0 and not a
    // single complaint from xmllint. For rsvg-convert below the output is discarded and only the
    // status counts.
    EXPECT_EQ(run("xmllint --noout '" + *svg + "' 2>&1; echo $?"), "0\n");
    const std::string png = (dir / "artwork.png").string();
    ASSERT_EQ(run("rsvg-convert -o '" + png + "' '" + *svg + "' >/dev/null 2>&1; echo $?"), "0\n");
    keepImage(png, "save_artwork_svg.png");
    // The file's view spans the figures' bounds, (-310, -210) to (310, 210), with y pointing up.
    auto drawn = cg::testing::PngPixels::read(png);
    // The sizes are asserted because the pixel positions below hold for this size only.
    ASSERT_EQ(drawn.width, 620);
    ASSERT_EQ(drawn.height, 420);
    // Row = 210 - y and column = 310 + x: the stroke at y -200 falls on row 410, the one at 200 on
    // row 10, and the empty middle on row 210. The photo begins at column 410, clear of this one.
    EXPECT_TRUE(inked(drawn, 310, 410)) << "the lower stroke";
    EXPECT_TRUE(inked(drawn, 310, 10)) << "the upper stroke";
    EXPECT_FALSE(inked(drawn, 310, 210)) << "nothing between them";

    auto thumbnail = componentFile("thumbnail");
    ASSERT_TRUE(thumbnail);
    keepImage(*thumbnail, "save_thumbnail.png");
    auto rendition = cg::testing::PngPixels::read(*thumbnail);
    ASSERT_EQ(rendition.width, 1024);
    ASSERT_EQ(rendition.height, 768);
    // The page centred on the image, y pointing down: the strokes at 384 -+ 200, the photo right of the centre.
    EXPECT_TRUE(inked(rendition, 512, 184));
    EXPECT_TRUE(inked(rendition, 512, 584));
    EXPECT_FALSE(inked(rendition, 512, 384));
    // Pixel (630, 320) is page point (630 - 512, 384 - 320) = (118, 64), inside the photo's 100 to
    // 140 by 50 to 80.
    EXPECT_GT(rendition.at(630, 320)[0], 150) << "the red photo";
    EXPECT_TRUE(componentFile("history.txt"));
    // Scans the whole temporary folder, so a file with either extension fails the test, whoever
    // wrote it.
    for (const std::string& temporary : {std::string("svg"), std::string("txt")})
        for (const auto& entry : fs::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
            EXPECT_NE(entry.path().extension(), "." + temporary) << "left behind: " << entry.path();
    EXPECT_TRUE(contents->everSaved());
    EXPECT_EQ(contents->revisionCount(), 1);
    EXPECT_EQ(countWorkflows("Page-Workflow/closed"), 1);
    EXPECT_EQ(countWorkflows("Page-Workflow/firstSave"), 1);
    EXPECT_EQ(model->appData()->appState()->numberOfPageSavesSinceLastAppRatingAlert(), 1u);
}

// One page saved again and again with one kind of stroke each time; the project's version follows the pages.
// Ribbon brushes draw with no parameters of their own here.
struct NoBrushParameters : renderer::BrushesStroker::BrushResolver {
    void parametersForBrush(BrushEngine::Parameters&, const shapes::BrushesShading&) override {}
};

TEST_F(SavePageTaskTest, CompatibilityAndBrushesFollowEachSave)
{
    manager->unregisterPage(contents);
    renderer::BrushesStroker::setBrushResolver(std::make_shared<NoBrushParameters>());
    struct Reset {
        // The resolver is static and would outlive this test. The destructor also clears it when a
        // failed ASSERT returns early from the loop.
        ~Reset() { renderer::BrushesStroker::setBrushResolver(nullptr); }
    } reset;
    auto brushes = std::make_shared<ProjectBrushesManagerDouble>();
    contents->setBrushesManager(brushes);
    struct Case {
        const char* what;
        std::function<void(artwork::Artwork&)> drawing;
        bool hasBrushes;
        std::int64_t recorded;   // 0: as the last save left it
        std::int64_t compatible; // 0: absent
        std::int64_t projectVersion;
        const char* used;
    };
    const shapes::BlendModeDefinition* normal = shapes::BlendModeNormal::get();
    // The rows depend on their order, since each starts from the project version the row before
    // left, unless recorded overrides it. The version runs 2, 30, 10, 20, 30, 50, 40, 40, 2: the
    // page's own need, or at least 2 without brushes and 10 with them, and never below 40 once 40
    // or more was recorded. So 50 followed by a plain pen gives 40, but 30 followed by a plain pen
    // gives 2.
    const Case cases[] = {
        {"level 0: a plain pen", [&](auto& a) { draw(a, stroke(shapes::PenShading(0), normal, 0)); }, false, 0, 0, 2,
         "()"},
        {"level 3: a brush with flow", [&](auto& a) { draw(a, stroke(brush("b1", 0.5f), normal, 0)); }, true, 0, 30, 30,
         "(b1)"},
        {"level 1: brushes, sorted; the version drops to 10",
         [&](auto& a) {
             // Drawn in the order zz, aa, while the stored list is expected as (aa, zz).
             draw(a, stroke(brush("zz"), normal, 0));
             draw(a, stroke(brush("aa"), normal, 20));
         },
         true, 0, 0, 10, "(aa, zz)"},
        {"level 2: a variable pen", [&](auto& a) { draw(a, stroke(shapes::PenShading(1), normal, 0)); }, false, 0, 20,
         20, "()"},
        {"level 4: a pen blended",
         [&](auto& a) { draw(a, stroke(shapes::PenShading(0), shapes::BlendModeMinMul::get(), 0)); }, false, 0, 30, 30,
         "()"},
        {"level 5: watercolour", [&](auto& a) { draw(a, stroke(shapes::AquarellShading(), normal, 0)); }, false, 0, 50,
         50, "()"},
        {"once 40 is reached it stays", [&](auto& a) { draw(a, stroke(shapes::PenShading(0), normal, 0)); }, false, 0,
         0, 40, "()"},
        {"a recorded 50 keeps 40", [&](auto& a) { draw(a, stroke(shapes::PenShading(1), normal, 0)); }, false, 50, 20,
         40, "()"},
        {"below 40 it may drop", [&](auto& a) { draw(a, stroke(shapes::PenShading(0), normal, 0)); }, false, 30, 0, 2,
         "()"},
    };
    int saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.recorded)
            project->metadata()->setObject(c.recorded, "projectVersion");
        // The double reports whether the project has brushes; it is set by hand and does not
        // follow from the strokes drawn.
        brushes->has = c.hasBrushes;
        // A new artwork for each row, so that strokes of earlier rows affect neither the level nor
        // the stroke counts.
        auto fresh = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        c.drawing(*fresh);
        contents->setArtwork(std::move(fresh));
        Answer answer = save(contents);
        ASSERT_FALSE(answer.fault) << answer.fault->description();
        ++saves;
        const ns::Value& compatible = page->metadata()->objectForKey("compatible");
        // An absent key is read as 0, matching the table's notation.
        EXPECT_EQ(compatible.isNull() ? 0 : compatible.integerValue(), c.compatible);
        EXPECT_EQ(project->metadata()->objectForKey("projectVersion").integerValue(), c.projectVersion);
        // From here to the end of the loop body this name means the page's metadata dictionary and
        // hides the manager double declared outside.
        auto brushes = page->metadata()->objectForKey("brushes").dictionary();
        ASSERT_TRUE(brushes);
        EXPECT_EQ(brushes->objectForKey("used").description(), c.used);
        EXPECT_EQ(contents->revisionCount(), saves);
    }
    EXPECT_EQ(countWorkflows("Page-Workflow/firstSave"), 1);
    // Asserted rather than expected, because closed[2] below is valid only if the events were
    // recorded.
    ASSERT_EQ(countWorkflows("Page-Workflow/closed"), saves);
    // The third save's counts: two ribbon-brush strokes of two.
    std::vector<ns::DictionaryPtr> closed;
    for (const auto& [event, data] : workflows())
        if (event == "Page-Workflow/closed")
            closed.push_back(data);
    auto third = closed[2];
    const std::pair<const char*, int> expected[] = {
        {"rvq.mobile.event.att.revisionCount", 3}, {"rvq.mobile.event.att.pencilStrokes", 0},
        {"rvq.mobile.event.att.penStrokes", 0},    {"rvq.mobile.event.att.markerStrokes", 0},
        {"rvq.mobile.event.att.brushStrokes", 0},  {"rvq.mobile.event.att.voruzaBrushStrokes", 2},
        {"rvq.mobile.event.att.eraserStrokes", 0}, {"rvq.mobile.event.att.totalStrokes", 2},
        {"rvq.mobile.event.att.images", 0},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(third->objectForKey(key).integerValue(), value) << key;
}

// Calls the version update directly, without saving, on a project of two pages. Every row sets or
// removes all three stored values, so unlike the table above the rows are independent of each
// other.
TEST_F(SavePageTaskTest, ProjectVersionFollowsThePagesThatNeedMost)
{
    auto second = project->addDocument();
    struct Case {
        ns::Value first, other;
        std::int64_t recorded; // 0: absent
        bool hasBrushes;
        std::int64_t expected;
    };
    // The largest need wins: 30 and 50 with brushes give 50, and 20 with brushes gives 20 because
    // it exceeds the brushes' 10. A recorded 30 falls back to 2, while a recorded 40 or 50 leaves
    // at least 40.
    const Case cases[] = {
        {{}, {}, 0, false, 2},   {{}, {}, 0, true, 10},  {30, {}, 0, false, 30},  {30, 50, 10, true, 50},
        {{}, {}, 30, false, 2},  {{}, 20, 30, true, 20}, {{}, {}, 40, false, 40}, {{}, 50, 40, false, 50},
        {{}, {}, 50, false, 40}, {{}, {}, 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first.description() << " " << c.other.description() << " recorded "
                                          << c.recorded << (c.hasBrushes ? " with brushes" : ""));
        for (auto [target, value] : {std::pair{page, c.first}, std::pair{second, c.other}}) {
            // A null value stands for a page without the key, so a value left by the previous row
            // has to be removed.
            if (value.isNull())
                target->metadata()->removeObjectForKey("compatible");
            else
                target->metadata()->setObject(value, "compatible");
        }
        if (c.recorded)
            project->metadata()->setObject(c.recorded, "projectVersion");
        else
            project->metadata()->removeObjectForKey("projectVersion");
        // Clears the flag after the preparation, so that the check below sees only what the update
        // itself sets.
        project->setNeedsSave(false);
        updateProjectVersionMetadata(project, c.hasBrushes);
        EXPECT_EQ(project->metadata()->objectForKey("projectVersion").integerValue(), c.expected);
        // The project is marked for saving only when its version changes, and an absent version
        // counts as 1. Nothing recorded and 2 expected sets the flag; 2 recorded and 2 expected
        // does not.
        EXPECT_EQ(project->needsSave(), c.expected != (c.recorded ? c.recorded : 1));
    }
}

// What a save finds decides whether it draws a rendition and saves the project.
TEST_F(SavePageTaskTest, SavesOfAnUnchangedPage)
{
    // contents is replaced in each round below, so the registration of the first object is dropped
    // before that.
    manager->unregisterPage(contents);
    // Stores a blank picture in 4:3, for example 1024 by 768 or 64 by 48, and saves the project.
    // Both calls return a fault, which is null on success.
    auto thumbnailOfWidth = [&](int width) {
        auto image = cg::Image::create(width, width * 3 / 4, cg::PixelFormat::RGBA8Premultiplied);
        ASSERT_FALSE(page->setThumbnail(&image));
        ASSERT_FALSE(project->save());
    };
    struct Case {
        const char* what;
        bool everSaved;
        int thumbnailWidth; // 0: none
        bool drawn;
    };
    // A rendition is drawn only for a page saved before whose thumbnail is missing or too small. A
    // page never saved and not drawn on gets none, even though it has no thumbnail.
    const Case cases[] = {
        {"saved, with a real rendition", true, 1024, false},
        {"saved, without rendition", true, 0, true},
        {"saved, with a 64-point rendition", true, 64, true},
        {"never saved", false, 0, false},
    };
    // 2 is the version an update gives a project without brushes or demanding pages. Were it
    // absent, the first save would change it and mark the project, and the upload counts below
    // would no longer depend on the rendition alone.
    project->metadata()->setObject(2, "projectVersion");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager, so that no rendition kept from the previous round answers for the
        // thumbnail prepared now.
        model->setPageRenditions(PageRenditionManager::create());
        if (c.thumbnailWidth)
            thumbnailOfWidth(c.thumbnailWidth);
        else if (page->getComponent("thumbnail"))
            page->removeComponentWithName("thumbnail");
        // Writes out the preparation, including a removed thumbnail, so the measured save starts
        // from a project with nothing pending.
        ASSERT_FALSE(project->save());
        contents = openContents(); // a fresh rendition reads the thumbnail anew
        contents->setEverSaved(c.everSaved);
        // Taken after the preparation, whose own project saves must not count.
        const auto uploads = context->scheduleUploadsCount();
        const auto components = page->allComponentNames();
        Answer answer = save(contents);
        ASSERT_FALSE(answer.fault) << answer.fault->description();
        EXPECT_EQ(answer.results, 1);
        auto thumbnail = componentFile("thumbnail");
        if (c.drawn) {
            ASSERT_TRUE(thumbnail);
            EXPECT_EQ(cg::testing::PngPixels::read(*thumbnail).width, 1024);
            EXPECT_EQ(context->scheduleUploadsCount(), uploads + 1) << "saved with upload";
        } else {
            EXPECT_EQ(context->scheduleUploadsCount(), uploads) << "the project is not saved";
            EXPECT_EQ(page->allComponentNames(), components);
        }
        EXPECT_FALSE(componentFile("artwork.svg")) << "an unchanged artwork is not written";
    }
}

TEST_F(SavePageTaskTest, ASaveWithoutViewRemovesEveryLayerState)
{
    // "statement" begins with "state" but lacks the underscore; it shows that the removal goes by
    // the full prefix "state_".
    for (const char* name : {"state_1_drawing", "state_2_drawing", "statement"}) {
        const std::string file = (dir / name).string();
        // The unnamed stream closes at the end of this statement, so the file is complete when it
        // is added below.
        std::ofstream(file) << name;
        ASSERT_TRUE(page->addComponentWithFile(file, "image/tiff", name));
    }
    draw(*contents->artwork(), penLine(0, 0, 10, 10));
    Answer answer = save(contents);
    ASSERT_FALSE(answer.fault) << answer.fault->description();
    EXPECT_EQ(page->allComponentNamesWithPrefix("state_"), std::vector<std::string>{});
    EXPECT_TRUE(page->getComponent("statement"));
}

// Recovering suppresses the events but not the save: the SVG must still be stored.
TEST_F(SavePageTaskTest, ARecoverySaveSendsNoAnalytics)
{
    draw(*contents->artwork(), penLine(0, 0, 10, 10));
    Answer answer = save(contents, true, /*recovering=*/true);
    ASSERT_FALSE(answer.fault) << answer.fault->description();
    EXPECT_TRUE(workflows().empty());
    EXPECT_TRUE(componentFile("artwork.svg"));
}

// A project save made to fail: a folder where the manifest file goes.
TEST_F(SavePageTaskTest, AFailedProjectSaveKeepsTheBackupAndTheChangedFlag)
{
    draw(*contents->artwork(), penLine(-100, 0, 100, 0));
    manager->monitor()->saveNow();
    manager->monitor()->group()->wait();
    ASSERT_TRUE(backupExists());
    const fs::path manifest = fs::path(context->rootPath()) / "projects" / project->guid() / "manifest";
    // Read before the manifest is removed; the second half of the test puts these bytes back.
    const std::string saved = readFile(manifest.string());
    fs::remove(manifest);
    // The inner folder keeps "manifest" from being empty, so a plain remove can't clear the way
    // for the new file either.
    fs::create_directories(manifest / "blocked");

    Answer answer = save(contents);
    ASSERT_TRUE(answer.fault);
    EXPECT_EQ(answer.fault->domain(), twk::kCommandErrorDomain);
    EXPECT_NE(answer.fault->localizedDescription().find("Could not save the page."), std::string::npos)
        << answer.fault->localizedDescription();
    // A failed save answers with the fault alone, not with a fault and a result.
    EXPECT_EQ(answer.results, 0);
    EXPECT_TRUE(backupExists()) << "the backup is the only copy of the drawing";
    // Closing ends the registration even on failure; what survives is the backup and the changed
    // flag, which makes the next save write the SVG again.
    EXPECT_FALSE(manager->isPageRegistered(contents));
    EXPECT_TRUE(contents->artwork()->changed());
    EXPECT_EQ(contents->taskCount(), 0);
    EXPECT_EQ(countWorkflows("Page-Workflow/closed"), 0);

    // Once the folder is out of the way the next save writes the drawing again.
    fs::remove_all(manifest);
    // The old manifest has to be back before the retry.
    std::ofstream(manifest, std::ios::binary) << saved;
    Answer again = save(contents);
    ASSERT_FALSE(again.fault) << again.fault->description();
    EXPECT_TRUE(componentFile("artwork.svg"));
    EXPECT_FALSE(contents->artwork()->changed());
}

// A component copy made to fail: a file where the composite's components folder goes.
TEST_F(SavePageTaskTest, AFailedComponentCopyIsReportedAndWrittenAgainNextTime)
{
    draw(*contents->artwork(), penLine(-100, 0, 100, 0));
    const fs::path components = fs::path(context->rootPath()) / "projects" / project->guid() / "components";
    const fs::path aside = dir / "components-aside";
    // The components folder may not exist yet. Remembering that lets the end of the test restore
    // exactly what was there.
    const bool existed = fs::exists(components);
    if (existed)
        fs::rename(components, aside);
    std::ofstream(components) << "not a folder";

    Answer answer = save(contents, false);
    ASSERT_TRUE(answer.fault);
    EXPECT_NE(answer.fault->localizedDescription().find("Could not save the page."), std::string::npos);
    EXPECT_FALSE(page->getComponent("artwork.svg"));
    EXPECT_TRUE(contents->artwork()->changed()) << "the next save must write the SVG again";
    // The temporary files have to go on the failing path too, not just after a successful copy.
    for (const auto& entry : fs::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
        EXPECT_TRUE(entry.path().extension() != ".svg" && entry.path().extension() != ".txt")
            << "left behind: " << entry.path();
    EXPECT_FALSE(contents->everSaved());

    // The blocking file goes first, since a folder can't be renamed onto a regular file.
    fs::remove(components);
    if (existed)
        fs::rename(aside, components);
    Answer again = save(contents);
    ASSERT_FALSE(again.fault) << again.fault->description();
    EXPECT_TRUE(componentFile("artwork.svg"));
}

} // namespace

namespace {

using namespace page_testing;

// The frame loop keeps drying the newest watercolour stroke while the page is closed; the writer on the
// operation queue must never read the stroke while the drying changes it.
TEST_F(PageTaskTest, ClosingAPageWhileAWatercolourStrokeDries)
{
    auto contents = openContents();
    auto editState = PageEditState::createWithContents(contents);
    // Fifty strokes, from y -300 up to 288, give the writer enough work for frames to fall within
    // its step.
    for (int i = 0; i < 50; ++i)
        draw(*contents->artwork(), penLine(-400, -300 + 12 * i, 400, -300 + 12 * i, 6));
    shapes::Figure wet = penLine(-300, 0, 300, 0, 40);
    wet.mutablePaint().assign(
        shapes::StrokeLayer({0.2f, 0.4f, 0.8f, 1}, 40, shapes::AquarellShading(), shapes::BlendModeNormal::get()));
    // Drawn last, which makes the wet stroke the newest and so the one that dries.
    draw(*contents->artwork(), wet);
    editState->beginAnimating(30);
    auto& coordinator = artwork::AnimationCoordinator::instance();
    ASSERT_TRUE(coordinator.enabled());

    Answer answer;
    auto task = SavePageTask::initForPage(contents, nullptr, answer.responder());
    task->setClosing(true);
    // The frame loop: a drying step on every turn of the main loop while the save runs.
    int frames = 0, framesDuringWrite = 0, updatesDuringWrite = 0;
    // One frame. It counts itself, notes whether the task is in its threaded step and whether the
    // coordinator is enabled at that moment, and then asks for a drying step at 60 frames a
    // second: frame 30 passes 0.5. The update is requested in every frame, so during the write it
    // is the disabled coordinator that has to hold the drying back.
    std::function<void()> frame = [&] {
        ++frames;
        if (std::dynamic_pointer_cast<TWKThreadModelTaskStep>(task->currentStep())) {
            ++framesDuringWrite;
            updatesDuringWrite += coordinator.enabled();
        }
        coordinator.updateAnimations(frames / 60.0);
        // Queues the next frame until an answer of either kind has arrived.
        if (!answer.results && !answer.fault)
            ns::RunLoop::main().performBlock(frame);
    };
    // Queued before the task is scheduled, so the frames are already turning when its first step
    // begins.
    ns::RunLoop::main().performBlock(frame);
    TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    ns::RunLoop::main().runUntil([&] { return answer.results || answer.fault; });

    ASSERT_FALSE(answer.fault) << answer.fault->description();
    // Without a frame during the write, the zero expected next would prove nothing.
    EXPECT_GT(framesDuringWrite, 0) << "the frame loop turned while the writer ran";
    EXPECT_EQ(updatesDuringWrite, 0) << "the drying waits while the writer reads the page";
    EXPECT_TRUE(coordinator.enabled()) << "and goes on afterwards";
    editState->endAnimating(true);
}

} // namespace
