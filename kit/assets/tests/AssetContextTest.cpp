/*
 * Drives an asset store on a real folder through its public calls and then checks the outcome from
 * outside, with the sqlite3 program, Python and shell commands reading the cache database and the
 * JSON files. Apart from the check of `storageRequiresConversion`, the tests call open() and work
 * through `context` from there. Those about restarts close the store, change its files on disk and
 * open it again. The folders and the database record the same assets twice, so the checks often
 * compare one with the other.
 */
#include "AssetTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include "platform/foundation/testing/RemoveTree.h"

using namespace assettest;

TEST_F(StoreTest, ANewStoreHasItsRootRowInfoFileAndManifest)
{
    open();
    auto rootCollection = context->rootCollection();
    ASSERT_TRUE(rootCollection);
    EXPECT_EQ(rootCollection->mimetype(), "application/vnd.voruza.directory+json");
    // The root is the sole row. Type 0 is a collection and type 1 a project; sqlite3 parts columns
    // with a bar and prints a true condition as 1, so a root without a parent reads "guid|0|1".
    EXPECT_EQ(sql("SELECT guid, type, parentAsset IS NULL FROM TWKAssetManagedObject;"),
              rootCollection->guid() + "|0|1\n");
    // Python compares parsed dictionaries, so spacing and key order in the info file do not
    // matter, but an extra key or a scheme stored as text would fail.
    EXPECT_EQ(python("import json\n"
                     "print(json.load(open('" +
                     root +
                     "/rootInfo.json.txt')) == "
                     "{'rootGuid': '" +
                     rootCollection->guid() + "', 'storageScheme': 1})\n"),
              "True\n");
    std::string manifest = root + "/collections/" + rootCollection->guid() + "/manifest";
    // Here the raw text counts as well: the manifest may hold no space or newline, which gives the
    // False. The last line is the length and final character of `created`, 20 and Z for a text
    // like 2014-03-05T10:20:30Z.
    EXPECT_EQ(python("import json\n"
                     "text = open('" +
                     manifest +
                     "').read()\n"
                     "m = json.loads(text)\n"
                     "print(sorted(m), ' ' in text or '\\n' in text)\n"
                     "print(m['id'], m['type'], m['sortedByCreationDate'], m['childAssets'])\n"
                     "print(len(m['created']), m['created'][-1])\n"),
              "['childAssets', 'created', 'id', 'modified', 'sortedByCreationDate', 'type'] False\n" +
                  rootCollection->guid() + " application/vnd.voruza.directory+json False []\n20 Z\n");
}

