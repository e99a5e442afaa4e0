#include "app/pagecommands/FetchPageTask.h"

#include "analytics/testing/RVQMobileRecorder.h"
#include "app/autosave/testing/RecordingAutoSaveManager.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectBrushesManager.h"
#include "app/page/testing/PageStoreTest.h"
#include "app/page/testing/ProjectBrushesManagerDouble.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/operators/SVGSchemaInitializers.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"
#include "engine/shapes/PenShading.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetComponent.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using pagetest::PageStoreTest;
using pagetest::ProjectBrushesManagerDouble;

artwork::Layer& layerOf(artwork::Artwork& artwork, int index)
{
    return static_cast<artwork::Layer&>(artwork.layers().childAt(index));
}

artwork::Journal& drawingJournal(artwork::Artwork& artwork)
{
    return dynamic_cast<artwork::Partition*>(layerOf(artwork, 1).collective())->journal();
}

std::vector<std::uint64_t> childIds(const graphics::Group& group)
{
    std::vector<std::uint64_t> ids;
    for (const auto& child : group.children())
        ids.push_back(child->graphicId());
    return ids;
}

// Records what the task tells its responder.
struct Answers : TWKCommandResponder {
    void result(const std::any&) override { ++results; }
    void fault(const ns::ErrorPtr& error) override { faults.push_back(error); }
    int results = 0;
    std::vector<ns::ErrorPtr> faults;
};

const char kFXG[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Graphic xmlns="http://ns.adobe.com/fxg/2008" xmlns:plumo="urn:plumo" version="2.0" plumo:viewSource="0 0 100 50" plumo:idSeed="300">
  <Group plumo:id="10"/>
  <Group plumo:id="12"/>
  <Group plumo:id="13">
    <Path plumo:id="21" data="M5 5L6 6">
      <stroke><SolidColorStroke weight="2" color="#0000FF" plumo:shadingStyle="pen"/></stroke>
    </Path>
  </Group>
</Graphic>
)";

