/*
 * Tests the bridge between colour models and design libraries against a real library manager that
 * writes to a temporary folder. A typical test signs in, makes a library, adds or removes
 * elements, and turns the main run loop with settle() so that the manager's messages arrive before
 * the cached lists are read. Notifications are collected in posts, in order of arrival, for the
 * test that compares their sequence. Decoding is checked apart from this through static calls on
 * literal JSON, and at the end on mutated seed values.
 */
#include "color/service/VoruzaColorDesignLibrary.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/fuzz/LibraryValueFuzzCheck.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

namespace {

// The bridge over a real library manager in a fresh Library root, sync switched off as the manager starts
// (there is no cloud here), with a signed-in account unless a test signs out.
class DesignLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        char pattern[] = "/tmp/pelloc-color-library-XXXXXX";
        // mkdtemp fills in the X characters in place, which is why pattern is a writable array.
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // The old manager is saved before the new one takes its place. The replacement must be
        // done before a bridge is created, since the bridge starts the shared manager.
        previousManager = VoruzaLibraryManager::sharedInstance();
        VoruzaLibraryManager::setSharedInstance(libraries);
        libraries->setSyncEnabled(false);
        // This id lives in a shared model that outlasts the test, so it is cleared here and again
        // in TearDown; otherwise one test's library could be taken as the next one's default.
        VoruzaColorAppModel::sharedModel().setDefaultLibraryId(std::nullopt);
        for (const char* name :
             {"BulkShapeStarted", "BulkShapeFinished", VoruzaColorDesignCurrentLibraryChangedNotification,
              "elementAdded", "elementRemoved", "InitialSyncDone"})
            ns::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                // posts has no lock, so a delivery on another thread would be a data race as well
                // as a failed expectation.
                EXPECT_TRUE(ns::RunLoop::isMainThread()) << n.name;
                posts.push_back(n.name);
            });
    }
    void TearDown() override
    {
        // The observers' lambda holds this fixture, so it is removed before anything is taken
        // down. The bridge then goes before the manager it works with is shut down.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        bridge.reset();
        libraries->shutdown();
        VoruzaLibraryManager::setSharedInstance(previousManager);
        VoruzaColorAppModel::sharedModel().setDefaultLibraryId(std::nullopt);
        ns::testing::FileRoots::use("");
        // The library's housekeeping may still be deleting files in here on a worker.
        const std::error_code failure = ns::testing::removeTree(dir);
        EXPECT_FALSE(std::filesystem::exists(dir)) << failure.message();
    }

    // The account must be signed in before the bridge is created, because the bridge starts the
    // manager in a folder named after it. settle() lets the work queued by the start finish before
    // the test goes on.
    void startSignedIn(const std::string& account = "painter@example.com")
    {
        auth.signIn(account);
        bridge = VoruzaColorDesignLibrary::create();
        settle();
    }
    // Runs the main queue until `done` holds; real time bounds only a failure.
    template <class Condition> bool settle(Condition done)
    {
        // Uses the real clock, since the fixture's manual clock does not move by itself and could
        // never end the wait.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ns::RunLoop::main().runUntil([&] { return done() || std::chrono::steady_clock::now() > giveUp; });
        // The loop also ends at the deadline, so the condition is asked once more and decides the
        // result.
        return done();
    }
    // Drains what is queued and gives workers twenty short chances to post more. It cannot know
    // whether a slow delivery is still to come; where a certain state is awaited, the overload
    // with a condition is the surer one.
    void settle()
    {
        ns::RunLoop::main().runUntilIdle();
        // Global-queue deliveries of the manager may still be on their way to main.
        for (int i = 0; i < 20; ++i) {
            std::this_thread::yield();
            ns::RunLoop::main().runUntilIdle();
        }
    }
    std::shared_ptr<VoruzaLibraryComposite> makeLibrary(const std::string& name, double created, double modified)
    {
        auto library = bridge->createLibraryWithName(name);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(library) << name;
        auto branch = library->dcxComposite()->current();
        // Writes the times into the branch directly, so that tests choose how libraries rank by
        // age. They are stored times 1000: 100 goes in as 100000. Nothing counts until the commit
        // below.
        branch->setValue(created * 1000.0, VoruzaLibraryCompositeCreatedKey);
        branch->setValue(modified * 1000.0, VoruzaLibraryCompositeModifiedKey);
        EXPECT_TRUE(library->dcxComposite()->commitChangesWithError(nullptr));
        return library;
    }
    // Builds a theme in memory, with channels from 0 to 255 and no element id until it is added to
    // a library. The default base 2 is also the index that a theme has after being read back.
    static VoruzaColorThemeModelPtr theme(std::vector<std::array<double, 3>> colors, std::uint64_t base = 2,
                                          std::string label = "Sea")
    {
        auto model = VoruzaColorThemeModel::create();
        for (const auto& rgb : colors) {
            auto color = VoruzaColor::create();
            color->setR(rgb[0], rgb[1], rgb[2]);
            model->addColor(color);
        }
        model->setBaseColorIndex(base);
        model->setLabel(std::move(label));
        return model;
    }
    // Keeps the order of arrival and repeats, so a comparison with a list of names checks sequence
    // and number together.
    std::vector<std::string> postsNamed(std::initializer_list<const char*> names) const
    {
        std::vector<std::string> out;
        for (const auto& post : posts)
            for (const char* name : names)
                if (post == name)
                    out.push_back(post);
        return out;
    }

    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::string dir;
    std::shared_ptr<VoruzaLibraryManager> libraries = std::make_shared<VoruzaLibraryManager>();
    // Goes back in TearDown, so later tests in the process find the manager that was shared
    // before.
    std::shared_ptr<VoruzaLibraryManager> previousManager;
    // Null until startSignedIn(); the decoding test needs only static calls and leaves it so.
    std::shared_ptr<VoruzaColorDesignLibrary> bridge;
    std::vector<std::string> posts;
};

