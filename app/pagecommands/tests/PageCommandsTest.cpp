/*
 * Runs the page commands against the shared model and a project on disk, then checks the open
 * page, the app mode, the undo history, the manifest and the counts of updates and uploads. The
 * commands find their project through the model, and each test starts with one page in it. Saves
 * before a command put the test's own changes on disk, so that the manifest read afterwards shows
 * both. TearDown unloads the page and drains the task queue before the base fixture goes.
 */
#include "app/pagecommands/tests/PageTestSupport.h"

#include "app/drawing/state/PageEditState.h"
#include "app/pagecommands/PageCommands.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/TWKErrorPresenter.h"

namespace {

using namespace page_testing;

class PageCommandsTest : public PageTaskTest {
protected:
    void SetUp() override
    {
        PageTaskTest::SetUp();
        project->metadata()->setObject(2, "projectVersion");
        ASSERT_FALSE(project->save());
    }
    void TearDown() override
    {
        // The unload comes before the wait, so that a task it may queue also finishes while the
        // manager and the analytics client still exist.
        PageCommands::unload();
        TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        PageTaskTest::TearDown();
    }

    // The composite's manifest as python reads it: the pages' names, and one metadata key of each page.
    std::string manifestPages(const std::string& key = "")
    {
        const std::string manifest =
            (fs::path(context->rootPath()) / "projects" / project->guid() / "manifest").string();
        // Accepts the metadata key plain or with a namespace ending in "#metadata". Names are
        // joined by spaces and print adds the newline. With a key, each name gets "=value", and a
        // page without that key shows Python's None, as in "Pelloc=42 Pelloc=None". Errors are
        // sent to the same output, so a failing script shows up in the comparison.
        const std::string script =
            "import json,sys\n"
            "m=json.load(open(sys.argv[1]))\n"
            "out=[]\n"
            "for c in m.get('children',[]):\n"
            "  md=[v for k,v in c.items() if k.endswith('#metadata') or k=='metadata']\n"
            "  md=md[0] if md else {}\n"
            "  out.append(c.get('name','')+('='+str(md.get(sys.argv[2])) if sys.argv[2] else ''))\n"
            "print(' '.join(out))\n";
        std::ofstream(dir / "pages.py") << script;
        return run(python3() + " '" + (dir / "pages.py").string() + "' '" + manifest + "' '" + key + "' 2>&1");
    }

    // Wraps the stroke in an edit of its own, so each call adds one step to the undo history.
    void drawStroke(PageEditState& editState, const shapes::Figure& figure)
    {
        artwork::Layer* layer = editState.drawingLayer();
        ASSERT_TRUE(layer);
        ASSERT_FALSE(editState.beginEditing(layer, true));
        auto graphic = graphics::FigureGraphic::create(layer->collective());
        graphic->setFigure(figure);
        layer->addChild(*graphic);
        ASSERT_FALSE(editState.endEditing());
    }
};

TEST_F(PageCommandsTest, OpeningDrawingClosingAndReopeningAPage)
{
    // Starts outside Organizer mode, because a close from that mode asks for no update, as the
    // last part of this test checks.
    model->setAppMode(AppMode::Project);
    PageCommands::openPageWithGuid(page->guid(), false);
    auto contents = model->pageContents();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->status(), PageContents::Status::Loaded);
    EXPECT_EQ(model->appMode(), AppMode::Drawing);
    EXPECT_TRUE(manager->isPageRegistered(contents));

    // Opening another page while one is open does nothing.
    auto other = project->addDocument();
    PageCommands::openPageWithGuid(other->guid(), false);
    EXPECT_EQ(model->pageContents(), contents);

    // Strokes at y -100, 0 and 100, each its own edit, hence the undo count of 3.
    for (int i = 0; i < 3; ++i)
        drawStroke(*model->pageEditState(), penLine(-200, -100 + 100 * i, 200, -100 + 100 * i));
    model->pageEditState()->updateUndoRedoCounts();
    EXPECT_EQ(model->pageEditState()->undoCountDrawingLayers(), 3);

    // Closing during an edit does nothing.
    model->pageEditState()->setEditInProgress(true);
    PageCommands::closePage(false);
    EXPECT_EQ(model->pageContents(), contents);
    model->pageEditState()->setEditInProgress(false);

    // Taken just before the close, so that earlier updates do not count. The second close is
    // compared with this same number, which shows that it added none.
    const auto updates = context->updateAssetsCount();
    PageCommands::closePage(false);
    EXPECT_FALSE(model->pageContents());
    EXPECT_EQ(contents->status(), PageContents::Status::Closed);
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    EXPECT_EQ(context->updateAssetsCount(), updates + 1);
    // The queue is not drained between the close and these checks, so both files must be written
    // by the time closePage returns.
    EXPECT_TRUE(componentFile("artwork.svg"));
    EXPECT_TRUE(componentFile("history.txt"));
    EXPECT_FALSE(manager->isPageRegistered(contents));