class FetchPageTaskTest : public PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        static const bool media = [] {
            voruzapelloc::PellocSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance(""));
            return true;
        }();
        (void)media;
        RVQMobile::setClient(analytics);
        AutoSaveManager::setInstance(autosave);
        ProjectBrushesManager::setMaker([this](const std::shared_ptr<TWKProjectAsset>&) { return brushes; });
        project = newProject();
        page = project->documentAtIndex(0);
        open();
    }
    void TearDown() override
    {
        contents.reset();
        editState.reset();
        ProjectBrushesManager::setMaker(nullptr);
        AutoSaveManager::setInstance(nullptr);
        RVQMobile::setClient(nullptr);
        PageStoreTest::TearDown();
    }

    // A fresh open of the page, as the open command installs it: a placeholder artwork, status 0.
    void open()
    {
        contents = PageContents::initWithPage(page, nullptr);
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        placeholder = contents->artwork();
        editState = PageEditState::createWithContents(contents);
    }

    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void addComponent(const std::string& name, const std::string& type, const std::string& file)
    {
        ASSERT_TRUE(page->addComponentWithFile(file, type, name)) << name;
    }

    // Draws pen strokes on the drawing layer, one undo step for each entry of `steps` with that many strokes;
    // places an image on the background layer; writes "artwork.svg", the image component and, when asked,
    // "history.txt" into the page.
    void writePage(const std::vector<int>& steps, bool withHistory)
    {
        artwork::Artwork original{artwork::ZintelConfiguration()};
        artwork::Journal& journal = drawingJournal(original);
        int i = 0;
        for (int strokes : steps) {
            journal.beginGroup();
            journal.mark();
            for (int n = 0; n < strokes; ++n, ++i) {
                auto pen = graphics::FigureGraphic::create(layerOf(original, 1).collective());
                shapes::Figure figure;
                figure.mutablePaint().setStroke(shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, 6, shapes::PenShading(0),
                                                                    shapes::BlendModeNormal::get()));
                const float y = 10.f + 20.f * float(i);
                figure.mutablePath().push_back(shapes::Curve{3, {{10, y}, {40, y + 5}, {70, y + 5}, {100, y}}});
                pen->setFigure(figure);
                layerOf(original, 1).addChild(*pen);
            }
            journal.endGroup();
        }
        undoCount = journal.numBack(true);

        imageName = PageContents::imageNewName();
        auto pixels = cg::Image::create(4, 2, cg::PixelFormat::RGBA8Premultiplied);
        std::fill(pixels.mutableData(), pixels.mutableData() + 4 * 2 * 4, std::uint8_t(255));
        const std::string png = (dir / "placed.png").string();
        cg::writeImageFile(pixels, png, cg::ImageType::PNG);
        auto picture = graphics::ImageGraphic::create(layerOf(original, 0).collective());
        picture->setImage(shapes::Image::createFromFile(png, "/component/" + imageName));
        picture->setTransform({1, 0, 0, 1, 5, 5});
        layerOf(original, 0).addChild(*picture);

        const std::string svg = (dir / "written.svg").string();
        artwork::SVGSerialization(original).save(svg, nullptr);
        addComponent(imageName, "image/png", png);
        addComponent("artwork.svg", "image/svg+xml", svg);
        if (withHistory) {
            const std::string history = (dir / "written.txt").string();
            dynamic_cast<artwork::Partition*>(layerOf(original, 1).collective())->saveHistoryToFile(history);
            addComponent("history.txt", "application/vnd.voruza.pelloc.history", history);
        }
        for (int i = 0; i < 3; ++i)
            written.push_back(childIds(layerOf(original, i)));
    }

    std::shared_ptr<FetchPageTask> makeTask(std::shared_ptr<PageArtworkView> view = nullptr)
    {
        return FetchPageTask::initForPage(contents, editState, std::move(view), answers);
    }
    std::shared_ptr<FetchPageTask> fetch(std::shared_ptr<PageArtworkView> view = nullptr)
    {
        auto task = makeTask(std::move(view));
        task->runToCompletion();
        return task;
    }
    int firstPageOpenedEvents() const
    {
        int count = 0;
        for (const auto& call : analytics->calls())
            count += call.data && call.data->objectForKey("rvq.mobile.event.action").stringOr() == "firstPageOpened";
        return count;
    }

    std::shared_ptr<RVQMobileRecorder> analytics = std::make_shared<RVQMobileRecorder>();
    std::shared_ptr<RecordingAutoSaveManager> autosave = std::make_shared<RecordingAutoSaveManager>();
    std::shared_ptr<ProjectBrushesManagerDouble> brushes = std::make_shared<ProjectBrushesManagerDouble>();
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
    artwork::Artwork* placeholder = nullptr;
    std::string imageName;
    std::vector<std::vector<std::uint64_t>> written;
    int undoCount = 0;
};

TEST_F(FetchPageTaskTest, APageComesBackWithItsFiguresImageAndHistory)
{
    writePage({2, 1}, true);
    ASSERT_EQ(undoCount, 2);
    auto view = PageArtworkView::create();
    auto task = fetch(view);

    EXPECT_EQ(answers->results, 1);
    EXPECT_TRUE(answers->faults.empty());
    EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
    EXPECT_EQ(contents->taskCount(), 0);
    ASSERT_TRUE(contents->artwork());
    EXPECT_NE(contents->artwork(), placeholder);
    artwork::Artwork& loaded = *contents->artwork();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(childIds(layerOf(loaded, i)), written[i]) << "layer " << i;
    auto& image = static_cast<const graphics::ImageGraphic&>(layerOf(loaded, 0).getFirstChild());
    EXPECT_EQ(image.image().provider()->url(), "/component/" + imageName);
    EXPECT_EQ(image.image().provider()->localPath(), *page->getComponent(imageName)->filePath());
    EXPECT_EQ(editState->undoCountDrawingLayers(), 2);
    EXPECT_EQ(editState->redoCountDrawingLayers(), 0);
    EXPECT_EQ(autosave->log(), std::vector<std::string>{"AutoSaveManager.registerPage"});
    EXPECT_EQ(autosave->registeredPages(), std::vector<std::shared_ptr<PageContents>>{contents});
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(view->contents(), contents);
    EXPECT_EQ(view->editState(), editState);
    view->detachPage();
}

