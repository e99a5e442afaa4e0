/*
 * Checks how a collection keeps its ordered child list in step with its manifest, the database
 * rows, the change count and the posted notifications. Each test builds projects and collections
 * in a fresh store, runs adds, moves, removals or sorts, then compares the state in memory with
 * files and SQL results. A recorder subscribed to chosen collections turns their notifications
 * into short strings, so that order and indices can be compared as lists. Steps within a test
 * build on each other, so the expected lists and counts accumulate.
 */
#include "AssetTestSupport.h"

#include <map>

using namespace assettest;

namespace {

// What the private centre posted, in order, as "name index" or "name from>to".
struct Posts {
    // Registers for four notification names on each collection and labels every post with the GUID
    // of the collection it was registered on. The observer key is this object's address, which the
    // destructor uses to unregister, so an instance must stay where it was constructed. The
    // callbacks hold the collection by shared pointer and read its GUID when the post arrives.
    explicit Posts(const std::vector<std::shared_ptr<TWKCollectionAsset>>& collections)
    {
        for (auto& c : collections)
            for (auto name : {kTWKAssetAddedNotification, kTWKAssetRemovedNotification, kTWKAssetMovedNotification,
                              kTWKAssetsReorderedNotification})
                c->addObserver(
                    this, [this, c, name](const ns::Notification& n) { record(c->guid(), name, n); }, name);
        watched = collections;
    }
    ~Posts() { TWKAsset::notificationCenter().removeObserver(this); }
    void record(const std::string& guid, const std::string& name, const ns::Notification& n)
    {
        // Only these four names are registered, so the throwing lookup with at() finds a label for
        // each of them.
        static const std::map<std::string, std::string> labels = {{kTWKAssetAddedNotification, "Added"},
                                                                  {kTWKAssetRemovedNotification, "Removed"},
                                                                  {kTWKAssetMovedNotification, "Moved"},
                                                                  {kTWKAssetsReorderedNotification, "Reordered"}};
        std::string text = guid + " " + labels.at(name);
        // Added and Removed carry one index, giving "GUID Added 0". Moved carries a source and a
        // destination, giving "GUID Moved 0>3". Reordered has neither and stays "GUID Reordered".
        // The destination is read only once the source is present, so the two must come together.
        if (n.userInfo && n.userInfo->containsKey(kTWKAssetIndexKey))
            text += " " + std::to_string(n.userInfo->objectForKey(kTWKAssetIndexKey).unsignedValue());
        if (n.userInfo && n.userInfo->containsKey(kTWKAssetSrcIndexKey))
            text += " " + std::to_string(n.userInfo->objectForKey(kTWKAssetSrcIndexKey).unsignedValue()) + ">" +
                    std::to_string(n.userInfo->objectForKey(kTWKAssetDstIndexKey).unsignedValue());
        seen.push_back(text);
    }
    // Empties the record while returning it, so each call covers only the posts since the previous
    // one.
    std::vector<std::string> take() { return std::exchange(seen, {}); }

    std::vector<std::string> seen;
    std::vector<std::shared_ptr<TWKCollectionAsset>> watched;
};

std::vector<std::string> guidsOf(const TWKCollectionAsset& c)
{
    return c.assets();
}

} // namespace

class CollectionTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        open();
        rootCollection = context->rootCollection();
    }
    void TearDown() override
    {
        // Lets go of the fixture's reference before the base class tears down the store.
        rootCollection = nullptr;
        StoreTest::TearDown();
    }
    // Creates a collection, makes it known to the context and saves it. It has no parent yet: a
    // test that needs one adds it itself. A null error means success, hence the EXPECT_FALSE.
    std::shared_ptr<TWKCollectionAsset> collection(const std::string& guid)
    {
        auto c =
            TWKCollectionAsset::initWithMimetype(std::string(kTWKQJStorageCollectionType), guid, std::nullopt, context);
        context->assetAcquired(c);
        EXPECT_FALSE(c->save());
        return c;
    }
    // Reduces an error to its model code. The result is -1 for null and also for an error of
    // another domain, so the tests pair it with checks of the list and the count.
    long code(const ns::ErrorPtr& error)
    {
        return error && error->domain() == kTWKAssetModelErrorDomain ? error->code() : -1;
    }

    std::shared_ptr<TWKCollectionAsset> rootCollection;
};

