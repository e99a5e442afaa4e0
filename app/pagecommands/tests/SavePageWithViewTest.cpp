#include "app/pagecommands/tests/OpenPageWithView.h"

#include "app/drawing/views/PageRenditionDataProvider.h"
#include "engine/artwork/Renditions.h"
#include "engine/graphics/visits/Traversal.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/graphics/ImageIO.h"

namespace {

using namespace page_testing;

class SavePageWithViewTest : public OpenPageWithViewTest {
protected:
    void drawStrokes(float y)
    {
        for (float dy : {0.0f, 120.0f})
            draw(*contents->artwork(), penLine(-300, y + dy, 300, y + dy, 20));
        render();
    }
    // The rendition as the close used to draw it, on the main thread from the view's layers, as the rows libpng
    // reads back from its stored encoding.
    std::vector<std::uint8_t> renditionDrawnHere()
    {
        auto provider = artworkView->createRenditionDataProvider();
        auto image = artwork::Renditions(*contents->artwork(), provider->getViewData())
                         .getImage(geom::Affinity<float>::identity(), 1024, 768, 1.0f, "", graphics::AllGraphics());
        provider->invalidate();
        const std::string file = (dir / "drawn-here.png").string();
        const std::vector<std::uint8_t> png = PageRendition::encodeImage(*image);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return cg::testing::PngPixels::read(file).rgba;
    }
    Answer close()
    {
        Answer answer;
        auto task = SavePageTask::initForPage(contents, artworkView, answer.responder());
        task->setClosing(true);
        task->runToCompletion();
        return answer;
    }
    std::vector<std::string> temporaryPNGs() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
            if (entry.path().extension() == ".png")
                found.push_back(entry.path().string());
        return found;
    }
};

// The rendition of a closed page is drawn and stored after the close; what follows the close at once still finds
// it stored, whole, with the pixels the view showed.
TEST_F(SavePageWithViewTest, AClosedPagesRenditionIsStoredWholeWhenTheQuitOrTheStoresTeardownFollowsAtOnce)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void()> before;
        std::function<void()> follow;
        std::function<void()> after;
    };
    auto& renderQueue = renderer::RenderGroup::Coordinator::instance();
    const auto drain = [] { TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished(); };
    const Case cases[] = {
        {"the quit", "quit", [] {},
         [&] {
             // As the application's suspension does: the task queue drained, then the render queue held.
             TWKModelTaskQueue::mainQueue()->prepareAllTasksForSuspend();
             renderQueue.suspend(true);
         },
         [&] { renderQueue.resume(); }},
        {"the store's teardown", "teardown", [] {},
         [&] {
             // Nothing but the close's own work holds the page, its project and the store any more.
             Model::setInstance(nullptr);
             model->setPageContents(nullptr);
             model->setPageEditState(nullptr);
             drain();
         },
         [&] { Model::setInstance(model); }},
        // The render queue held through the close (the application in the background) draws nothing.
        {"a held render queue", "held", [&] { renderQueue.suspend(true); }, drain, [&] { renderQueue.resume(); }},
    };
    float y = -330;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!artworkView->contents())
            artworkView->attachPage(contents, editState, nullptr);
        drawStrokes(y);
        y += 230;
        const std::vector<std::uint8_t> expected = renditionDrawnHere();
        c.before();
        Answer answer = close();
        ASSERT_FALSE(answer.fault) << answer.fault->description();
        ASSERT_FALSE(TWKModelTaskQueue::mainQueue()->tasks().empty()) << "the rendition is stored after the close";
        c.follow();
        ASSERT_TRUE(TWKModelTaskQueue::mainQueue()->tasks().empty());
        auto thumbnail = componentFile("thumbnail");
        ASSERT_TRUE(thumbnail);
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            fs::copy_file(*thumbnail, fs::path(out) / (std::string("closed_page_rendition_") + c.file + ".png"),
                          fs::copy_options::overwrite_existing);
        const auto stored = cg::testing::PngPixels::read(*thumbnail);
        EXPECT_EQ(stored.width, 1024);
        EXPECT_EQ(stored.height, 768);
        EXPECT_TRUE(stored.rgba == expected) << "the stored rendition is not the view's picture";
        EXPECT_FALSE(answer.fault);
        EXPECT_EQ(answer.results, 1);
        EXPECT_TRUE(contents->rendition()->matchesContents());
        EXPECT_FALSE(contents->rendition()->needsSaving());
        // The project on disk names the stored rendition, not the blank page the close stored before it.
        const auto component = page->getComponent("thumbnail");
        ASSERT_TRUE(component && component->path());
        const std::string saved = python("import json\n"
                                         "def walk(node):\n"
                                         "  yield from node.get('components', [])\n"
                                         "  for child in node.get('children', []):\n"
                                         "    yield from walk(child)\n"
                                         "print(' '.join(c.get('path', '') for c in walk(json.load(open('" +
                                         manifestPath(project) + "')))))\n");
        EXPECT_NE(saved.find(*component->path()), std::string::npos) << saved;
        c.after();
    }
}

