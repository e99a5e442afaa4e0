/*
 * Exercises colour themes, their ordered collection and the app-wide model through their public
 * calls. Theme tests fill or copy a model and read its fields back; collection tests add, update
 * and delete themes while counting the notices posted to the default notification centre. The
 * threaded test and the explore test turn the main run loop themselves, because blocks they wait
 * for arrive there. The app model is one object for the whole process, so a fixture gives each of
 * its tests a temporary folder and resets the user defaults around it. One test starts this same
 * executable again to read a stored setting.
 */
#include "color/model/VoruzaColorAppModel.h"
#include "color/model/VoruzaColorThemeModel.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using Theme = VoruzaColorThemeModel;

// Counts the collection notices while it lives.
struct NoticeCounter {
    // The block captures this, so the counter must stay at one address while it is registered. The
    // destructor removes the observer under the same key before count goes away.
    NoticeCounter()
    {
        ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaColorThemeCollection::kUpdatedNotification,
                                                            nullptr, [this](const ns::Notification&) { ++count; });
    }
    ~NoticeCounter() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::atomic<int> count{0};
};

// Gives each theme a guid of its own. The collection matches updates by guid, so two themes made
// here are not taken for the same one.
VoruzaColorThemeModelPtr themeWithOrder(double order, std::string label = {})
{
    auto theme = Theme::create();
    theme->setSort_order(order);
    theme->setLabel(std::move(label));
    theme->setGuid(Theme::guidString());
    return theme;
}

TEST(VoruzaColorThemeModelTest, NewModelsAndTheirColours)
{
    auto theme = Theme::create();
    EXPECT_TRUE(theme->colors()->empty());
    EXPECT_EQ(theme->harmonyRule(), 6);
    EXPECT_EQ(theme->baseColorIndex(), 2u);
    EXPECT_EQ(theme->label(), "");
    EXPECT_EQ(theme->guid(), std::nullopt);
    EXPECT_EQ(theme->currentSaveState(), 0);
    EXPECT_EQ(theme->expectedSaveState(), 0);

    // Asking for index 4 with No returns null and leaves the list empty. With Yes the list is
    // filled up to 4 + 1 = 5 colours, each with hex 0, and the last of them is returned.
    EXPECT_EQ(theme->getColor(4, Theme::CreateIfAbsent::No), nullptr);
    EXPECT_TRUE(theme->colors()->empty());
    auto fifth = theme->getColor(4, Theme::CreateIfAbsent::Yes);
    ASSERT_EQ(theme->colors()->size(), 5u);
    EXPECT_EQ(fifth, theme->colors()->back());
    for (const auto& color : *theme->colors()) {
        EXPECT_EQ(color->hex(), 0u);
    }
    // The result tells whether anything was removed: five colours under a limit of 5 give false,
    // while a limit of 3 drops two and gives true.
    EXPECT_FALSE(theme->limitColors(5));
    EXPECT_TRUE(theme->limitColors(3));
    EXPECT_EQ(theme->colors()->size(), 3u);

    // The generator returns 0x7F123456, 0x7F123457 and so on. Only the low 24 bits reach the
    // colours, so the fifth is 0x123456 + 4 = 0x12345A. The lambda refers to the local next, so
    // the generator has to be taken out again with nullptr before this test returns.
    int next = 0x123456;
    Theme::setRandomGenerator([&] { return next++ | 0x7F000000; });
    theme->generateRandomColors();
    Theme::setRandomGenerator(nullptr);
    ASSERT_EQ(theme->colors()->size(), 5u);
    EXPECT_EQ((*theme->colors())[0]->hex(), 0x123456u);
    EXPECT_EQ((*theme->colors())[4]->hex(), 0x12345Au);

    auto guid = Theme::guidString();
    ASSERT_TRUE(guid);
    // 36 characters is the length of a UUID with its hyphens. Finding none of a to f means that
    // its hex letters are in upper case.
    EXPECT_EQ(guid->size(), 36u);
    EXPECT_EQ(guid->find_first_of("abcdef"), std::string::npos);
}