TEST_F(CollectionTest, AddingMovingAndRemovingInAnUnsortedCollection)
{
    auto a = recordProject("A", 1), b = recordProject("B", 2), c = recordProject("C", 3), d = recordProject("D", 4);
    Posts posts({rootCollection});
    // The steps run in order on one collection. A move's destination counts positions after the
    // asset has been taken out: moving 0 to 3 in B, A, C, D leaves A, C, D, and B then goes in at
    // 3. That is why a move to 4 fails with four children, while an add at the count succeeds.
    // Adding a child already present succeeds without moving it.
    struct Step {
        std::function<ns::ErrorPtr()> action;
        long code;
        std::vector<std::string> list;
        std::vector<std::string> posted;
        // Running total of changes. Refused calls and calls that change nothing leave it as it was
        // and post nothing.
        std::uint64_t count;
    } steps[] = {
        {[&] { return rootCollection->addAsset(a, 0); }, -1, {"A"}, {"ROOT Added 0"}, 1},
        {[&] { return rootCollection->addAsset(b, 0); }, -1, {"B", "A"}, {"ROOT Added 0"}, 2},
        {[&] { return rootCollection->addAsset(c, 2); }, -1, {"B", "A", "C"}, {"ROOT Added 2"}, 3},
        // The count itself appends; beyond it is out of range.
        {[&] { return rootCollection->addAsset(d, 4); }, 3, {"B", "A", "C"}, {}, 3},
        {[&] { return rootCollection->addAsset(d, 3); }, -1, {"B", "A", "C", "D"}, {"ROOT Added 3"}, 4},
        {[&] { return rootCollection->addAsset(a, 0); }, -1, {"B", "A", "C", "D"}, {}, 4},
        {[&] { return rootCollection->moveAssetAtIndex(0, 3); }, -1, {"A", "C", "D", "B"}, {"ROOT Moved 0>3"}, 5},
        {[&] { return rootCollection->moveAssetAtIndex(2, 2); }, -1, {"A", "C", "D", "B"}, {}, 5},
        {[&] { return rootCollection->moveAssetAtIndex(1, 4); }, 3, {"A", "C", "D", "B"}, {}, 5},
        {[&] { return rootCollection->removeAsset(c); }, -1, {"A", "D", "B"}, {"ROOT Removed 1"}, 6},
        {[&] { return rootCollection->removeAsset(c); }, -1, {"A", "D", "B"}, {}, 6},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        auto& s = steps[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(code(s.action()), s.code);
        EXPECT_EQ(guidsOf(*rootCollection), s.list);
        auto posted = posts.take();
        // The root's GUID is not written into the table, so it is swapped for a fixed word.
        // Cutting by length works because only the root is watched and each text starts with its
        // GUID.
        for (auto& p : posted)
            p.replace(0, rootCollection->guid().size(), "ROOT");
        EXPECT_EQ(posted, s.posted);
        EXPECT_EQ(rootCollection->assetsChangedCount(), s.count);
    }
    // A removed project that no collection holds is deleted with its folder and row.
    EXPECT_TRUE(c->isDeleted());
    EXPECT_FALSE(fs::exists(root + "/projects/C"));
    EXPECT_EQ(sql("SELECT guid FROM TWKAssetManagedObject WHERE type = 1 ORDER BY guid;"), "A\nB\nD\n");
    // The manifest holds the order, the rows the membership.
    EXPECT_EQ(python("import json\nprint(json.load(open('" + root + "/collections/" + rootCollection->guid() +
                     "/manifest'))['childAssets'])\n"),
              "['A', 'D', 'B']\n");
    // A, B and D point to the root; the root's own row has no parent.
    EXPECT_EQ(sql("SELECT count(*) FROM TWKAssetManagedObject WHERE parentAsset IS NOT NULL;"), "3\n");
}

TEST_F(CollectionTest, OtherContextsAndCyclesAreRefused)
{
    auto sub = collection("SUB");
    auto subsub = collection("SUBSUB");
    ASSERT_FALSE(rootCollection->addAsset(sub, 0));
    ASSERT_FALSE(sub->addAsset(subsub, 0));
    EXPECT_EQ(code(sub->addAsset(sub, 0)), 2);
    // The chain is now root, SUB, SUBSUB. Putting the root under SUBSUB would close a loop over
    // three levels, so the check has to look past the direct parent.
    EXPECT_EQ(code(subsub->addAsset(rootCollection, 0)), 2);
    EXPECT_EQ(code(subsub->addAsset(sub, 0)), 2);

    auto other = TWKAssetContext::createContextAtPath((dir / "other").string(), "user", 1, nullptr, "client",
                                                      kProjectType, "metadata", "voruzapelloc", "pelloc", {}, nullptr);
    auto stranger = TWKProjectAsset::initWithMimetype(std::string(kProjectType), std::string("X"), std::nullopt, other);
    EXPECT_EQ(code(rootCollection->addAsset(stranger, 0)), 1);
    EXPECT_EQ(guidsOf(*rootCollection), std::vector<std::string>{"SUB"});
    // Only adding SUB counted here. The refused calls did not, and adding SUBSUB changed SUB's
    // count rather than the root's.
    EXPECT_EQ(rootCollection->assetsChangedCount(), 1u);
}

TEST_F(CollectionTest, SortedCollectionsInsertByCreationDateNewestFirst)
{
    // The second argument sets the creation date, so a larger number means a newer project.
    auto older = recordProject("OLD", 100), newer = recordProject("NEW", 300);
    auto tieA = recordProject("TIE-A", 200), tieB = recordProject("TIE-B", 200), mid = recordProject("MID", 250);
    ASSERT_FALSE(rootCollection->addAsset(older, 0));
    ASSERT_FALSE(rootCollection->addAsset(tieA, 0));
    ASSERT_FALSE(rootCollection->addAsset(newer, 0));
    EXPECT_EQ(guidsOf(*rootCollection), (std::vector<std::string>{"NEW", "TIE-A", "OLD"}));

    Posts posts({rootCollection});
    rootCollection->setSortedByCreationDate(true);
    EXPECT_EQ(guidsOf(*rootCollection), (std::vector<std::string>{"NEW", "TIE-A", "OLD"}));
    // Inserting at 0 had already produced newest-first order, yet switching sorting on still posts
    // and raises the count from 3 to 4.
    EXPECT_EQ(posts.take(), std::vector<std::string>{rootCollection->guid() + " Reordered"});
    EXPECT_EQ(rootCollection->assetsChangedCount(), 4u);

    // The index is ignored: a new asset goes before the first child that is not newer, ties included.
    ASSERT_FALSE(rootCollection->addAsset(tieB, 0));
    // Index 99 would be out of range in an unsorted collection. With date 250, MID passes NEW at
    // 300 and stops before TIE-B at 200, so it lands at 1.
    ASSERT_FALSE(rootCollection->addAsset(mid, 99));
    EXPECT_EQ(guidsOf(*rootCollection), (std::vector<std::string>{"NEW", "MID", "TIE-B", "TIE-A", "OLD"}));
    // Sorting puts equal dates in descending GUID order.
    ASSERT_FALSE(rootCollection->sortChildAssets());
    EXPECT_EQ(guidsOf(*rootCollection), (std::vector<std::string>{"NEW", "MID", "TIE-B", "TIE-A", "OLD"}));
    // Moves do nothing, even with bad indices.
    EXPECT_FALSE(rootCollection->moveAssetAtIndex(0, 40));
    // Four plus the two adds. Neither the re-sort that kept the order nor the ignored move
    // counted.
    EXPECT_EQ(rootCollection->assetsChangedCount(), 6u);

    // A child without a row drops out of a re-sort.
    context->cacheContext()->deleteObject(context->fetchAssetManagedObject("MID"));
    ASSERT_FALSE(rootCollection->sortChildAssets());
    EXPECT_EQ(guidsOf(*rootCollection), (std::vector<std::string>{"NEW", "TIE-B", "TIE-A", "OLD"}));
}

TEST_F(CollectionTest, MovingFromAnotherCollectionPostsBothAndKeepsTheProject)
{
    auto sub = collection("SUB");
    ASSERT_FALSE(rootCollection->addAsset(sub, 0));
    auto project = recordProject("P", 1);
    ASSERT_FALSE(sub->addAsset(project, 0));
    Posts posts({rootCollection, sub});
    // Adding a project that sits in another collection moves it. Index 1 is the end of the root's
    // list, as SUB takes 0.
    ASSERT_FALSE(rootCollection->addAsset(project, 1));
    EXPECT_EQ(posts.take(), (std::vector<std::string>{"SUB Removed 0", rootCollection->guid() + " Added 1"}));
    // Leaving SUB does not delete the project as a plain removal would, because it has a new
    // parent.
    EXPECT_FALSE(project->isDeleted());
    EXPECT_TRUE(fs::exists(root + "/projects/P"));
    EXPECT_EQ(project->parentCollection(), rootCollection);
    EXPECT_EQ(sub->assetCount(), 0);
    // One for the add and one for the project being taken away.
    EXPECT_EQ(sub->assetsChangedCount(), 2u);
    // The parent column holds the primary key of another row in the same table, so a self join is
    // needed to get the parent's GUID.
    EXPECT_EQ(sql("SELECT p.guid FROM TWKAssetManagedObject c JOIN TWKAssetManagedObject p ON c.parentAsset = p.Z_PK "
                  "WHERE c.guid = 'P';"),
              rootCollection->guid() + "\n");
}

TEST_F(CollectionTest, AFailedSaveRestoresTheListAndPostsNothing)
{
    auto a = recordProject("A", 1), b = recordProject("B", 2), c = recordProject("C", 3);
    ASSERT_FALSE(rootCollection->addAsset(a, 0));
    ASSERT_FALSE(rootCollection->addAsset(b, 1));
    std::string manifest = root + "/collections/" + rootCollection->guid() + "/manifest";
    auto before = run("cat '" + manifest + "'");
    // A folder where the manifest file must go fails every save.
    fs::rename(manifest, manifest + ".saved");
    // The inner folder keeps the blocking folder from being empty, so a file cannot be renamed
    // over it.
    fs::create_directories(manifest + "/blocker");
    Posts posts({rootCollection});
    // Each action must return an error. The sort setter returns none, so its entry reads the flag
    // back and makes an error if the flag stayed off.
    std::vector<std::function<ns::ErrorPtr()>> actions = {
        [&] { return rootCollection->addAsset(c, 0); },
        [&] { return rootCollection->removeAsset(a); },
        [&] { return rootCollection->moveAssetAtIndex(0, 1); },
        [&] { return rootCollection->updateGuid("A", "Z"); },
        [&] {
            rootCollection->setSortedByCreationDate(true);
            return rootCollection->sortedByCreationDate() ? nullptr : ns::Error::create("refused", 0);
        },
    };
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Every failure must restore A, B, since the next action starts from that list.
        EXPECT_TRUE(actions[i]()) << i;
        EXPECT_EQ(guidsOf(*rootCollection), (std::vector<std::string>{"A", "B"})) << i;
    }
    EXPECT_FALSE(rootCollection->sortedByCreationDate());
    EXPECT_TRUE(posts.take().empty());
    EXPECT_EQ(rootCollection->assetsChangedCount(), 2u);
    EXPECT_FALSE(a->isDeleted());
    // The blocking folder has to go first, because a file cannot be renamed onto a folder.
    fs::remove_all(manifest);
    fs::rename(manifest + ".saved", manifest);
    EXPECT_EQ(run("cat '" + manifest + "'"), before);
}