// The rendition is stored after the close; when it cannot be stored, its failure reaches the close's responder, and
// the page keeps the whole blank thumbnail the close stored, with nothing left beside it.
TEST_F(SavePageWithViewTest, AFailedRenditionIsReportedAndLeavesTheStoredThumbnailWhole)
{
    drawStrokes(-200);
    const std::vector<std::string> before = temporaryPNGs();
    Answer answer = close();
    ASSERT_FALSE(answer.fault) << answer.fault->description();

    const fs::path components = fs::path(context->rootPath()) / "projects" / project->guid() / "components";
    const fs::path aside = dir / "components-aside";
    fs::rename(components, aside);
    std::ofstream(components) << "not a folder";
    TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
    fs::remove(components);
    fs::rename(aside, components);

    ASSERT_TRUE(answer.fault);
    EXPECT_EQ(answer.results, 0);
    EXPECT_NE(answer.fault->localizedDescription().find("Could not save the page."), std::string::npos);
    EXPECT_FALSE(contents->rendition()->matchesContents()) << "the page is drawn again at its next save";
    EXPECT_FALSE(contents->rendition()->needsSaving());
    EXPECT_EQ(temporaryPNGs(), before);
    auto thumbnail = componentFile("thumbnail");
    ASSERT_TRUE(thumbnail);
    const auto stored = cg::testing::PngPixels::read(*thumbnail);
    ASSERT_FALSE(stored.rgba.empty()) << "the stored thumbnail is whole";
    const auto blank = cg::testing::PngPixels::read(PELLOC_SOURCE_DIR "/resources/blank_rendition.png");
    EXPECT_TRUE(stored.rgba == blank.rgba) << "the thumbnail is still the blank page";
}

TEST_F(SavePageWithViewTest, AStateThatCannotBeWrittenFailsTheSaveAndKeepsTheStoredStates)
{
    const std::string old = (dir / "old").string();
    std::ofstream(old) << "an earlier state";
    ASSERT_TRUE(page->addComponentWithFile(old, "image/tiff", "state_9_color.tiff.zimg"));
    drawWatercolour(0);
    render();

    // The next state folders' names are taken by regular files. A frame the loop draws while the save waits
    // may mark a state of its own first, so more than the very next number is blocked.
    auto& journals = artworkView->view()->strategy().journalManager();
    const std::string taken = journals.nextStatePath();
    std::vector<std::string> blocked;
    for (unsigned long n = 1; n <= 16; ++n) {
        blocked.push_back(journals.rootPath() + "/" +
                          std::to_string(std::stoul(fs::path(taken).filename().string()) + n));
        std::ofstream(blocked.back()) << "not a folder";
    }
    Answer answer = saveWithView();
    ASSERT_TRUE(answer.fault);
    EXPECT_NE(answer.fault->localizedDescription().find("Could not save the page."), std::string::npos);
    EXPECT_EQ(page->allComponentNamesWithPrefix("state_"), std::vector<std::string>{"state_9_color.tiff.zimg"});
    EXPECT_FALSE(page->getComponent("artwork.svg"));
    EXPECT_TRUE(contents->artwork()->changed());

    for (const std::string& path : blocked)
        fs::remove(path);
    Answer again = saveWithView();
    ASSERT_FALSE(again.fault) << again.fault->description();
    auto states = page->allComponentNamesWithPrefix("state_");
    EXPECT_NE(std::find(states.begin(), states.end(), "state_1_color.tiff.zimg"), states.end());
    EXPECT_EQ(std::find(states.begin(), states.end(), "state_9_color.tiff.zimg"), states.end())
        << "a state the journal no longer has is removed";
    EXPECT_TRUE(componentFile("artwork.svg"));
}

} // namespace
