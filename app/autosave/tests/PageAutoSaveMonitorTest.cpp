/*
 * Drives the monitor through real drawing, run loop time and files on disk. The pattern is to
 * draw, run the main loop past the delay, wait for the writer's group and then look at the folder.
 * The wait matters because the loop only starts the write, which ends on another queue. Further
 * tests read the backup with outside tools and cover a blocked folder, a change of page and
 * unreadable lists.
 */
#include "app/autosave/tests/AutoSaveTestSupport.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/PropertyList.h"

#include <fstream>
#include <set>
#include <sstream>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

using namespace autosave_testing;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice
    // in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PageAutoSaveMonitorTest : public PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        manager = AutoSaveManager::create();
        AutoSaveManager::setInstance(manager);
        // start() has to come first, or registerPage would ignore the contents and the check below
        // would fail.
        manager->start();
        contents = openContents();
        manager->registerPage(contents);
        ASSERT_TRUE(manager->isPageRegistered(contents));
    }
    void TearDown() override
    {
        // Drops only the fixture's own references; the monitor still holds the page until the base
        // TearDown stops it.
        contents = nullptr;
        manager = nullptr;
        PageStoreTest::TearDown();
    }
    // Returns at once when no write is queued, so it can also be used before checking that nothing
    // was written.
    void waitForWriter() { manager->monitor()->group()->wait(); }

    std::shared_ptr<AutoSaveManager> manager;
    std::shared_ptr<PageContents> contents;
};

// The changes come at 0, 2 and 4 seconds and the loop ends at 6. Another 3.9 seconds make 9.9,
// still without a backup, and the last 0.1 reaches 10. If each change restarted the delay, the
// backup would come at 14 seconds instead.
TEST_F(PageAutoSaveMonitorTest, ChangesTwoSecondsApartGiveOneBackupTenSecondsAfterTheFirst)
{
    auto& monitor = *manager->monitor();
    for (int i = 0; i < 3; ++i) {
        draw(*contents->artwork(), penLine(-200 + 100 * i, 0, -150 + 100 * i, 100));
        EXPECT_TRUE(monitor.willSaveBackup());
        runFor(2s);
    }
    runFor(3900ms); // 9.9 s after the first change
    waitForWriter();
    EXPECT_FALSE(fs::exists(backups()));
    runFor(100ms);
    waitForWriter();
    ASSERT_TRUE(backupExists());
    EXPECT_FALSE(monitor.willSaveBackup());
    EXPECT_FALSE(monitor.savingBackup());
    // One path element per stroke shows that the single backup holds all three changes, not just
    // the first.
    EXPECT_EQ(count(readFile(fs::path(backups()) / "autosaved.svg"), "<path"), 3u);

    // One backup only: nothing more is pending until the next change.
    (void)ns::testing::removeTree(backups());
    // Three times the interval, so a delay left pending by mistake would have written the folder
    // again.
    runFor(30s);
    waitForWriter();
    EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(PageAutoSaveMonitorTest, AChangeDuringAWriteStopsItAndTheBackupFollowsOneSecondLater)
{
    auto& monitor = *manager->monitor();
    // An earlier backup that the stopped write must leave as it was.
    draw(*contents->artwork(), penLine(0, 0, 10, 10));
    monitor.saveNow();
    waitForWriter();
    ASSERT_TRUE(backupExists());
    const std::string earlier = readFile(fs::path(backups()) / "autosaved.svg");

    // Makes the drawing large enough for the writer to be still busy when the next stroke arrives;
    // the assertion after saveNow tells when it was not.
    for (int i = 0; i < 40000; ++i)
        draw(*contents->artwork(), penLine(-500 + i % 1000, -300 + i / 100, -490 + i % 1000, -280 + i / 100, 4));
    monitor.cancelSaveAfterDelay();
    monitor.saveNow();
    ASSERT_TRUE(monitor.savingBackup()) << "the writer ended before the change reached it";
    draw(*contents->artwork(), penLine(0, 0, 20, 20));
    // Already false without waiting here, because the draw itself waited for the writer before
    // changing the artwork.
    EXPECT_FALSE(monitor.savingBackup());
    EXPECT_TRUE(monitor.willSaveBackup());
    EXPECT_EQ(readFile(fs::path(backups()) / "autosaved.svg"), earlier);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(backups()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"autosaved.plist", "autosaved.svg"})) << "no temporary file is left";

    // 999 ms leave the delay pending and one more ends it, which tells the 1 second retry from the
    // usual 10 seconds.
    runFor(999ms);
    EXPECT_TRUE(monitor.willSaveBackup());
    runFor(1ms);
    waitForWriter();
    EXPECT_FALSE(monitor.willSaveBackup());
    // The first stroke, the 40000 of the loop and the one that stopped the write: 1 + 40000 + 1 =
    // 40002.
    EXPECT_EQ(count(readFile(fs::path(backups()) / "autosaved.svg"), "<path"), 40002u);
}