// Each way of finding an existing store on start, read back with sqlite3 and the folders.
TEST_F(StoreTest, ReopeningRebuildsConvertsOrRefusesAsTheFilesSay)
{
    // What is done to the closed store before the next start. DeleteCache and OlderSchema make it
    // rebuild the cache, the two scheme changes make it convert the projects, NoRootCollection has
    // to be refused, and NoInfoFile ends in a new, empty store.
    enum class Change { DeleteCache, OlderSchema, SchemeZero, SchemeMissing, NoRootCollection, NoInfoFile };
    struct Case {
        const char* name;
        Change change;
    } cases[] = {{"cache deleted", Change::DeleteCache},
                 {"older schema", Change::OlderSchema},
                 {"scheme 0", Change::SchemeZero},
                 {"scheme missing", Change::SchemeMissing},
                 {"no root collection", Change::NoRootCollection},
                 {"no info file", Change::NoInfoFile}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)ns::testing::removeTree(root);
        open();
        auto rootCollection = context->rootCollection();
        std::string rootGuid = rootCollection->guid();
        // C-SUB lies one level below the root and holds P-2, while P-1 lies in the root itself. A
        // rebuild that hung every project on the root would therefore be noticed.
        auto folder = TWKCollectionAsset::initWithMimetype(std::string("application/vnd.voruza.directory+json"),
                                                           std::string("C-SUB"), std::nullopt, context);
        context->assetAcquired(folder);
        // These calls hand back an error, so an empty result means success.
        ASSERT_FALSE(folder->save());
        ASSERT_FALSE(rootCollection->addAsset(folder, 0));
        addProject("P-1", rootCollection);
        addProject("P-2", folder);
        close();

        std::string info = root + "/rootInfo.json.txt";
        // Two scheme numbers meet here. In the info file `storageScheme` 1 is the present layout,
        // and 0 or no value asks for conversion. A composite's own scheme runs the other way:
        // P-OLD is written with 1, the directory layout, while addProject() writes 0.
        bool convert = c.change == Change::SchemeZero || c.change == Change::SchemeMissing;
        if (convert) {
            // Projects of the old layout sit beside the new ones, listed in the root collection.
            writeComposite("P-OLD", 1, "old page bytes");
            open();
            ASSERT_FALSE(context->rootCollection()->addAsset(recordProject("P-OLD", 0), 0));
            close();
            ASSERT_TRUE(ns::FileManager::defaultManager()->writeString(
                c.change == Change::SchemeZero ? "{\"rootGuid\":\"" + rootGuid + "\",\"storageScheme\":0}"
                                               : "{\"rootGuid\":\"" + rootGuid + "\"}",
                info));
        }
        switch (c.change) {
        case Change::DeleteCache:
            // SQLite can keep recent changes in the two side files, so they go with the database.
            // fs::remove on a file that is not there is no error.
            for (auto suffix : {"", "-wal", "-shm"})
                fs::remove(root + "/AssetContextCache.sqlite" + suffix);
            break;
        case Change::OlderSchema:
            // MARKER exists in the database alone and has no folder. If the outdated cache were
            // kept, the list of type 1 rows further down would show it.
            sql("UPDATE Z_METADATA SET value = '0' WHERE key = 'ModelVersion';"
                "INSERT INTO TWKAssetManagedObject (guid, type, creationDate) VALUES ('MARKER', 1, 0);");
            break;
        case Change::NoRootCollection:
            // The info file names a collection that has no folder, and the cache goes too, so its
            // rows cannot supply the root.
            EXPECT_TRUE(ns::FileManager::defaultManager()->writeString(
                "{\"rootGuid\":\"NOT-THERE\",\"storageScheme\":1}", info));
            fs::remove(root + "/AssetContextCache.sqlite");
            break;
        case Change::NoInfoFile:
            fs::remove(info);
            break;
        // The two scheme cases were already prepared above.
        default:
            break;
        }

        ns::ErrorPtr error;
        open(&error);
        // A refused start must not leave a cache file behind. The checks after this block need a
        // root collection, so the case ends here.
        if (c.change == Change::NoRootCollection) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), ns::kCocoaErrorDomain);
            EXPECT_EQ(error->code(), 256);
            for (auto suffix : {"", "-wal", "-shm"})
                EXPECT_FALSE(fs::exists(root + "/AssetContextCache.sqlite" + suffix)) << suffix;
            continue;
        }
        ASSERT_FALSE(error) << error->description();
        if (c.change == Change::NoInfoFile) {
            // Without the info file the old root is unknown: a new GUID is made, the project
            // folders are gone and the cache has only the root's row, "1|0". The error text of
            // `ls` is dropped because the folder itself may be missing, and the count still reads
            // 0.
            EXPECT_NE(context->rootCollection()->guid(), rootGuid);
            EXPECT_EQ(run("ls '" + root + "/projects' 2>/dev/null | wc -l"), "0\n");
            EXPECT_EQ(sql("SELECT count(*), type FROM TWKAssetManagedObject;"), "1|0\n");
            continue;
        }
        EXPECT_EQ(context->rootCollection()->guid(), rootGuid);
        // `ls` sorts by name and the query orders by guid, so one expected text serves for the
        // folders and for the rows.
        std::string projects = convert ? "P-1\nP-2\nP-OLD\n" : "P-1\nP-2\n";
        EXPECT_EQ(run("ls '" + root + "/projects'"), projects);
        EXPECT_EQ(sql("SELECT guid FROM TWKAssetManagedObject WHERE type = 1 ORDER BY guid;"), projects);
        EXPECT_EQ(sql("SELECT count(*) FROM TWKAssetManagedObject WHERE type = 0;"),
                  run("ls '" + root + "/collections' | wc -l"));
        std::string parents = "P-1|" + rootGuid + "\nP-2|C-SUB\n" + (convert ? "P-OLD|" + rootGuid + "\n" : "");
        // `parentAsset` holds the parent's Z_PK, and the join turns it back into a GUID. A project
        // without a parent row would drop out of the join and show up as a missing line.
        EXPECT_EQ(sql("SELECT c.guid, p.guid FROM TWKAssetManagedObject c JOIN TWKAssetManagedObject p "
                      "ON c.parentAsset = p.Z_PK WHERE c.type = 1 ORDER BY c.guid;"),
                  parents);
        EXPECT_EQ(sql("SELECT value FROM Z_METADATA WHERE key = 'ModelVersion';"), "1\n");
        if (convert) {
            EXPECT_EQ(python("import json\nprint(json.load(open('" + info + "'))['storageScheme'])\n"), "1\n");
            // The `current` folder belongs to the old layout and has to be gone, yet the page must
            // survive: its file is compared byte for byte with the source that writeComposite()
            // left in `dir`.
            EXPECT_FALSE(fs::exists(root + "/projects/P-OLD/current"));
            auto old = std::dynamic_pointer_cast<TWKProjectAsset>(context->fetchAsset("P-OLD"));
            ASSERT_TRUE(old && old->dcxComposite());
            auto components = old->dcxComposite()->current()->getAllComponents();
            ASSERT_EQ(components.size(), 1u);
            auto converted = old->dcxComposite()->current()->pathForComponent(*components.front(), nullptr);
            ASSERT_TRUE(converted);
            EXPECT_EQ(run("cmp '" + (dir / "source-P-OLD").string() + "' '" + *converted + "' && echo same"), "same\n");
        }
    }
}

