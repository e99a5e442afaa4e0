/*
 * Checks VoruzaDCXComposite by itself, with no transfer: how it opens from a folder, what each
 * factory answers, where its files lie under both storage schemes, and how it holds its controller
 * and branches. The tests that need existing files have a python script write manifests into a
 * TempDir, then open the folder and compare ids, hrefs and etags with what the script wrote. The
 * others build composites from names, hrefs or in-memory manifests. Several calls differ just in
 * their last arguments, and the overload these pick decides the result, so argument types such as
 * 0L and nullptr matter here.
 */
#include "CompositeTestSupport.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageDirectories.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"
#include "platform/foundation/objects/Exception.h"

#include <cmath>

using namespace dcxtest;

namespace {

constexpr const char* kHref = "/assets/projects/P-1";

} // namespace

TEST(CompositeTest, OpensFoldersThatPythonBuilds)
{
    TempDir dir;
    // The folder names can mislead: current/manifest is a scheme 0 folder called "current" with
    // its manifest at the top, while classic/current/manifest is the scheme 1 layout, with a
    // "current" folder inside the composite. Comparing the output with "ok" ends the test here if
    // the script fails, before any missing folder can look like a composite error.
    ASSERT_EQ(py(dir, R"PY(
manifest('current/manifest', cid='CUR', href='/assets/cur', etag='"e"')
manifest('pulled/pull.manifest', cid='PULLED', href='/assets/pulled', collab='sharedWithUser')
os.makedirs(os.path.join(D, 'empty'))
manifest('classic/current/manifest', cid='CLASSIC')
print('ok')
)PY"),
              "ok\n");

    struct Case {
        const char* folder;
        long scheme;
        // When given, these take the place of what the manifest says: the third row opens the same
        // "pulled" folder as the second but expects GIVEN and /given rather than PULLED and
        // /assets/pulled.
        std::optional<std::string> href, id;
        bool opens;
        const char* currentId;  // the current manifest's id, or null for no current branch
        const char* expectedId; // the composite's id
        const char* expectedHref;
    } cases[] = {
        {"current", 0, std::nullopt, std::nullopt, true, "CUR", "CUR", "/assets/cur"},
        {"pulled", 0, std::nullopt, std::nullopt, true, nullptr, "PULLED", "/assets/pulled"},
        {"pulled", 0, std::string("/given"), std::string("GIVEN"), true, nullptr, "GIVEN", "/given"},
        {"empty", 0, std::nullopt, std::nullopt, false, nullptr, nullptr, nullptr},
        // The designated initialiser still opens old folders of the directories scheme.
        {"classic", 1, std::nullopt, std::nullopt, true, "CLASSIC", "CLASSIC", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Declared inside the loop so that each case starts with a null error; the check that a
        // successful open leaves it null depends on this.
        ns::ErrorPtr error;
        auto composite = VoruzaDCXComposite::createWithPath(dir / c.folder, c.scheme, c.href, c.id, nullptr, &error);
        if (!c.opens) {
            EXPECT_EQ(composite, nullptr);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->domain(), VoruzaDCXErrorDomain);
            EXPECT_EQ(error->code(), VoruzaDCXErrorManifestUnreadable);
            continue;
        }
        ASSERT_NE(composite, nullptr) << (error ? error->description() : "");
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(composite->compositeId(), std::string(c.expectedId));
        // A null expectedHref stands for an absent href, as in the classic folder, whose manifest
        // was written without one.
        EXPECT_EQ(composite->href(), c.expectedHref ? std::optional<std::string>(c.expectedHref) : std::nullopt);
        if (c.currentId) {
            ASSERT_NE(composite->manifest(), nullptr);
            EXPECT_EQ(composite->manifest()->compositeId(), c.currentId);
            EXPECT_TRUE(composite->currentBranchCommittedAtDate());
        } else {
            // With just a pull.manifest on disk the composite still opens, but has no current
            // branch, so its id, href and collaboration type have to be found without one.
            EXPECT_EQ(composite->current(), nullptr);
            ASSERT_NE(composite->pulled(), nullptr);
            EXPECT_EQ(composite->collaborationType(), VoruzaDCXCollaborationTypeSharedWithUser);
        }
    }

    // Scheme 1 through the public initialisers: refused with 27.
    ns::ErrorPtr error;
    EXPECT_EQ(VoruzaDCXComposite::createWithPath(dir / "classic", 1, &error), nullptr);
    EXPECT_EQ(errorCode(error), VoruzaDCXErrorUnsupportedStorageScheme);
    EXPECT_EQ(details(error), "VoruzaDCXLocalStorageSchemeDirectories is no longer supported.");
    // Cleared so that the code checked after the next call can only come from that call.
    error = nullptr;
    EXPECT_EQ(VoruzaDCXComposite::compositeFromPath(dir / "classic", 1, nullptr, &error), nullptr);
    EXPECT_EQ(errorCode(error), VoruzaDCXErrorUnsupportedStorageScheme);
    EXPECT_EQ(VoruzaDCXComposite::createWithHref(kHref, std::string("X"), 1L), nullptr);
    EXPECT_EQ(VoruzaDCXComposite::createWithName("n", "t", dir / "x", 1, std::nullopt, std::nullopt, nullptr), nullptr);
    // Same arguments as the call above except for the trailing nullptr. That argument selects the
    // overload that refuses scheme 1; without it the composite is made.
    EXPECT_NE(VoruzaDCXComposite::createWithName("n", "t", dir / "x", 1, std::nullopt), nullptr);
}