TEST_F(PageAutoSaveMonitorTest, PeersReadTheBackup)
{
    draw(*contents->artwork(), penLine(-100, -50, 100, 50));
    manager->monitor()->saveNow();
    waitForWriter();
    ASSERT_TRUE(backupExists());

    const std::string svg = (fs::path(backups()) / "autosaved.svg").string();
    // Error output is merged in and the exit status printed, so "0" alone means that xmllint
    // accepted the file without any message.
    EXPECT_EQ(run("xmllint --noout '" + svg + "' 2>&1; echo $?"), "0\n");
    // Prints the sorted keys and the values, so a missing, extra or renamed key changes the text
    // compared below.
    const std::string script = "import plistlib,sys\n"
                               "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                               "print(sorted(d), d['project'], d['page'], d['svg'])\n"
                               "print(sorted(d['components']))\n";
    std::ofstream(dir / "read.py") << script;
    const std::string out =
        run(python3() + " '" + (dir / "read.py").string() + "' '" + backups() + "/autosaved.plist' 2>&1");
    EXPECT_EQ(out, "['components', 'page', 'project', 'svg'] " + project->guid() + " " + page->guid() +
                       " autosaved.svg\n['page', 'project']\n");

    // getBackups reads the same dictionary back.
    auto entries = manager->getBackups();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->count(), 1u);
    EXPECT_EQ(entries->objectAtIndex(0).dictionary()->objectForKey("page").stringOr(), page->guid());
}

TEST_F(PageAutoSaveMonitorTest, ComponentsRecordTypeAndFileNameOfEach)
{
    const std::string file = (dir / "history.txt").string();
    std::ofstream(file) << "history";
    ASSERT_TRUE(page->addComponentWithFile(file, "application/vnd.voruza.pelloc.history", "history.txt"));
    auto components = PageAutoSaveMonitor::componentsForPage(page);
    auto pageRecords = components->objectForKey("page").dictionary();
    ASSERT_TRUE(pageRecords);
    auto record = pageRecords->objectForKey("history.txt").array();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->count(), 2u);
    EXPECT_EQ(record->objectAtIndex(0).stringOr(), "application/vnd.voruza.pelloc.history");
    // Compared with the name in the component's own path, so the test does not depend on how the
    // store names its copy.
    EXPECT_EQ(record->objectAtIndex(1).stringOr(),
              fs::path(*page->getComponent("history.txt")->filePath()).filename().string());
    EXPECT_TRUE(components->objectForKey("project").dictionary());
}

// Follows one page through a backup, a save and the end of monitoring. After the save only the
// files are gone and the page is still watched; after unregistering, a change must not start a
// delay.
TEST_F(PageAutoSaveMonitorTest, SavingRemovesTheBackupAndStoppingStopsListening)
{
    auto& monitor = *manager->monitor();
    draw(*contents->artwork(), penLine(0, 0, 50, 50));
    runFor(10s);
    waitForWriter();
    ASSERT_TRUE(backupExists());

    manager->savedPage(contents);
    EXPECT_FALSE(backupExists());
    EXPECT_TRUE(fs::exists(backups())) << "the folder itself stays";
    draw(*contents->artwork(), penLine(0, 0, 60, 60));
    EXPECT_TRUE(monitor.willSaveBackup()) << "the next change starts a new delay";

    manager->unregisterPage(contents);
    EXPECT_FALSE(manager->isPageRegistered(contents));
    EXPECT_FALSE(monitor.willSaveBackup());
    draw(*contents->artwork(), penLine(0, 0, 70, 70));
    EXPECT_FALSE(monitor.willSaveBackup());
    // Twice the interval, enough for any delay that outlived the unregistering to show itself as a
    // backup.
    runFor(20s);
    waitForWriter();
    EXPECT_FALSE(backupExists());
}

TEST_F(PageAutoSaveMonitorTest, AFolderThatCannotBeMadeGivesNoBackup)
{
    fs::create_directories(fs::path(backups()).parent_path());
    // With a plain file in its place the directory cannot be created, so the writer returns at its
    // first step. The saving flag must still be cleared, or no later backup could start.
    std::ofstream(backups()) << "a file where the folder goes";
    draw(*contents->artwork(), penLine(0, 0, 50, 50));
    manager->monitor()->saveNow();
    waitForWriter();
    EXPECT_FALSE(manager->monitor()->savingBackup());
    EXPECT_TRUE(fs::is_regular_file(backups()));
    EXPECT_FALSE(manager->getBackups());
}

// Uses the base fixture, which installs no manager, so that registering before start() can be
// tried.
TEST_F(PageStoreTest, TheManagerMonitorsOnlyWhileStartedAndReadsOnlyDictionaries)
{
    auto manager = AutoSaveManager::create();
    AutoSaveManager::setInstance(manager);
    auto contents = openContents();
    EXPECT_FALSE(manager->isStarted());
    manager->registerPage(contents);
    EXPECT_FALSE(manager->isPageRegistered(contents));
    manager->start();
    manager->registerPage(contents);
    EXPECT_TRUE(manager->isPageRegistered(contents));
    // Another page takes the monitor over.
    auto other = openContents();
    // Starting on the second page stops the first, since the monitor has room for one.
    manager->registerPage(other);
    EXPECT_FALSE(manager->isPageRegistered(contents));
    EXPECT_TRUE(manager->isPageRegistered(other));

    EXPECT_EQ(manager->backUpPath(), backups());
    EXPECT_FALSE(manager->getBackups());
    fs::create_directories(backups());
    // A well-formed list with an array at its root passes the parser and is turned down by the
    // dictionary check; the plain text written next already fails to parse.
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
        ns::Array::create({1, 2}), backups() + "/autosaved.plist", ns::PropertyListFormat::XML));
    EXPECT_FALSE(manager->getBackups()) << "an array is no backup";
    std::ofstream(backups() + "/autosaved.plist") << "not a property list";
    EXPECT_FALSE(manager->getBackups());
    // Null will do, as the argument is not read, and unlike savedPage this call removes the folder
    // too.
    manager->removeBackups(nullptr);
    EXPECT_FALSE(fs::exists(backups()));
}

} // namespace