// One row for each copying method: a pointer to the member function, and a flag for each group of
// fields that the methods treat differently. The ids flag covers both the element id and the
// library id.
struct CopyCase {
    const char* name;
    VoruzaColorThemeModelPtr (Theme::*copy)() const;
    bool saveStates, sortOrder, author, guid, ids;
};

class VoruzaColorThemeCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(VoruzaColorThemeCopyTest, CopiesTheTableOfFields)
{
    const CopyCase& c = GetParam();
    // The source gets values that differ from what a copy shows for a dropped field, such as 12.5
    // against 0 for the order, so a dropped field cannot pass for a copied one.
    auto theme = Theme::create();
    theme->setLabel("Dusk");
    theme->setAuthorName("Ana");
    theme->setTags("warm");
    theme->setGuid("G");
    theme->setThemeImageURL("http://example.invalid/t.png");
    // This id needs more than 32 bits. A copy that narrowed it to 32 would end up with 0.
    theme->setThemeID(1ll << 40);
    theme->setIsPublic(true);
    theme->setCurrentSaveState(1);
    theme->setExpectedSaveState(3);
    theme->setSort_order(12.5);
    theme->setHarmonyRule(3);
    theme->setBaseColorIndex(1);
    theme->setSelectedIndex(4);
    theme->setColorMode(2);
    theme->setIsSyncPending(true);
    theme->setElementId("E");
    theme->setLibraryId("L");
    auto lab = VoruzaColor::create();
    lab->setL(60, 20, -30);
    const unsigned long labHex = lab->hex();
    theme->addColor(lab);
    theme->addColor(VoruzaColor::initWithHex(0xABCDEF));

    // The inner parentheses are needed because a function call binds tighter than the
    // pointer-to-member operator.
    auto copy = ((*theme).*c.copy)();
    EXPECT_EQ(copy->label(), "Dusk");
    EXPECT_EQ(copy->themeImageURL(), theme->themeImageURL());
    EXPECT_EQ(copy->themeID(), 1ll << 40);
    EXPECT_TRUE(copy->isPublic());
    EXPECT_EQ(copy->harmonyRule(), 3);
    EXPECT_EQ(copy->baseColorIndex(), 1u);
    EXPECT_EQ(copy->selectedIndex(), 4u);
    // Tags, colour mode and the pending flag are left behind by all three methods, so they have no
    // flag in the table.
    EXPECT_EQ(copy->tags(), "");
    EXPECT_EQ(copy->colorMode(), 0u);
    EXPECT_FALSE(copy->isSyncPending());
    EXPECT_EQ(copy->currentSaveState(), c.saveStates ? 1 : 0);
    EXPECT_EQ(copy->expectedSaveState(), c.saveStates ? 3 : 0);
    EXPECT_EQ(copy->sort_order(), c.sortOrder ? 12.5 : 0);
    EXPECT_EQ(copy->authorName(), c.author ? "Ana" : "");
    EXPECT_EQ(copy->guid(), c.guid ? std::optional<std::string>("G") : std::nullopt);
    EXPECT_EQ(copy->elementId(), c.ids ? std::optional<std::string>("E") : std::nullopt);
    EXPECT_EQ(copy->libraryId(), c.ids ? std::optional<std::string>("L") : std::nullopt);

    ASSERT_EQ(copy->colors()->size(), 2u);
    // The copy holds colour objects of its own. The first colour was set through setL, yet its
    // copy names RGB as the space last changed, while its hex stays the same.
    EXPECT_NE((*copy->colors())[0], lab);
    EXPECT_EQ((*copy->colors())[0]->hex(), labHex);
    EXPECT_EQ((*copy->colors())[0]->lastChanged(), kVoruzaColorSpaceRGB);
    EXPECT_EQ((*copy->colors())[1]->hex(), 0xABCDEFu);
}