TEST(CompositeTest, HrefFactoriesAnswerBoundOnlyForTheUnloadedHandle)
{
    TempDir dir;
    // The last argument chooses the kind of composite: nullptr gives one with an empty manifest
    // ready to be filled, while 0L, used further down, gives a handle with no manifest at all.
    auto forPull = VoruzaDCXComposite::compositeFromHref(kHref, std::string("P-1"), dir / "a", nullptr);
    ASSERT_NE(forPull, nullptr);
    auto manifest = forPull->manifest();
    ASSERT_NE(manifest, nullptr) << "a fresh manifest to receive the pull";
    EXPECT_TRUE(manifest->isDirty());
    EXPECT_FALSE(manifest->name());
    EXPECT_FALSE(manifest->type());
    EXPECT_TRUE(manifest->allComponents().empty());
    EXPECT_TRUE(manifest->children().empty());
    EXPECT_EQ(manifest->compositeHref(), std::string(kHref));
    EXPECT_EQ(forPull->compositeId(), std::string("P-1"));
    EXPECT_FALSE(forPull->isBound()) << "no etag until a pull or push";
    // Every other caller keeps the name-and-type rule.
    EXPECT_EQ(VoruzaDCXManifest::manifestWithName(std::nullopt, std::nullopt), nullptr);
    EXPECT_EQ(
        VoruzaDCXComposite::compositeWithName(std::nullopt, "t", dir / "b", std::string("X"), std::nullopt, nullptr),
        nullptr);

    auto unloaded = VoruzaDCXComposite::compositeFromHref(kHref, std::string("P-1"), dir / "a", 0L);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_EQ(unloaded->manifest(), nullptr);
    EXPECT_EQ(unloaded->current(), nullptr);
    // The handle has an href and no manifest, and answers bound. The composite above has an href
    // too, but its manifest holds no etag, so it answers unbound.
    EXPECT_TRUE(unloaded->isBound());
    EXPECT_EQ(unloaded->path(), dir / "a");

    // A storage resource gives the href and, by its name, the id.
    auto resource = VoruzaStorageResourceItem::resourceFromHref("/assets/projects/Project%201");
    auto fromResource = VoruzaDCXComposite::compositeFromResource(*resource, dir / "c", 0L);
    // The id is the percent-decoded last part of the path, "Project 1", while the href keeps its
    // encoded form "Project%201".
    EXPECT_EQ(fromResource->compositeId(), std::string("Project 1"));
    EXPECT_EQ(fromResource->href(), std::string("/assets/projects/Project%201"));
}