TEST_F(FetchPageTaskTest, SlotsTheLaunchLeftUnfilledAreFilledBeforeThePageIsRead)
{
    writePage({2, 1}, true);
    std::vector<bool> readWhenFilled;
    artwork::ZintelPellocLibraryInitializer::deferConfiguration(
        [&] { readWhenFilled.push_back(contents->artwork() != placeholder); });
    fetch();
    EXPECT_EQ(readWhenFilled, std::vector<bool>{false});
    EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
}

TEST_F(FetchPageTaskTest, WithoutAHistoryEveryFigureIsOneStep)
{
    writePage({2, 1}, false);
    fetch();
    EXPECT_EQ(answers->results, 1);
    EXPECT_EQ(childIds(layerOf(*contents->artwork(), 1)), written[1]);
    EXPECT_EQ(editState->undoCountDrawingLayers(), 3);
    EXPECT_EQ(editState->redoCountDrawingLayers(), 0);
}

TEST_F(FetchPageTaskTest, AMalformedHistoryIsNoFailure)
{
    writePage({2}, false);
    addComponent("history.txt", "application/vnd.voruza.pelloc.history", writeFile("bad.txt", "not a history\n\x01"));
    fetch();
    EXPECT_EQ(answers->results, 1);
    EXPECT_TRUE(answers->faults.empty());
    EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
    EXPECT_EQ(childIds(layerOf(*contents->artwork(), 1)), written[1]);
}

TEST_F(FetchPageTaskTest, TheFirstOpenOfAnyPageIsReportedOnceAndNeverByARecovery)
{
    writePage({1}, true);
    project->setNeedsSave(false);
    fetch();
    EXPECT_EQ(firstPageOpenedEvents(), 1);
    EXPECT_TRUE(project->metadata()->objectForKey("anyPageEverOpened").boolValue());
    EXPECT_TRUE(project->needsSave());
    open();
    fetch();
    EXPECT_EQ(firstPageOpenedEvents(), 1);

    project->metadata()->removeObjectForKey("anyPageEverOpened");
    open();
    auto recovery = makeTask();
    recovery->setRecoveryComponents(nullptr, *page->getComponent("artwork.svg")->filePath(), std::nullopt);
    recovery->runToCompletion();
    EXPECT_EQ(answers->results, 3);
    EXPECT_EQ(firstPageOpenedEvents(), 1);
    EXPECT_FALSE(project->metadata()->containsKey("anyPageEverOpened"));
}