    // From the organizer's mode the close asks for no update.
    PageCommands::openPageWithGuid(page->guid(), false);
    ASSERT_TRUE(model->pageContents());
    EXPECT_EQ(model->pageEditState()->undoCountDrawingLayers(), 3) << "the history comes back from history.txt";
    EXPECT_EQ(model->pageEditState()->drawingLayer()->numChildren(), 3u);
    // Set by hand after the open, since opening a page switches the mode to Drawing.
    model->setAppMode(AppMode::Organizer);
    PageCommands::closePage(false);
    EXPECT_EQ(context->updateAssetsCount(), updates + 1);
}

TEST_F(PageCommandsTest, ASaveRightAfterLoadMakesNoTask)
{
    ASSERT_FALSE(PageCommands::load(page));
    ASSERT_TRUE(model->pageContents());
    EXPECT_EQ(model->pageContents()->status(), PageContents::Status::Loading);
    // The contents are still Loading here, so there is no complete page to save; the request must
    // leave both the queue and the contents' task count at zero.
    PageCommands::saveAsync(true, false);
    EXPECT_TRUE(TWKModelTaskQueue::mainQueue()->tasks().empty());
    EXPECT_EQ(model->pageContents()->taskCount(), 0);

    // A second load unloads the first contents.
    auto first = model->pageContents();
    ASSERT_FALSE(PageCommands::load(page));
    EXPECT_EQ(first->status(), PageContents::Status::Closed);
    EXPECT_NE(model->pageContents(), first);
}

TEST_F(PageCommandsTest, DeletingEveryPageLeavesOneNamedPelloc)
{
    auto second = project->addDocument();
    second->setName(std::string("Second"));
    ASSERT_FALSE(project->save());
    // Both pages go in one call, which would leave the project empty. The page that takes their
    // place has the same name as the first one, so the guid is compared to prove that it is new.
    PageCommands::removePagesWithGuids({page->guid(), second->guid()});
    ASSERT_EQ(project->documentCount(), 1);
    EXPECT_NE(project->documentAtIndex(0)->guid(), page->guid());
    EXPECT_EQ(manifestPages(), "Pelloc\n");
    EXPECT_EQ(model->appMode(), AppMode::Project);
}

TEST_F(PageCommandsTest, ADuplicateIsNotLinkedToTheSourcesWorkInProgress)
{
    page->metadata()->setObject(42, "folivoWIPKey");
    ASSERT_FALSE(project->save());
    PageCommands::duplicatePagesWithGuids({page->guid()});
    ASSERT_EQ(project->documentCount(), 2);
    // The source keeps its 42 and the copy has no such key, which the script prints as None.
    EXPECT_EQ(manifestPages("folivoWIPKey"), "Pelloc=42 Pelloc=None\n");
    EXPECT_EQ(model->appMode(), AppMode::Project);
}

TEST_F(PageCommandsTest, MovingAPageSavesOnlyWhenItMoves)
{
    auto second = project->addDocument();
    second->setName(std::string("Second"));
    ASSERT_FALSE(project->save());
    // The upload count stands for saves: moving 1 to 1 must leave it alone, and moving 1 to 0 must
    // raise it by exactly one.
    const auto uploads = context->scheduleUploadsCount();
    PageCommands::movePageAtIndex(1, 1);
    EXPECT_EQ(context->scheduleUploadsCount(), uploads);
    PageCommands::movePageAtIndex(1, 0);
    EXPECT_EQ(context->scheduleUploadsCount(), uploads + 1);
    EXPECT_EQ(manifestPages(), "Second Pelloc\n");

    // A new page goes to the front, ahead of the two just reordered.
    PageCommands::createPage("Front");
    EXPECT_EQ(manifestPages(), "Front Second Pelloc\n");
}

TEST_F(PageCommandsTest, WithoutAFocusedProjectNothingHappens)
{
    // Clears the model's project while the fixture keeps its own pointer. The guids below stay
    // valid, so it is the missing focus that has to stop the commands.
    model->setProject(nullptr);
    const auto uploads = context->scheduleUploadsCount();
    PageCommands::createPage("Lost");
    PageCommands::removePagesWithGuids({page->guid()});
    PageCommands::duplicatePagesWithGuids({page->guid()});
    PageCommands::movePageAtIndex(0, 1);
    PageCommands::openPageWithGuid(page->guid(), false);
    EXPECT_EQ(context->scheduleUploadsCount(), uploads);
    EXPECT_EQ(project->documentCount(), 1);
    EXPECT_FALSE(model->pageContents());
}

} // namespace