TEST(CompositeTest, NewCompositeIsUnmodifiedAndDirtyWithNothingCommitted)
{
    TempDir dir;
    auto composite =
        VoruzaDCXComposite::compositeWithName("Doc", "application/vnd.test+dcx", dir / "new", 0, std::string("NEW-1"));
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->compositeId(), std::string("NEW-1"));
    // The state and the dirty flag are separate: a composite that was never written is dirty yet
    // has the state unmodified. The committed state and date stay empty because no commit has
    // taken place.
    EXPECT_EQ(composite->current()->compositeState(), std::string(VoruzaDCXAssetStateUnmodified));
    EXPECT_TRUE(composite->current()->isDirty());
    EXPECT_FALSE(composite->committedCompositeState());
    EXPECT_FALSE(composite->currentBranchCommittedAtDate());
    EXPECT_FALSE(exists(dir / "new")) << "nothing is written before the first commit";
    EXPECT_TRUE(composite->initializeMetadataFromManifest());
    EXPECT_TRUE(composite->autoRemoveUnusedLocalFiles());
    EXPECT_FALSE(composite->lockImmutableComponents());

    // Sets the date without a commit, so the optional that was empty above can be dereferenced on
    // the next line.
    composite->updateCurrentBranchCommittedDate();
    double seconds = composite->currentBranchCommittedAtDate()->timeIntervalSince1970();
    EXPECT_EQ(seconds, std::floor(seconds)) << "the committed date is kept in whole seconds";

    // Binding through the manifest: a second href raises until the binding is reset.
    composite->setHref(std::string(kHref));
    EXPECT_THROW(composite->setHref(std::string("/other")), ns::InternalInconsistencyException);
    composite->resetBinding();
    EXPECT_FALSE(composite->href());
    // Copied out before the reset, because the comparison needs the old id after the composite has
    // taken a new one.
    std::string before = *composite->compositeId();
    composite->resetIdentity();
    EXPECT_NE(composite->compositeId(), before);
}

TEST(CompositeTest, PathTablesOfBothSchemes)
{
    const std::string root = "/data/c";
    struct Row {
        // A pointer to member lets one row call the same accessor on all three composites below. A
        // null name means that the accessor must answer nullopt, as the three classic paths do
        // under scheme 0.
        std::optional<std::string> (VoruzaDCXComposite::*path)() const;
        const char *scheme0, *scheme1;
    } rows[] = {
        {&VoruzaDCXComposite::currentManifestPath, "manifest", "current/manifest"},
        {&VoruzaDCXComposite::baseManifestPath, "manifest.base", "base/manifest"},
        {&VoruzaDCXComposite::pulledManifestPath, "pull.manifest", "pull/manifest"},
        {&VoruzaDCXComposite::pulledManifestBasePath, "pull.manifest.base", "pull/manifest.base"},
        {&VoruzaDCXComposite::pushedManifestPath, "push.manifest", "push/manifest"},
        {&VoruzaDCXComposite::pushedManifestBasePath, "push.manifest.base", "push/manifest.base"},
        {&VoruzaDCXComposite::pushJournalPath, "push.journal", "push/journal"},
        {&VoruzaDCXComposite::clientDataPath, "clientdata", "clientdata"},
        {&VoruzaDCXComposite::classicCurrentComponentsPath, nullptr, "current"},
        {&VoruzaDCXComposite::classicPullComponentsPath, nullptr, "pull"},
        {&VoruzaDCXComposite::classicPushComponentsPath, nullptr, "push"},
    };
    auto manifest = manifestFrom(R"({"manifest-format-version":5,"id":"M","name":"n","type":"t"})");
    ASSERT_NE(manifest, nullptr);
    // The trailing slash is deliberate: the expected paths have a single one, such as
    // /data/c/manifest, so the composite must not double it.
    auto cow = VoruzaDCXComposite::createWithManifest(manifest, root + "/", 0);
    // Given a copy so that the two composites do not share one manifest object.
    auto classic = VoruzaDCXComposite::createWithManifest(manifest->copy(), root, 1);
    auto unplaced = VoruzaDCXComposite::createWithHref(kHref, std::string("X"), 0L);
    EXPECT_EQ(cow->localStorage(), VoruzaDCXLocalStorageCopyOnWrite::instance());
    EXPECT_EQ(classic->localStorage(), VoruzaDCXLocalStorageDirectories::instance());
    // A scheme number that is neither 0 nor 1 falls back to copy-on-write.
    EXPECT_EQ(VoruzaDCXUtils::localStorageClassForScheme(7), VoruzaDCXLocalStorageCopyOnWrite::instance());
    EXPECT_TRUE(cow->localComponentAssetsAreImmutable());
    EXPECT_FALSE(classic->localComponentAssetsAreImmutable());
    for (const auto& row : rows) {
        auto expect = [&](const char* name) {
            return name ? std::optional<std::string>(root + "/" + name) : std::nullopt;
        };
        // The label is scheme1 in all three checks because it is set in every row, whereas scheme0
        // is null in the last three.
        EXPECT_EQ(((*cow).*row.path)(), expect(row.scheme0)) << row.scheme1;
        EXPECT_EQ(((*classic).*row.path)(), expect(row.scheme1)) << row.scheme1;
        EXPECT_EQ(((*unplaced).*row.path)(), std::nullopt) << row.scheme1;
    }
    EXPECT_EQ(unplaced->current(), nullptr);
    EXPECT_EQ(unplaced->pulled(), nullptr);
    EXPECT_EQ(unplaced->base(), nullptr);
}

