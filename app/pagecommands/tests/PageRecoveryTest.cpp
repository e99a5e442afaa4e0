/*
 * Recovers the backup of a page that was never saved and checks the page's components, the backup
 * folder and the state of the manager. SetUp lets the autosave monitor write a real backup, then
 * puts a new, unstarted manager in place, as at a launch. The tests change the backup, the project
 * or the manifest before they call recover. The backup goes after a successful save or when its
 * artwork cannot be read; it stays when its page is gone, its names are not plain or the save
 * fails.
 */
#include "app/pagecommands/tests/PageTestSupport.h"

#include "app/pagecommands/PageCommands.h"
#include "kit/TWKModelTaskQueue.h"
#include "platform/foundation/archives/PropertyList.h"

namespace {

using namespace page_testing;

// A page that was open when the program went away: its backup is on disk, nothing was saved.
class PageRecoveryTest : public PageTaskTest {
protected:
    void SetUp() override
    {
        PageTaskTest::SetUp();
        auto contents = openContents();
        manager->registerPage(contents);
        draw(*contents->artwork(), penLine(-300, -100, 300, -100, 16));
        draw(*contents->artwork(), penLine(-300, 100, 300, 100, 16));
        manager->monitor()->saveNow();
        // The backup is written in the group's work, so the files can be expected on disk only
        // after this wait.
        manager->monitor()->group()->wait();
        ASSERT_TRUE(backupExists());
        // What the next launch finds: a new manager, no open page, the page's files as they were.
        std::ofstream(dir / "state") << "state";
        // A leftover raster state on the page; a successful recovery has to remove the components
        // whose names start with "state_".
        ASSERT_TRUE(page->addComponentWithFile((dir / "state").string(), "image/tiff", "state_1_drawing"));
        ASSERT_FALSE(project->save());
        manager = AutoSaveManager::create();
        AutoSaveManager::setInstance(manager);
    }

    Answer recover()
    {
        Answer answer;
        PageCommands::recoverBackups(answer.responder());
        // The responder holds the address of the local answer, so the queue is drained before
        // returning.
        TWKModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        return answer;
    }

    // Changes one key of the real backup list and keeps the rest, so a test's outcome depends on
    // that key alone.
    void rewriteBackup(const std::string& key, const ns::Value& value)
    {
        const std::string path = backups() + "/autosaved.plist";
        auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
        ASSERT_TRUE(plist && plist->isDictionary());
        plist->dictionary()->setObject(value, key);
        ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(*plist, path, ns::PropertyListFormat::XML));
    }
};

TEST_F(PageRecoveryTest, TheBackupIsRebuiltIntoItsPageAndSaved)
{
    // The order matters: the first round uses the backup from SetUp with a stopped manager. Its
    // recovery deletes the folder, so the second round starts the manager and makes a backup of
    // its own.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "stopped");
        if (started) {
            // Again, from a backup of what the first recovery saved.
            auto contents = openContents();
            // Replaces the two strokes loaded from the first recovery, so that drawing two more
            // gives two paths again and not four.
            auto fresh = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
            contents->setArtwork(std::move(fresh));
            manager->start();
            manager->registerPage(contents);
            draw(*contents->artwork(), penLine(-300, -100, 300, -100, 16));
            draw(*contents->artwork(), penLine(-300, 100, 300, 100, 16));
            manager->monitor()->saveNow();
            manager->monitor()->group()->wait();
            manager->unregisterPage(contents, true);
            ASSERT_TRUE(backupExists());
        }
        // Drops events recorded so far, so that the workflow check below sees the recovery's own.
        analytics->clear();
        Answer answer = recover();
        ASSERT_FALSE(answer.fault) << answer.fault->description();
        EXPECT_EQ(answer.results, 1);
        EXPECT_EQ(manager->isStarted(), started) << "the recovery leaves the manager as it found it";
        EXPECT_FALSE(fs::exists(backups()));
        auto svg = componentFile("artwork.svg");
        ASSERT_TRUE(svg);
        const std::string text = readFile(*svg);
        // xmllint prints nothing for well-formed XML, so the output is just the exit status; any
        // message would break the match too.
        EXPECT_EQ(run("xmllint --noout '" + *svg + "' 2>&1; echo $?"), "0\n");
        EXPECT_NE(text.find("pelloc:id"), std::string::npos);
        std::size_t paths = 0;
        // Each search starts one character past the last hit, so every opening tag counts once:
        // one path for each of the two strokes.
        for (auto at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1))
            ++paths;
        EXPECT_EQ(paths, 2u);
        auto thumbnail = componentFile("thumbnail");
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(cg::testing::PngPixels::read(*thumbnail).width, 1024);
        EXPECT_TRUE(page->allComponentNamesWithPrefix("state_").empty());
        EXPECT_TRUE(componentFile("history.txt"));
        EXPECT_TRUE(workflows().empty()) << "no analytics for a recovery";
        EXPECT_FALSE(model->pageContents()) << "the open page is not touched";
    }
}