// Follows one theme through its whole life: added, checked in the manifest on disk, read back
// through the cached lists, updated and deleted. The other elements are there to test channel
// rounding and default names on the way.
TEST_F(DesignLibraryTest, ThemesAndSwatchesAreStoredAsTheirJsonAndReadBack)
{
    startSignedIn();
    ASSERT_TRUE(bridge->libraryManagerStartedFromThisComponent());
    const std::string libraryRoot = ns::FileManager::defaultManager()->libraryDirectory();
    // rfind with position 0 is a prefix test. A missing root becomes an empty string and fails it
    // instead of being dereferenced.
    ASSERT_EQ(libraries->rootLibrariesURL().value_or("").rfind(libraryRoot + "/com.", 0), 0u)
        << libraries->rootLibrariesURL().value_or("none");
    EXPECT_NE(libraries->rootLibrariesURL()->find("/painter/Design Libraries/"), std::string::npos);

    auto library = makeLibrary("Mine", 100, 100);
    bridge->setCurrentLibrary(library);
    auto redBlue = theme({{255, 0, 0}, {0, 0, 255}}, 1);
    auto elementId = bridge->addAssetToCurrentLibrary(redBlue, VoruzaColorDesignLibrary::kThemeAssetType);
    ASSERT_TRUE(elementId);
    // Adding writes the new element's id and library id into the model that was passed in.
    EXPECT_EQ(redBlue->elementId(), elementId);
    EXPECT_EQ(redBlue->libraryId(), library->libraryId());

    // python3 reads the stored manifest: the value under colortheme#data is the theme's JSON.
    const std::string manifest = library->dcxComposite()->currentManifestPath().value_or("");
    const std::string check = dir + "/check.py";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before python3 opens it.
    std::ofstream(check) << R"(import json, sys
want = {"swatches": [[{"mode": "RGB", "value": {"r": 255, "g": 0, "b": 0}}],
                     [{"mode": "RGB", "value": {"r": 0, "g": 0, "b": 255}}]], "baseSwatchIndex": 1}
found = []
def walk(node):
    if isinstance(node, dict):
        if "colortheme#data" in node:
            found.append(node["colortheme#data"])
        for v in node.values(): walk(v)
    elif isinstance(node, list):
        for v in node: walk(v)
walk(json.load(open(sys.argv[1])))
print(found == [want])
)";
    // The script prints True only if the manifest holds exactly one theme value and it equals the
    // expected one, so this has to run before a second theme is added.
    EXPECT_EQ(ns::testing::run("python3 " + check + " '" + manifest + "'"), "True\n");

    // Channels: a theme reads 127.6 as the integer 127, a swatch keeps 127.6.
    auto odd = theme({{127.6, 10, 20}});
    ASSERT_TRUE(bridge->addAssetToCurrentLibrary(odd, VoruzaColorDesignLibrary::kThemeAssetType));
    auto swatchModel = theme({{127.6, 10, 20}}, 2, "Dust");
    ASSERT_TRUE(bridge->addAssetToCurrentLibrary(swatchModel, VoruzaColorDesignLibrary::kSwatchAssetType));
    bridge->refreshCurrentLibrary();
    // The refreshed lists are filled by work on the run loop, so the test waits for both themes
    // and the swatch.
    ASSERT_TRUE(settle(
        [&] { return bridge->currentLibraryThemes()->count() == 2 && bridge->currentLibrarySwatches()->size() == 1; }));

    VoruzaColorThemeModelPtr readBack, oddBack;
    // With just two themes cached, the one that lacks the first id must be the odd one.
    for (const auto& cached : bridge->currentLibraryThemes()->objects())
        (cached->elementId() == elementId ? readBack : oddBack) = cached;
    ASSERT_TRUE(readBack && oddBack);
    // A different object shows that the theme was rebuilt from stored data and is not the model
    // handed in above.
    EXPECT_NE(readBack.get(), redBlue.get());
    ASSERT_EQ(readBack->colors()->size(), 2u);
    EXPECT_EQ((*readBack->colors())[0]->hex(), 0xFF0000u);
    EXPECT_EQ((*readBack->colors())[1]->hex(), 0x0000FFu);
    // The theme was stored with base index 1, yet it reads back as 2, because reading leaves the
    // index at its default.
    EXPECT_EQ(readBack->baseColorIndex(), 2u);
    EXPECT_EQ(readBack->label(), "Sea");
    EXPECT_DOUBLE_EQ((*oddBack->colors())[0]->rgb()->r(), 127.0);
    auto swatch = bridge->currentLibrarySwatches()->front();
    EXPECT_DOUBLE_EQ((*swatch->colors)[0]->rgb()->r(), 127.6);
    EXPECT_EQ(swatch->name, "Dust");

    // An empty label takes the default name and the count of themes already there.
    auto third = theme({{1, 2, 3}});
    // Brings the themes to three: redBlue, odd and this one. The Dust swatch is not counted, so
    // the nameless theme below becomes number 3.
    ASSERT_TRUE(bridge->addAssetToCurrentLibrary(third, VoruzaColorDesignLibrary::kThemeAssetType));
    auto nameless = theme({{4, 5, 6}}, 2, "");
    auto namelessId = bridge->addAssetToCurrentLibrary(nameless, VoruzaColorDesignLibrary::kThemeAssetType);
    ASSERT_TRUE(namelessId);
    EXPECT_EQ(library->elementWithId(*namelessId)->name(),
              VoruzaColorAppModel::localizedString("THEMEWITHSPACE") + "3");
    // Pins the English text as well. The check above takes its expected text from the same string
    // table, so it alone would not notice a wrong entry.
    EXPECT_EQ(library->elementWithId(*namelessId)->name(), "Theme 3");

    // An update rewrites the element and its value, and the theme moves to the front.
    readBack->setLabel("Sea again");
    (*readBack->colors())[0]->setR(0, 255, 0);
    // The returned id is the old one: an update changes the element in place and does not add
    // another.
    ASSERT_EQ(bridge->updateAssetToCurrentLibrary(readBack), elementId);
    EXPECT_EQ(library->elementWithId(*elementId)->name(), "Sea again");
    // Reads the value from the library's representation and not from the bridge's cache, so it
    // shows what was really written.
    auto stored = VoruzaColorDesignLibrary::packageTheme(
        library
            ->firstRepresentationOfType(VoruzaColorDesignLibrary::kThemeContentType, library->elementWithId(*elementId))
            ->valueForKey("data", std::string("colortheme")));
    ASSERT_EQ(stored->colors()->size(), 2u);
    EXPECT_EQ((*stored->colors())[0]->hex(), 0x00FF00u);
    settle();
    // Compares pointers: the cached model itself has moved to the front, ahead of the themes added
    // after it.
    EXPECT_EQ(bridge->currentLibraryThemes()->objects().front(), readBack);

    // Deleting goes through the library; the list follows the manager's removal message.
    EXPECT_TRUE(bridge->deleteAssetFromCurrentLibrary(*elementId, VoruzaColorDesignLibrary::kThemeAssetType));
    // The delete has succeeded by now, but the cached list changes only when the removal message
    // is handled on the main loop.
    EXPECT_TRUE(settle([&] {
        for (const auto& cached : bridge->currentLibraryThemes()->objects())
            if (cached->elementId() == elementId)
                return false;
        return true;
    }));
}