TEST(CompositeTest, ControllerCanBeSetAgainButNotReplacedWhileAlive)
{
    auto first = dcxtesting::RecordingDCXController::create();
    auto composite = VoruzaDCXComposite::createWithHref(kHref, std::string("X"), first);
    EXPECT_EQ(composite->controller(), first);
    EXPECT_NO_THROW(composite->setController(first));
    auto second = dcxtesting::RecordingDCXController::create();
    try {
        composite->setController(second);
        ADD_FAILURE() << "no raise";
    } catch (const ns::InvalidArgumentException& e) {
        EXPECT_STREQ(e.what(), "Reassigning the controller property is prohibited.");
    }
    // The refused assignment must leave the earlier controller in place.
    EXPECT_EQ(composite->controller(), first);
    // Dropping the test's own pointer is enough to free the place, so the composite does not keep
    // its controller alive; whoever creates the controller must hold it.
    first.reset();
    EXPECT_NO_THROW(composite->setController(second)) << "a released controller no longer holds the place";
    EXPECT_EQ(composite->controller(), second);
}

TEST(CompositeTest, BranchAccessorsLoadLazilyAndUpdatesKeepThemInStep)
{
    TempDir dir;
    // The three files share an id and differ in etag, so the etag an accessor returns shows which
    // file it read.
    ASSERT_EQ(py(dir, R"PY(
manifest('c/manifest', cid='C-1', etag='"cur"')
manifest('c/manifest.base', cid='C-1', etag='"base"')
manifest('c/push.manifest', cid='C-1', etag='"pushed"')
print('ok')
)PY"),
              "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->base()->etag(), std::string("\"base\""));
    EXPECT_EQ(composite->localCommitted()->etag(), std::string("\"cur\""));
    EXPECT_EQ(composite->pulled(), nullptr);
    ASSERT_NE(composite->pushed(), nullptr);
    EXPECT_EQ(composite->pushed()->weakComposite(), composite);

    composite->discardPushedManifest();
    EXPECT_FALSE(exists(dir / "c/push.manifest"));
    EXPECT_EQ(composite->pushed(), nullptr);

    auto copy = composite->copyCommittedManifestWithError(nullptr);
    ASSERT_NE(copy, nullptr);
    // The copy must be a separate object, so that changing it cannot alter the committed branch.
    EXPECT_NE(copy, composite->localCommitted()->manifest());
    EXPECT_EQ(copy->etag(), std::string("\"cur\""));

    // The edit stays in memory: the committed state, checked next, still describes what is on
    // disk.
    composite->current()->manifest()->setName("Edited");
    EXPECT_EQ(composite->committedCompositeState(), std::string(VoruzaDCXAssetStateUnmodified));
    composite->updateCurrentBranchWithManifest(nullptr, false);
    // This has to come before the call to current(), which loads the branch from the file again;
    // manifest() alone does not.
    EXPECT_EQ(composite->manifest(), nullptr);
    EXPECT_FALSE(composite->currentBranchCommittedAtDate());
    EXPECT_NE(composite->current(), nullptr) << "the file is read again";
}