// Copy keeps all five groups, MutableCopy loses only the save states and ReadOnlyCopy loses all
// five. The lambda turns the row's name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Copies, VoruzaColorThemeCopyTest,
                         ::testing::Values(CopyCase{"Copy", &Theme::copy, true, true, true, true, true},
                                           CopyCase{"MutableCopy", &Theme::mutableCopy, false, true, true, true, true},
                                           CopyCase{"ReadOnlyCopy", &Theme::readOnlyCopy, false, false, false, false,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lists the labels in collection order, so one comparison checks both which themes are present and
// how they are sorted.
std::vector<std::string> labels(const VoruzaColorThemeCollection& collection)
{
    std::vector<std::string> out;
    for (const auto& theme : collection.collection()->objects()) {
        out.push_back(theme->label());
    }
    return out;
}

TEST(VoruzaColorThemeCollectionTest, KeepsDescendingOrderAndAnnouncesChanges)
{
    NoticeCounter notices;
    auto collection = VoruzaColorThemeCollection::create();
    // Orders 5, 9, 5, 1 end up as 9, 5a, 5b, 1: the highest comes first, and equal orders keep the
    // sequence in which they were added. Each addition posts one notice.
    for (auto [order, label] : {std::pair{5.0, "5a"}, {9.0, "9"}, {5.0, "5b"}, {1.0, "1"}}) {
        collection->addTheme(themeWithOrder(order, label));
    }
    EXPECT_EQ(labels(*collection), (std::vector<std::string>{"9", "5a", "5b", "1"}));
    EXPECT_EQ(notices.count, 4);

    // This theme was never added. Deleting it leaves the four members alone but still posts a
    // notice.
    auto stranger = themeWithOrder(3);
    collection->deleteTheme(stranger);
    EXPECT_EQ(notices.count, 5);
    EXPECT_EQ(collection->collection()->count(), 4u);

    // A different object with a member's guid updates the member in place and re-sorts it.
    auto member = collection->collection()->objects()[3];
    // Index 3 holds the theme with order 1. Its colour is created now, so that the test can tell
    // later whether the update reused that object or put another in its place.
    auto memberColor = member->getColor(0, Theme::CreateIfAbsent::Yes);
    auto incoming = Theme::create();
    incoming->setGuid(member->guid());
    incoming->setLabel("moved");
    incoming->setSort_order(20);
    incoming->setHarmonyRule(2);
    incoming->addColor(VoruzaColor::initWithHex(0xFF0000));
    // This one update posts two notices, from 5 to 7, and order 20 lifts the member from last
    // place to first. The member and its first colour remain the same objects with new values
    // written into them, so pointers already held to either see the change.
    collection->updateCollectionThemeWithTheme(incoming);
    EXPECT_EQ(notices.count, 7);
    EXPECT_EQ(labels(*collection), (std::vector<std::string>{"moved", "9", "5a", "5b"}));
    EXPECT_EQ(collection->collection()->objects()[0], member);
    EXPECT_EQ(member->harmonyRule(), 2);
    EXPECT_EQ(member->getColor(0, Theme::CreateIfAbsent::No), memberColor);
    EXPECT_EQ(memberColor->hex(), 0xFF0000u);

    // An unknown guid is simply added; the same object is re-sorted.
    collection->updateCollectionThemeWithTheme(themeWithOrder(7, "7"));
    EXPECT_EQ(labels(*collection), (std::vector<std::string>{"moved", "9", "7", "5a", "5b"}));
    // The order is changed on the member first, and the update with that same object then moves
    // it. It goes from the front to the end, as 0 is below the remaining orders 9, 7, 5 and 5.
    member->setSort_order(0);
    collection->updateCollectionThemeWithTheme(member);
    EXPECT_EQ(labels(*collection).back(), "moved");
    // No theme here was given a theme ID, and a lookup of 0 yields the first in collection order,
    // which is now the one labelled 9.
    EXPECT_EQ(collection->themeWithThemeID(0), collection->collection()->objects()[0]);
    EXPECT_EQ(collection->themeWithGUID(*member->guid()), member);
    EXPECT_EQ(collection->themeWithGUID("none"), nullptr);
}

TEST(VoruzaColorThemeCollectionTest, WorkersAddWhileMainDeletes)
{
    auto collection = VoruzaColorThemeCollection::create();
    std::vector<VoruzaColorThemeModelPtr> doomed;
    for (int i = 0; i < 100; ++i) {
        // The remainder makes orders repeat, so themes with equal orders have to be told apart
        // when they are deleted.
        doomed.push_back(themeWithOrder(i % 17));
        collection->addTheme(doomed.back());
    }
    // Every step reaches main through its queue, so the loop below wakes for each of them.
    int finished = 0;
    // The counter is changed in main queue blocks and read by the loop's condition on the main
    // thread, so a plain int is enough.
    auto finish = [&] { ns::dispatch::async(ns::dispatch::mainQueue(), [&] { ++finished; }); };
    std::vector<std::thread> workers;
    // The outer vector has its full size before a thread starts, and each worker appends only to
    // its own slot, so the workers need no lock for it.
    std::vector<std::vector<VoruzaColorThemeModelPtr>> added(4);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) {
                auto theme = themeWithOrder((i * 7 + w) % 23);
                // The factor 7 makes the orders jump about: worker 0 produces 0, 7, 14, 21, 5.
                // Insertions therefore land all over the list and not just at one end.
                added[w].push_back(theme);
                collection->addTheme(theme);
            }
            finish();
        });
    }
    workers.emplace_back([&] {
        for (const auto& theme : doomed) {
            // Each block holds its theme by value, so it does not depend on the loop variable. The
            // finish block is queued after the hundred deletions and so runs after them.
            ns::dispatch::async(ns::dispatch::mainQueue(), [&collection, theme] { collection->deleteTheme(theme); });
        }
        finish();
    });
    // Five blocks are awaited: one from each of the four adding threads and one from the thread
    // that queues deletions. The main thread must turn its loop here, because the deletions run on
    // it; joining comes afterwards.
    ns::RunLoop::main().runUntil([&] { return finished == 5; });
    for (auto& worker : workers) {
        worker.join();
    }
    // The workers added 4 * 50 = 200 themes and the 100 doomed ones are gone. Neighbours may be
    // equal, since orders repeat.
    const auto& members = collection->collection()->objects();
    EXPECT_EQ(members.size(), 200u);
    for (std::size_t i = 1; i < members.size(); ++i) {
        EXPECT_GE(members[i - 1]->sort_order(), members[i]->sort_order()) << i;
    }
    // The count alone would not show which themes survived, so each added one is looked up.
    for (const auto& list : added) {
        for (const auto& theme : list) {
            EXPECT_TRUE(collection->collection()->containsObject(theme.get()));
        }
    }
}