TEST_F(DesignLibraryTest, ColourValuesDecodeByTheirMode)
{
    // Text that does not parse gives an empty value and not an error.
    auto value = [](const std::string& json) {
        return ns::JSONSerialization::JSONObjectWithData(json).value_or(ns::Value());
    };
    // Hue is in degrees and the other HSB and CMYK parts are percentages: h 120 with s and b at
    // 100 is pure green, 00FF00. RGB parts run to 255, so 255, 128, 0 gives FF8000.
    struct Case {
        const char* json;
        std::function<void(VoruzaColor&)> check;
    } cases[] = {
        {R"({"mode":"RGB","value":{"r":255,"g":128,"b":0}})", [](VoruzaColor& c) { EXPECT_EQ(c.hex(), 0xFF8000u); }},
        {R"({"mode":"HSB","value":{"h":120,"s":100,"b":100}})", [](VoruzaColor& c) { EXPECT_EQ(c.hex(), 0x00FF00u); }},
        {R"({"mode":"CMYK","value":{"c":0,"m":100,"y":100,"k":0}})",
         [](VoruzaColor& c) { EXPECT_EQ(c.hex(), 0xFF0000u); }},
        {R"({"mode":"Lab","value":{"l":100,"a":0,"b":0}})", [](VoruzaColor& c) { EXPECT_EQ(c.hex(), 0xFFFFFFu); }},
        {R"({"mode":"Gray","value":40})",
         [](VoruzaColor& c) {
             // Gray goes into the black channel alone: 40 becomes k 40, with c, m and y at 0.
             EXPECT_DOUBLE_EQ(c.cmyk()->c(), 0);
             EXPECT_DOUBLE_EQ(c.cmyk()->m(), 0);
             EXPECT_DOUBLE_EQ(c.cmyk()->y(), 0);
             EXPECT_DOUBLE_EQ(c.cmyk()->k(), 40);
         }},
        {R"({"mode":"XYZ","value":{"x":1,"y":1,"z":1}})",
         [](VoruzaColor& c) {
             // An unknown mode leaves the colour as created. The equal lastChanged shows that no
             // setter has touched it, not even one that wrote the same value.
             auto fresh = VoruzaColor::create();
             EXPECT_EQ(c.hex(), fresh->hex());
             EXPECT_EQ(c.lastChanged(), fresh->lastChanged());
         }},
        {R"([1,2])", [](VoruzaColor& c) { EXPECT_EQ(c.hex(), 0u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto swatch = VoruzaColorDesignLibrary::packageSwatch(value(c.json));
        // Input that is no colour object, such as the array [1,2], still gives one colour. The
        // assertion also guards the index on the next line.
        ASSERT_EQ(swatch->colors->size(), 1u);
        c.check(*(*swatch->colors)[0]);
    }
    // A theme's entries take the last RGB object of each; "baseSwatchIndex" is not read.
    auto read = VoruzaColorDesignLibrary::packageTheme(value(
        R"({"swatches":[[{"mode":"HSB","value":{"h":0,"s":0,"b":0}},{"mode":"RGB","value":{"r":10,"g":20,"b":30}}],
                        "junk", [{"mode":"RGB","value":{"r":1,"g":2,"b":3}}]], "baseSwatchIndex": 0})"));
    // Three entries give two colours: the first yields its RGB 10, 20, 30, which is 0A141E, and
    // not its HSB; "junk" yields none; the last yields 1, 2, 3.
    ASSERT_EQ(read->colors()->size(), 2u);
    EXPECT_EQ((*read->colors())[0]->hex(), 0x0A141Eu);
    EXPECT_EQ(read->baseColorIndex(), 2u);
}

// Feeds handmade themes straight into the cached list. No library is needed, since only the id and
// the sort order decide where a theme goes.
TEST_F(DesignLibraryTest, ListsKeepNewestFirstAndEachElementOnce)
{
    startSignedIn();
    auto make = [](const char* id, double order) {
        auto model = VoruzaColorThemeModel::create();
        model->setElementId(std::string(id));
        model->setSort_order(order);
        return model;
    };
    // Each goes before the first cached theme of a lower order, or at the front when there is none.
    bridge->addThemeToCurrentArray(make("b", 10));
    bridge->addThemeToCurrentArray(make("a", 30));
    bridge->addThemeToCurrentArray(make("c", 20));   // between two entries
    bridge->addThemeToCurrentArray(make("zero", 0)); // all others higher: index 0
    bridge->addThemeToCurrentArray(make("a", 99));   // already there
    std::vector<std::string> order;
    for (const auto& cached : bridge->currentLibraryThemes()->objects())
        order.push_back(*cached->elementId());
    // The list grows as b, then a b, then a c b, then zero a c b. The second a is dropped because
    // its id is known, even though its order of 99 is higher.
    EXPECT_EQ(order, (std::vector<std::string>{"zero", "a", "c", "b"}));
}

TEST_F(DesignLibraryTest, SwitchingLibrariesPostsInOrderAndDeletionsPickTheNextOne)
{
    startSignedIn();
    auto oldest = makeLibrary("Oldest", 100, 150);
    auto newest = makeLibrary("Newest", 300, 400);
    auto shared = makeLibrary("Shared", 200, 200);
    // The etag and the collaboration type make this a library shared with the user, on which the
    // refused deletion below depends. They are committed before the refresh so that the manager
    // picks them up.
    shared->dcxComposite()->current()->setEtag(std::string("etag-1"));
    shared->dcxComposite()->setCollaborationType(2);
    ASSERT_TRUE(shared->commitWithError(nullptr));
    libraries->refreshLibraries();
    settle();

    bridge->setCurrentLibrary(oldest);
    settle();
    // Forgets the posts of the first selection, so what follows comes from choosing the same
    // library again, which must post nothing.
    posts.clear();
    bridge->setCurrentLibrary(oldest);
    settle();
    EXPECT_TRUE(
        postsNamed({"BulkShapeStarted", "BulkShapeFinished", VoruzaColorDesignCurrentLibraryChangedNotification})
            .empty());

    bridge->setCurrentLibrary(shared);
    settle();
    // Compares the whole filtered list, so a missing, extra or swapped post fails. The second
    // BulkShapeStarted after the finish belongs to the expected sequence.
    EXPECT_EQ(postsNamed({"BulkShapeStarted", "BulkShapeFinished", VoruzaColorDesignCurrentLibraryChangedNotification}),
              (std::vector<std::string>{"BulkShapeStarted", VoruzaColorDesignCurrentLibraryChangedNotification,
                                        "BulkShapeFinished", "BulkShapeStarted"}));
    // Gives an empty string when no library is current, so a comparison fails instead of following
    // a null pointer.
    auto currentId = [&] { return bridge->currentLibrary() ? bridge->currentLibrary()->libraryId() : ""; };
    EXPECT_EQ(currentId(), shared->libraryId());
    // Choosing a library also stores it as the default in the app model.
    EXPECT_EQ(VoruzaColorAppModel::sharedModel().defaultLibraryId(), shared->libraryId());

    // The manager refuses to delete a library shared with the user; the list still moves on.
    EXPECT_FALSE(bridge->deleteLibraryWithError(shared->libraryId()));
    settle();
    EXPECT_TRUE(libraries->libraryWithId(shared->libraryId()));
    // Newest is ahead of Oldest on both counts, created 300 against 100 and modified 400 against
    // 150, so it is the next choice.
    EXPECT_EQ(currentId(), newest->libraryId());

    // The manager's own notice picks its default library: the earliest own one.
    libraries->sendDelegateMessageWithLibraryId(VoruzaLibraryDelegateMessage::LibraryWasDeleted, newest->libraryId());
    EXPECT_TRUE(settle([&] { return currentId() == oldest->libraryId(); })) << currentId();
}

TEST_F(DesignLibraryTest, AfterTheFirstSyncAMissingLibraryIsCreated)
{
    startSignedIn();
    ASSERT_TRUE(libraries->libraries().empty());
    bridge->createInitialLibrary(std::nullopt);
    settle();
    EXPECT_TRUE(libraries->libraries().empty()); // owed until the first sync has finished
    // Sync is switched off in SetUp, so the end of the first sync has to be announced by hand.
    libraries->sendDelegateMessage(VoruzaLibraryDelegateMessage::SyncFinished);
    ASSERT_TRUE(settle([&] { return bridge->currentLibrary() != nullptr; }));
    auto all = libraries->libraries();
    // Exactly one library: the request made before the sync and the end of the sync must not each
    // create one.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name(), VoruzaColorAppModel::localizedString("MENU_ITEM_MYLIBRARY"));
    EXPECT_EQ(all[0]->name(), "My Library");
    EXPECT_EQ(bridge->currentLibrary(), all[0]);
}

// Runs the same sign-out twice on one manager, first started by the bridge and then started before
// the bridge exists. The lists must be emptied both times, but the files may be removed only in
// the first case.
TEST_F(DesignLibraryTest, SignOutEmptiesTheListsAndRemovesOnlyFilesThisComponentMade)
{
    struct Case {
        const char* what;
        bool managerStartedElsewhere;
    } cases[] = {{"started here", false}, {"started elsewhere", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string elsewhere = dir + "/elsewhere";
        libraries->setSyncEnabled(false);
        if (c.managerStartedElsewhere) {
            // Starts the manager ahead of the bridge, which then finds it running and must not
            // count it as its own.
            ASSERT_TRUE(libraries->startWithFolder(elsewhere, nullptr, nullptr));
        }
        startSignedIn();
        EXPECT_EQ(bridge->libraryManagerStartedFromThisComponent(), !c.managerStartedElsewhere);
        auto library = makeLibrary("Mine", 100, 100);
        bridge->setCurrentLibrary(library);
        ASSERT_TRUE(bridge->addAssetToCurrentLibrary(theme({{1, 2, 3}}), VoruzaColorDesignLibrary::kThemeAssetType));
        ASSERT_TRUE(settle([&] { return bridge->currentLibraryThemes()->count() == 1; }));
        // The path is taken while the library is still open, because the folder is looked for
        // again after sign-out.
        const std::string libraryFolder = library->dcxComposite()->path().value_or("");
        ASSERT_TRUE(std::filesystem::exists(libraryFolder));

        auth.signOut();
        auth.auth().postLoggedOut();
        settle();
        EXPECT_EQ(bridge->currentLibraryThemes()->count(), 0u);
        EXPECT_TRUE(bridge->currentLibrarySwatches()->empty());
        // The folder must exist exactly when the flag is true: gone if the bridge started the
        // manager, kept if it was started elsewhere.
        EXPECT_EQ(std::filesystem::exists(libraryFolder), c.managerStartedElsewhere);
        // Ends the round with no bridge and a stopped manager, so the next round can start the
        // same manager in another way.
        bridge.reset();
        libraries->shutdown();
    }
}

// The part before the @ is "../x", which as a folder name would lead out of the parent folder. The
// manager must stay unstarted and no folder x may appear anywhere below the temporary one.
TEST_F(DesignLibraryTest, AnAccountIdThatIsNoFolderNameStartsNothing)
{
    startSignedIn("../x@y");
    EXPECT_FALSE(libraries->isStarted());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        EXPECT_NE(entry.path().filename(), "x") << entry.path();
}

// Calls the bridge's element messages from eight threads at once, for elements that exist and for
// elements already removed. In the end the lists must agree with the library, whatever order the
// messages came in.
TEST_F(DesignLibraryTest, ElementMessagesFromManyThreadsLeaveEachElementListedOnce)
{
    startSignedIn();
    auto library = makeLibrary("Mine", 100, 100);
    bridge->setCurrentLibrary(library);
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(*bridge->addAssetToCurrentLibrary(theme({{double(i), 0, 0}}, 2, "T" + std::to_string(i)),
                                                        i % 2 ? VoruzaColorDesignLibrary::kThemeAssetType
                                                              : VoruzaColorDesignLibrary::kSwatchAssetType));
    settle();
    // The first four leave the library; every thread then reports every element, added and removed.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(library->removeElement(library->elementWithId(ids[i]), nullptr));
    std::vector<std::thread> threads;
    // Each thread starts at its own offset, so the same elements are reported at the same time in
    // different orders. t is captured by value because the loop goes on changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const auto& id = ids[(i + t) % ids.size()];
                bridge->libraryElementWasAdded(library, id);
                // Indexes 0 to 3 are the removed elements. A thread reports each as added and then
                // removed, but another thread's added message may still come later, and the
                // element must not reappear.
                if (((i + t) % ids.size()) < 4)
                    bridge->libraryElementWasRemoved(library, id);
            }
        });
    // Joins before settling, so that what the threads have queued for main is there to be drained.
    for (auto& thread : threads)
        thread.join();
    settle();
    // Counts ids over both lists: an element listed twice shows as 2, and one that should be gone
    // shows as an extra key.
    std::map<std::string, int> seen;
    for (const auto& cached : bridge->currentLibraryThemes()->objects())
        ++seen[*cached->elementId()];
    for (const auto& swatch : *bridge->currentLibrarySwatches())
        ++seen[swatch->elementId];
    // Of twelve elements, odd indexes are themes and even ones swatches. Indexes 4 to 11 remain,
    // four of each kind, and each must be seen once.
    std::map<std::string, int> want;
    for (int i = 4; i < 12; ++i)
        want[ids[i]] = 1;
    EXPECT_EQ(seen, want);
}

} // namespace

namespace {

// Runs the fuzz target's check inside the normal suite. A broken rule there calls abort, so it
// ends the whole test process and is not reported as a failed expectation.
TEST(ColorLibraryValueFuzz, MutatedValuesDecodeSafely)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/color/service/fuzz/library-values");
    // An empty corpus must stop the test here, because the choice of seed below takes a remainder
    // by its size.
    ASSERT_FALSE(corpus.empty());
    static const char interesting[] = "{}[]\":,0123456789-+.eE \"mode\"\"value\"\"values\"\"RGB\"\"Gray\"\"swatches\"";
    // The fixed seed gives the same number sequence on each run, so a failing input comes up again
    // in the next one.
    std::minstd_rand0 random(20111);
    for (const auto& seed : corpus)
        colorlibraryfuzz::checkValue(seed);
    // Changes a randomly chosen seed in each round. The length passed with the token list is one
    // less than its array size, to leave out the closing zero byte.
    for (int i = 0; i < 3000; ++i)
        colorlibraryfuzz::checkValue(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                              std::string_view(interesting, sizeof interesting - 1)));
}

} // namespace