TEST_F(StoreTest, FetchKeepsOneRecordAndDropsRowsWithoutFolders)
{
    open();
    addProject("P-1", context->rootCollection());
    auto first = context->fetchAsset("P-1");
    // Shared pointers compare by address, so this asks for the very same object and not an equal
    // one.
    EXPECT_EQ(context->fetchAsset("P-1"), first);
    EXPECT_TRUE(context->hasAssetWithId("P-1"));
    first = nullptr;
    // With the record gone a fetch reads the folder again.
    auto again = context->fetchAsset("P-1");
    ASSERT_TRUE(again);
    // A live record would be handed back as above, so this reference goes before the folder is
    // deleted and the next fetch has to look on disk.
    again = nullptr;

    std::filesystem::remove_all(root + "/projects/P-1");
    EXPECT_EQ(context->fetchAsset("P-1"), nullptr);
    // The failed fetch removes the row in the context only. The separate sqlite3 process still
    // counts 1 until saveCache() writes the change, and 0 after it.
    EXPECT_EQ(sql("SELECT count(*) FROM TWKAssetManagedObject WHERE guid = 'P-1';"), "1\n");
    EXPECT_FALSE(context->saveCache());
    EXPECT_EQ(sql("SELECT count(*) FROM TWKAssetManagedObject WHERE guid = 'P-1';"), "0\n");
    EXPECT_FALSE(context->hasAssetWithId("P-1"));
    // A GUID never names a path outside the store.
    EXPECT_EQ(context->fetchAsset("../P-1"), nullptr);
}