TEST_F(CollectionTest, ManifestsReadBackAndToleratePartsMissing)
{
    auto sub = collection("SUB");
    ASSERT_FALSE(sub->addAsset(recordProject("A", 1), 0));
    auto reread = TWKCollectionAsset::initFromManifestWithGuid("SUB", context);
    EXPECT_EQ(reread->assets(), std::vector<std::string>{"A"});
    EXPECT_EQ(reread->mimetype(), kTWKQJStorageCollectionType);
    EXPECT_EQ(context->dateToString(reread->creationDate()), context->dateToString(sub->creationDate()));

    std::string manifest = root + "/collections/SUB/manifest";
    // Entries that are not strings are dropped and duplicates keep their first place, so X, 7, X,
    // Y reads as X, Y. A type that is not a string reads as empty, and text that is not a JSON
    // object gives an empty collection.
    struct Case {
        const char* text;
        std::vector<std::string> children;
        const char* type;
    } cases[] = {
        {"{\"type\":\"t\",\"created\":\"garbage\"}", {}, "t"},
        {"{\"childAssets\":[\"X\",7,\"X\",\"Y\"],\"type\":5}", {"X", "Y"}, ""},
        {"not json", {}, ""},
        {"[1,2]", {}, ""},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(ns::FileManager::defaultManager()->writeString(c.text, manifest));
        // None of the cases has a usable creation date, so reading falls back to the current time,
        // which cannot be earlier than this moment.
        auto before = ns::Date::now();
        auto read = TWKCollectionAsset::initFromManifestWithGuid("SUB", context);
        EXPECT_EQ(read->assets(), c.children) << c.text;
        EXPECT_EQ(read->mimetype(), c.type) << c.text;
        EXPECT_GE(read->creationDate(), before) << c.text;
    }
}

TEST_F(CollectionTest, DeletingACollectionDeletesChildrenLeftWithoutParent)
{
    auto sub = collection("SUB");
    ASSERT_FALSE(rootCollection->addAsset(sub, 0));
    auto project = recordProject("P", 1);
    ASSERT_FALSE(sub->addAsset(project, 0));
    // SUB is the only parent of P, so P goes with it, folder and row included.
    sub->deleteAsset();
    EXPECT_TRUE(project->isDeleted());
    EXPECT_TRUE(sub->isDeleted());
    EXPECT_FALSE(fs::exists(root + "/collections/SUB"));
    EXPECT_FALSE(fs::exists(root + "/projects/P"));
    // The row left is the root's.
    EXPECT_EQ(sql("SELECT count(*) FROM TWKAssetManagedObject;"), "1\n");
}