// A fresh folder for the program's roots and the main bundle, for one test.
class VoruzaColorAppModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters with the name it chose, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/color-app-model-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // The roots move first, so that defaults opened after the reset belong to the temporary
        // folder.
        ns::testing::FileRoots::use(root_);
        ns::UserDefaults::resetStandardUserDefaults();
    }
    // The folder is removed last, after the defaults, the roots and the bundle path have been set
    // back. The result of the removal is dropped on purpose and does not affect the test.
    void TearDown() override
    {
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(root_);
    }
    std::string root_;
};

TEST_F(VoruzaColorAppModelTest, SharedModelAndItsBundle)
{
    auto& model = VoruzaColorAppModel::sharedModel();
    EXPECT_EQ(&model, &VoruzaColorAppModel::sharedModel());
    EXPECT_EQ(model.myThemeCollection(), VoruzaColorAppModel::sharedModel().myThemeCollection());
    EXPECT_EQ(model.exploreThemeCollection(), VoruzaColorAppModel::sharedModel().exploreThemeCollection());
    EXPECT_TRUE(model.firstlaunch);
    EXPECT_FALSE(model.tintaraThemesShown);

    // The temporary folder holds no framework bundle, so the main bundle stands in and a lookup
    // returns the key itself. With the resources folder a separate bundle is found and the key
    // becomes My Library. The second answer differs within one process, so the first must not be
    // kept for good.
    ns::Bundle::setMainBundlePath(root_);
    EXPECT_EQ(VoruzaColorAppModel::getFrameworkBundle(), ns::Bundle::mainBundle());
    EXPECT_EQ(VoruzaColorAppModel::localizedString("MENU_ITEM_MYLIBRARY"), "MENU_ITEM_MYLIBRARY");
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    EXPECT_NE(VoruzaColorAppModel::getFrameworkBundle(), ns::Bundle::mainBundle());
    EXPECT_EQ(VoruzaColorAppModel::localizedString("MENU_ITEM_MYLIBRARY"), "My Library");
    EXPECT_EQ(VoruzaColorSwatch::create()->name, "Color");
}