TEST_F(StoreTest, PendingUploadsCountOnlyProjectRowsThatNeedOne)
{
    open();
    ASSERT_FALSE(context->rootCollection()->addAsset(recordProject("P-1", 1), 0));
    // A saved project has its first commit to push; start from a row without the flag.
    context->fetchAssetManagedObject("P-1")->setValue(false, TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
    EXPECT_FALSE(context->hasPendingUploads());
    // P-1's flag is clear at this point, so the root's row is the one flagged, and a collection
    // must not count as a pending upload.
    auto rootRow = context->fetchAssetManagedObject(context->rootCollection()->guid());
    rootRow->setValue(true, TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
    EXPECT_FALSE(context->hasPendingUploads());
    // Unsaved, and seen.
    context->fetchAssetManagedObject("P-1")->setValue(true, TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
    EXPECT_TRUE(context->hasPendingUploads());
    // Cleared again, so that the next positive answer has to come from P-2.
    context->fetchAssetManagedObject("P-1")->setValue(false, TWKAssetContext::REQUIRES_UPLOAD_ATTRIBUTE());
    // A committed project that never reached the cloud has changes to push.
    addProject("P-2", context->rootCollection());
    EXPECT_TRUE(context->hasPendingUploads());
    // The filter on type leaves out the root's row, which was flagged above.
    EXPECT_EQ(sql("SELECT guid FROM TWKAssetManagedObject WHERE requiresUpload AND type = 1;"), "P-2\n");
}

TEST_F(StoreTest, DatesReadBothPatternsAndWriteTheFirst)
{
    open();
    // A case without seconds must be refused. The second pattern carries no zone letter but is
    // read as UTC too, so the first two texts differ by just the quarter second. A space in place
    // of the T is not accepted.
    struct Case {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {{"2014-03-05T10:20:30Z", 1394014830.0},
                 {"2014-03-05T10:20:30.250", 1394014830.25},
                 {"2014-03-05 10:20:30", std::nullopt},
                 {"", std::nullopt}};
    for (auto& c : cases) {
        auto date = context->parseDate(std::string(c.text));
        ASSERT_EQ(date.has_value(), c.seconds.has_value()) << c.text;
        if (date) {
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), *c.seconds) << c.text;
        }
    }
    // The first pattern has no fraction, so the .25 is lost in the text.
    EXPECT_EQ(context->dateToString(ns::Date::dateWithTimeIntervalSince1970(1394014830.25)), "2014-03-05T10:20:30Z");
    EXPECT_FALSE(context->parseDate(std::nullopt));
    EXPECT_FALSE(context->dateToString(std::nullopt));
}

TEST_F(StoreTest, ConversionIsNeededOnlyForAReadableInfoFileOfAnotherScheme)
{
    // No store is opened; the function takes a path, and SetUp() does not create `root`.
    fs::create_directories(root);
    std::string info = root + "/rootInfo.json.txt";
    // A missing or unparsable file asks for no conversion, since there is no scheme to judge. A
    // readable one does unless the scheme is the number 1; the last case, with the text "1" and no
    // root, asks for it as well.
    struct Case {
        const char* content;
        bool needed;
    } cases[] = {{nullptr, false},
                 {"not json", false},
                 {"{\"rootGuid\":\"G\",\"storageScheme\":1}", false},
                 {"{\"rootGuid\":\"G\",\"storageScheme\":0}", true},
                 {"{\"rootGuid\":\"G\"}", true},
                 {"{\"storageScheme\":\"1\"}", true}};
    for (auto& c : cases) {
        fs::remove(info);
        if (c.content) {
            EXPECT_TRUE(ns::FileManager::defaultManager()->writeString(c.content, info));
        }
        EXPECT_EQ(TWKAssetContext::storageRequiresConversion(root), c.needed) << (c.content ? c.content : "none");
    }
}

// The info file is replaced in one step: a write that fails leaves the old one, and the store opens.
TEST_F(StoreTest, AFailedRootInfoWriteKeepsTheStore)
{
    open();
    addProject("P-1", context->rootCollection());
    std::string info = root + "/rootInfo.json.txt";
    auto before = run("cat '" + info + "'");

    // Files may not grow past a few bytes while the info file is written.
    struct rlimit saved;
    // The limit holds for every file the process writes, the cache included, so it surrounds just
    // the one call.
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails instead, and the error can come back to the caller.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Only the soft limit is lowered; an ordinary process could not raise a lowered hard limit
    // again.
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    auto error = context->saveRootCollectionGUID();
    // Limit and signal are restored before the first check, because a failing ASSERT_ leaves the
    // function and later tests would inherit both.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 512);
    EXPECT_EQ(run("cat '" + info + "'"), before);
    close();
    open();
    EXPECT_EQ(context->rootCollection()->assetCount(), 1);
    EXPECT_TRUE(context->fetchAsset("P-1"));
}

TEST_F(StoreTest, ShutdownDropsTheConnectionAndKeepsLocalWork)
{
    open();
    EXPECT_TRUE(context->dcxService());
    context->shutdown();
    EXPECT_FALSE(context->dcxService());
    // After shutdown() a project can still be written, saved and added; the helper checks each of
    // these steps itself.
    addProject("P-1", context->rootCollection());
    EXPECT_EQ(context->rootCollection()->assetCount(), 1);
}

// A cache file the store cannot open goes with the failed start, so the next start rebuilds it.
TEST_F(StoreTest, AnUnreadableCacheIsRemovedAndRebuiltAtTheNextStart)
{
    open();
    addProject("P-1", context->rootCollection());
    close();
    std::string cache = root + "/AssetContextCache.sqlite";
    // The side files go as well, so that no leftover changes are read together with the fake
    // database.
    for (auto suffix : {"", "-wal", "-shm"})
        fs::remove(cache + suffix);
    EXPECT_TRUE(
        ns::FileManager::defaultManager()->writeString("this is not a database file, whatever its name says", cache));
    ns::ErrorPtr error;
    // This start fails and removes the bad file. The one after it finds no cache, reads the
    // folders and has P-1 back.
    open(&error);
    EXPECT_TRUE(error);
    EXPECT_FALSE(fs::exists(cache));
    close();
    open();
    EXPECT_EQ(context->rootCollection()->assetCount(), 1);
    EXPECT_EQ(sql("SELECT guid FROM TWKAssetManagedObject WHERE type = 1;"), "P-1\n");
}