TEST_F(PageRecoveryTest, ABackupOfADeletedPageStaysOnDisk)
{
    auto other = project->addDocument();
    project->removeDocument(page);
    ASSERT_FALSE(project->save());
    Answer answer = recover();
    EXPECT_FALSE(answer.fault);
    // A backup without its page is answered with a result, not a fault.
    EXPECT_EQ(answer.results, 1);
    EXPECT_TRUE(backupExists());
}

TEST_F(PageRecoveryTest, ABackupWhoseNamesAreNotPlainIsNoBackup)
{
    // An SVG outside the backup folder that a joined "../x" would reach.
    fs::copy_file(backups() + "/autosaved.svg", fs::path(backups()).parent_path() / "x");
    struct Case {
        const char* key;
        ns::Value value;
    };
    // The first three names climb out of the folder, contain a separator or name a folder. The
    // last three have a number or a boolean where a string belongs.
    const Case cases[] = {{"svg", "../x"}, {"svg", "a/b"}, {"svg", ".."}, {"svg", 7}, {"page", 7}, {"project", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " = " << c.value.description());
        // The list is put back byte for byte at the end of the round, so the changes do not add up
        // from case to case.
        const std::string saved = readFile(backups() + "/autosaved.plist");
        rewriteBackup(c.key, c.value);
        Answer answer = recover();
        EXPECT_FALSE(answer.fault);
        EXPECT_EQ(answer.results, 1);
        EXPECT_FALSE(page->getComponent("artwork.svg")) << "nothing was read";
        EXPECT_TRUE(backupExists());
        std::ofstream(backups() + "/autosaved.plist", std::ios::binary | std::ios::trunc) << saved;
    }
}

// The project save made to fail: a folder where the manifest file goes.
TEST_F(PageRecoveryTest, ARecoveryWhoseSaveFailsKeepsTheBackupForTheNextLaunch)
{
    const fs::path manifest = fs::path(context->rootPath()) / "projects" / project->guid() / "manifest";
    const std::string saved = readFile(manifest.string());
    fs::remove(manifest);
    // The inner folder keeps the manifest folder from being empty, so a plain remove or a file
    // renamed over it cannot clear the way.
    fs::create_directories(manifest / "blocked");
    Answer answer = recover();
    ASSERT_TRUE(answer.fault);
    EXPECT_TRUE(backupExists());

    fs::remove_all(manifest);
    std::ofstream(manifest, std::ios::binary) << saved;
    // The second try has nothing but the backup kept by the failed one, so its success shows that
    // the backup was still whole.
    Answer again = recover();
    ASSERT_FALSE(again.fault) << again.fault->description();
    EXPECT_FALSE(fs::exists(backups()));
    EXPECT_TRUE(componentFile("artwork.svg"));
}

TEST_F(PageRecoveryTest, AnUnreadableBackupIsRemovedAfterItsFault)
{
    // Cut off inside its first tag, the file can never be parsed. A later launch would meet the
    // same fault, unlike a failed save, where trying again can help.
    std::ofstream(backups() + "/autosaved.svg", std::ios::trunc) << "<svg";
    Answer answer = recover();
    ASSERT_TRUE(answer.fault);
    EXPECT_FALSE(fs::exists(backups()));
    EXPECT_FALSE(page->getComponent("artwork.svg"));
}

} // namespace