TEST_F(FetchPageTaskTest, TheArtworkComponentChoosesTheReader)
{
    const std::string svgText = [&] {
        writePage({1}, false);
        std::ifstream in(*page->getComponent("artwork.svg")->filePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const std::vector<std::uint64_t> svgDrawing = written[1];
    const std::vector<std::uint64_t> fxgDrawing{};
    struct Case {
        const char* label;
        std::vector<std::array<std::string, 3>> components; // name, type, content ("svg" or "fxg")
        std::string type;                                   // the type the task settles on; empty: no read
        std::vector<std::uint64_t> foreground;              // ids of layer 2 after the open
    };
    const std::vector<Case> cases = {
        {"svg and fxg",
         {{"artwork.fxg", "image/fxg", "fxg"}, {"artwork.svg", "image/svg+xml", "svg"}},
         "image/svg+xml",
         {}},
        {"fxg only", {{"artwork.fxg", "image/fxg", "fxg"}}, "image/fxg", {21}},
        {"fxg named, svg typed", {{"artwork.fxg", "image/svg+xml", "svg"}}, "image/svg+xml", {}},
        {"other type", {{"artwork.svg", "application/octet-stream", "svg"}}, "application/octet-stream", {}},
        {"none", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"artwork.svg", "artwork.fxg"})
            page->removeComponentWithName(name);
        for (const auto& [name, type, content] : c.components)
            addComponent(name, type, writeFile("in-" + name, content == "svg" ? svgText : kFXG));
        open();
        const int before = answers->results;
        auto task = fetch();
        EXPECT_EQ(answers->results, before + 1);
        EXPECT_TRUE(answers->faults.empty());
        EXPECT_EQ(task->artworkType(), c.type);
        EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
        if (c.type.empty()) {
            // No worker step: the placeholder stays.
            EXPECT_EQ(contents->artwork(), placeholder);
            continue;
        }
        ASSERT_NE(contents->artwork(), placeholder);
        EXPECT_EQ(childIds(layerOf(*contents->artwork(), 2)), c.foreground);
        if (c.type != "image/fxg") {
            EXPECT_EQ(childIds(layerOf(*contents->artwork(), 1)), svgDrawing);
        }
    }
}

TEST_F(FetchPageTaskTest, AnUnreadableArtworkFailsTheOpenAndLeavesThePagePlaceholder)
{
    writePage({1, 1, 1}, true);
    const std::string full = [&] {
        std::ifstream in(*page->getComponent("artwork.svg")->filePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const std::string truncated = writeFile("truncated.svg", full.substr(0, full.size() / 2));
    // The independent reader rejects it too.
    EXPECT_NE(pagetest::run("xmllint --noout '" + truncated + "' >/dev/null 2>&1; echo $?"), "0\n");
    addComponent("artwork.svg", "image/svg+xml", truncated);
    open();
    contents->setTaskCount(2);
    auto view = PageArtworkView::create();
    fetch(view);
    EXPECT_FALSE(view->contents());

    ASSERT_EQ(answers->faults.size(), 1u);
    EXPECT_EQ(answers->results, 0);
    const ns::ErrorPtr& error = answers->faults[0];
    EXPECT_EQ(error->domain(), twk::kCommandErrorDomain);
    EXPECT_TRUE(error->localizedDescription().starts_with("Could not open the page.\n")) << error->description();
    ASSERT_TRUE(error->underlyingError());
    EXPECT_NE(error->underlyingError()->domain(), twk::kCommandErrorDomain);
    EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
    EXPECT_EQ(contents->taskCount(), 2);
    EXPECT_EQ(contents->artwork(), placeholder);
    EXPECT_TRUE(autosave->log().empty());
    EXPECT_EQ(firstPageOpenedEvents(), 0);
}

TEST_F(FetchPageTaskTest, AnUnloadedPageIsNotRead)
{
    writePage({2}, true);
    contents->setStatus(PageContents::Status::Closed);
    auto task = fetch();
    EXPECT_EQ(answers->results, 1);
    EXPECT_TRUE(answers->faults.empty());
    EXPECT_TRUE(task->isCancelled());
    EXPECT_TRUE(task->artworkType().empty()); // nothing was looked up
    EXPECT_EQ(contents->status(), PageContents::Status::Closed);
    EXPECT_EQ(contents->taskCount(), 0);
    EXPECT_EQ(contents->artwork(), placeholder);
    EXPECT_TRUE(autosave->log().empty());
}

TEST_F(FetchPageTaskTest, AnUnloadDuringTheReadStopsTheReader)
{
    writePage({1, 1}, true);
    brushes->holdBrushMap();
    auto task = makeTask();
    TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    // The main-thread steps run; the worker then waits inside the brush map, just before the reader starts.
    ns::RunLoop::main().runUntilIdle();
    brushes->waitUntilBrushMapEntered();
    contents->setStatus(PageContents::Status::Closed);
    EXPECT_TRUE(task->isCancelled());
    brushes->releaseBrushMap();
    ns::RunLoop::main().runUntil([&] { return task->isFinished(); });

    EXPECT_EQ(answers->results, 1);
    EXPECT_TRUE(answers->faults.empty());
    EXPECT_EQ(contents->status(), PageContents::Status::Closed);
    EXPECT_EQ(contents->taskCount(), 0);
    EXPECT_EQ(contents->artwork(), placeholder);
    EXPECT_TRUE(autosave->log().empty());
}

TEST_F(FetchPageTaskTest, RecoveryPutsTheRecordedComponentListsBack)
{
    writePage({1}, false);
    // What the page has now: a component the backup did not know, and one it knew is gone.
    addComponent("state_0_new", "image/tiff", writeFile("new.tiff", "new state"));
    addComponent("kept", "text/plain", writeFile("kept.txt", "kept"));
    project->addComponentWithFile(writeFile("brush.json", "{}"), "application/json", "brush_later");
    const std::string directory = page->componentDirectory();
    fs::create_directories(directory);
    std::ofstream(fs::path(directory) / "old-state.tiff") << "old state";
    std::ofstream(fs::path(directory) / "brush-file.json") << "{\"brush\":1}";
    const std::string outside = (dir / "secret.txt").string();
    std::ofstream(outside) << "outside";
    const std::string escape = fs::relative(outside, directory).string();
    ASSERT_TRUE(escape.starts_with("../"));
    const std::string keptFile = fs::path(*page->getComponent("kept")->filePath()).filename().string();

    auto pageList = ns::Dictionary::create({
        {"artwork.svg",
         ns::Array::create(
             {"image/svg+xml", fs::path(*page->getComponent("artwork.svg")->filePath()).filename().string()})},
        {imageName,
         ns::Array::create({"image/png", fs::path(*page->getComponent(imageName)->filePath()).filename().string()})},
        {"kept", ns::Array::create({"text/plain", keptFile})},
        {"state_0_old", ns::Array::create({"image/tiff", "old-state.tiff"})},
        {"escape", ns::Array::create({"text/plain", escape})},
        {"nested", ns::Array::create({"text/plain", "a/b"})},
        {"dot", ns::Array::create({"text/plain", ".."})},
        {"short", ns::Array::create({"text/plain"})},
        {"numbers", ns::Array::create({1, 2})},
    });
    auto projectList =
        ns::Dictionary::create({{"brush_old", ns::Array::create({"application/json", "brush-file.json"})}});
    auto lists = ns::Dictionary::create({{"project", projectList}, {"page", pageList}});

    std::vector<std::string> warnings;
    {
        ns::LogCapture capture([&](ns::LogLevel level, std::string_view text) {
            if (level == ns::LogLevel::Warning)
                warnings.emplace_back(text);
        });
        auto task = makeTask();
        task->setRecoveryComponents(lists, *page->getComponent("artwork.svg")->filePath(), std::nullopt);
        task->runToCompletion();
    }

    EXPECT_EQ(answers->results, 1);
    auto names = page->allComponentNames();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"artwork.svg", "kept", "state_0_old", imageName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    std::ifstream restored(*page->getComponent("state_0_old")->filePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(restored), {}), "old state");
    EXPECT_EQ(project->allComponentNames(), std::vector<std::string>{"brush_old"});
    EXPECT_EQ(brushes->refreshes, 1);
    // Nothing from outside came in, and every skipped entry was logged.
    for (const std::string& name : page->allComponentNames()) {
        std::ifstream in(*page->getComponent(name)->filePath());
        EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}), "outside") << name;
    }
    for (const char* skipped : {"\"escape\"", "\"nested\"", "\"dot\"", "\"short\"", "\"numbers\""})
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&](const std::string& w) { return w.find(skipped) != std::string::npos; }),
                  1)
            << skipped;
    EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
    EXPECT_TRUE(autosave->log().size() == 1);
}

} // namespace