TEST_F(VoruzaColorAppModelTest, ExploreThemesWithoutAStoreInstallAnEmptySetOnMain)
{
    auto& model = VoruzaColorAppModel::sharedModel();
    model.exploreThemeCollection()->setCollection(VoruzaColorThemeOrderedSet::create());
    // One theme goes in beforehand. A count of 0 at the end then shows that the fetch emptied the
    // collection, and not that it began empty.
    model.exploreThemeCollection()->collection()->addObject(Theme::create());
    // An empty optional means that the callback has not run yet, so the loop can wait for it
    // whichever result it reports. The callback writes to these locals by reference, so the test
    // must not leave before then.
    std::optional<bool> result;
    bool onMain = false;
    model.fetchExploreThemes([&](bool ok) {
        result = ok;
        onMain = ns::RunLoop::isMainThread();
    });
    ns::RunLoop::main().runUntil([&] { return result.has_value(); });
    EXPECT_EQ(result, true);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(model.exploreThemeCollection()->collection()->count(), 0u);
}

// Run by the test below in a child process, to read what the parent stored.
TEST(VoruzaColorAppModelChild, DISABLED_PrintsTheDefaultLibrary)
{
    // The DISABLED_ prefix keeps this out of ordinary runs. The parent passes the folder in the
    // environment, and without it the test stops before touching the file roots.
    const char* root = std::getenv("COLOR_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    ns::testing::FileRoots::use(root);
    auto id = VoruzaColorAppModel::sharedModel().defaultLibraryId();
    std::printf("library=%s\n", id ? id->c_str() : "(none)");
}

TEST_F(VoruzaColorAppModelTest, DefaultLibraryOutlivesTheProcess)
{
    auto& model = VoruzaColorAppModel::sharedModel();
    model.setDefaultLibraryId(std::nullopt);
    EXPECT_EQ(model.defaultLibraryId(), std::nullopt);
    model.setDefaultLibraryId("urn:library:42");
    EXPECT_EQ(model.defaultLibraryId(), "urn:library:42");

    // On Linux this link names the running executable, so the child is the same test program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The assignment before the command sets the variable for the child alone. The filter picks
    // one test, and the extra flag is needed because its name starts with DISABLED_.
    std::string output =
        ns::testing::run("COLOR_TEST_ROOT=" + ns::testing::shellQuoted(root_) + " " + ns::testing::shellQuoted(self) +
                         " --gtest_also_run_disabled_tests"
                         " --gtest_filter=VoruzaColorAppModelChild.DISABLED_PrintsTheDefaultLibrary");
    EXPECT_NE(output.find("library=urn:library:42"), std::string::npos) << output;

    // Python's plistlib reads the file independently of the code that wrote it, so the file has to
    // be a real property list. print adds the newline in the expected text, and a Python error
    // would show up in the compared output.
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();
    std::string plist = ns::testing::run(ns::testing::python3() + " -c " +
                                         ns::testing::shellQuoted("import plistlib,sys;"
                                                                  "print(plistlib.load(open(sys.argv[1],'rb'))"
                                                                  "['VoruzaDefaultLibraryUserSettingsKey'])") +
                                         " " + ns::testing::shellQuoted(path) + " 2>&1");
    EXPECT_EQ(plist, "urn:library:42\n");
    // The model outlives this test, so the setting is cleared again.
    model.setDefaultLibraryId(std::nullopt);
}

} // namespace
