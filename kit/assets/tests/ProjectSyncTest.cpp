/*
 * Exercises what happens to a project around synchronization: changing its GUID, finishing
 * uploads, downloads and merges, and moving to the newer naming scheme. No transfer runs; the
 * tests place the files a push or pull would leave in the project folder and then call the
 * project's callbacks. An about-to call has to come before the matching completion call, which
 * otherwise does nothing. Results are checked in the live objects, in the folder and in the
 * database row, since the three must agree after success and after a rollback.
 */
#include "ProjectTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"

#include <functional>

using namespace assettest;

namespace {

// A pushed branch on disk: the current manifest with `state`, as the push left it.
void writePushed(TWKProjectAsset& project, const std::string& folder, const std::string& state)
{
    // Works on a mutable copy, so the current branch keeps its own etag and state until the push
    // is accepted.
    auto pushed = project.getDCXComposite()->current()->mutableCopy();
    pushed->setEtag(std::string("E-2"));
    pushed->setCompositeState(state);
    // A failed ASSERT in a helper leaves just the helper; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(pushed->writeManifestTo(folder + "/push.manifest", nullptr));
    ASSERT_TRUE(pushed->writeManifestTo(folder + "/push.manifest.base", nullptr));
}

// The transfer's journal of a finished push, written where the push leaves it: every component uploaded,
// the manifest's new etag.
struct FinishedPushJournal {
    // Does all its work in the constructor and keeps nothing; the journal file in the folder is
    // the result. It must run before the upload is reported as complete.
    FinishedPushJournal(TWKProjectAsset& project, const std::string& folder)
    {
        auto composite = project.getDCXComposite();
        auto journal = VoruzaDCXPushJournal::createWithComposite(composite, std::nullopt, folder + "/push.journal",
                                                                 false, nullptr);
        journal->setCompositeHref(composite->href());
        for (auto& c : composite->current()->getAllComponents()) {
            // The upload results go onto a copy, so the current branch shows them just after the
            // project has accepted the push.
            auto uploaded = c->mutableCopy();
            uploaded->setEtag(std::string("e-2"));
            uploaded->setLength(ns::Value(3));
            uploaded->setMd5(std::string("md5"));
            uploaded->setVersion(std::string("2"));
            journal->recordUploadedComponent(*uploaded, std::nullopt, std::nullopt);
        }
        auto manifest = composite->current()->manifest()->copy();
        // The same etag that writePushed gives the pushed manifest, so journal and branch describe
        // one push.
        manifest->setEtag(std::string("E-2"));
        journal->recordUploadedManifest(*manifest);
    }
};

} // namespace

// Under naming scheme zero a project component is prefixed with the project GUID and a page
// component with the page GUID. Changing the project GUID must therefore rename the first and
// leave the second, and also carry over the folder, the composite id, the row and the context's
// lookup.
TEST_F(ProjectTest, UpdateGuidRenamesProjectComponentsAndMovesTheFolder)
{
    auto project = newProject();
    auto page = project->addDocument();
    ASSERT_TRUE(project->addComponentWithFile(file("cover"), "image/svg+xml", "cover.svg"));
    ASSERT_TRUE(page->addComponentWithFile(file("art"), "image/svg+xml", "artwork.svg"));
    ASSERT_FALSE(project->save());
    auto oldGuid = project->guid();
    std::string newGuid = "0D7C8A52-1B1E-4B6E-9F00-5A3C2E1D0F11";

    ASSERT_FALSE(project->updateGuid(newGuid));
    EXPECT_EQ(project->guid(), newGuid);
    EXPECT_EQ(context->fetchAsset(newGuid), project);
    EXPECT_EQ(project->getDCXComposite()->compositeId(), newGuid);
    // The listing has a single entry, so the old folder was moved and not copied.
    EXPECT_EQ(run("ls '" + root + "/projects'"), newGuid + "\n");
    EXPECT_EQ(project->getComponent("cover.svg")->name(), newGuid + "+cover.svg");
    EXPECT_EQ(readFile(*project->getComponent("cover.svg")->filePath()), "cover");
    EXPECT_EQ(page->getComponent("artwork.svg")->name(), page->guid() + "+artwork.svg");
    EXPECT_EQ(sql("SELECT guid FROM TWKAssetManagedObject WHERE type = 1;"), newGuid + "\n");
    EXPECT_EQ(python("import json\nm = json.load(open('" + root + "/projects/" + newGuid +
                     "/manifest'))\nprint(m['id'], sorted(c['name'] for c in m['components']))\n"),
              newGuid + " ['" + newGuid + "+cover.svg']\n");
    EXPECT_FALSE(context->fetchAsset(oldGuid));
}

// A failed move, then a failed save: folder, composite id, GUID and cache row all go back.
TEST_F(ProjectTest, FailedUpdateGuidRollsEverythingBack)
{
    struct Case {
        const char* what;
        // Prepares the failure and returns the GUID to ask for. In the first row the slash in that
        // GUID names a parent folder that does not exist, so the move itself cannot succeed.
        std::function<std::string(ProjectTest&, TWKProjectAsset&)> arrange; // gives the new GUID
    };
    const Case cases[] = {
        {"the move fails: the new folder's parent is missing",
         [](ProjectTest&, TWKProjectAsset&) { return std::string("missing/0D7C8A52-1B1E-4B6E-9F00-5A3C2E1D0F12"); }},
        {"the save fails: a folder stands where the manifest is written",
         [](ProjectTest& t, TWKProjectAsset& p) {
             auto folder = t.projectFolder(std::static_pointer_cast<TWKProjectAsset>(p.shared_from_this()));
             // A directory now holds the manifest's name, so the manifest cannot be written there.
             // The project folder can still be renamed, which means the rollback has to undo a
             // move that had already worked.
             fs::rename(folder + "/manifest", folder + "/manifest.saved");
             fs::create_directory(folder + "/manifest");
             return std::string("0D7C8A52-1B1E-4B6E-9F00-5A3C2E1D0F13");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto project = newProject(c.what);
        ASSERT_TRUE(project->addComponentWithFile(file("cover"), "image/svg+xml", "cover.svg"));
        ASSERT_FALSE(project->save());
        auto oldGuid = project->guid();
        auto newGuid = c.arrange(*this, *project);

        // A true result is the returned error; every check after it expects the state from before
        // the call.
        EXPECT_TRUE(project->updateGuid(newGuid));
        EXPECT_EQ(project->guid(), oldGuid);
        EXPECT_EQ(context->fetchAsset(oldGuid), project);
        EXPECT_EQ(project->getDCXComposite()->compositeId(), oldGuid);
        EXPECT_EQ(project->getDCXComposite()->path(), projectFolder(project));
        EXPECT_EQ(run("ls '" + root + "/projects'"), oldGuid + "\n");
        EXPECT_EQ(sql("SELECT guid FROM TWKAssetManagedObject WHERE type = 1;"), oldGuid + "\n");
        EXPECT_TRUE(project->getComponent("cover.svg"));
        // The folder listing and the row query above expect one project, so this one must be gone
        // before the next row creates its own.
        project->deleteAsset();
    }
}

// Each row gets a new saved project, performs one sequence of callbacks and is then held to the
// same set of checks: deleted or not, marker present or not, and the number of merges counted.
TEST_F(ProjectTest, SyncOutcomes)
{
    struct Case {
        const char* what;
        std::function<void(ProjectTest&, TWKProjectAsset&, const std::string& folder)> act;
        // Expected afterwards: whether the project is gone, whether a finished download waits to
        // be merged, and how often a merge was counted.
        bool deleted;
        bool marker;
        std::uint64_t merged;
    };
    const Case cases[] = {
        {"an upload outcome without aboutToUpload does nothing",
         [](ProjectTest&, TWKProjectAsset& p, const std::string&) {
             // The same steps with aboutToUpload in between delete the project in a later row, so
             // the missing call is what makes the difference.
             p.getDCXComposite()->current()->markCompositeForDeletion();
             p.uploadCompletedWithError(ns::Error::create("test", 1));
         },
         false, false, 0},
        {"a download outcome without aboutToDownload does nothing",
         [](ProjectTest&, TWKProjectAsset& p, const std::string& folder) {
             fs::copy_file(folder + "/manifest", folder + "/pull.manifest");
             p.downloadCompletedWithError(nullptr);
         },
         false, false, 0},
        {"a download with a pulled branch writes the marker",
         [](ProjectTest&, TWKProjectAsset& p, const std::string& folder) {
             // A copy of the project's own manifest serves as the pulled branch; its presence is
             // what makes the completed download leave a marker.
             fs::copy_file(folder + "/manifest", folder + "/pull.manifest");
             p.aboutToDownload();
             p.downloadCompletedWithError(nullptr);
         },
         false, true, 0},
        {"a download without a pulled branch leaves no marker",
         [](ProjectTest&, TWKProjectAsset& p, const std::string&) {
             p.aboutToDownload();
             p.downloadCompletedWithError(nullptr);
         },
         false, false, 0},
        {"a merge clears the marker and counts",
         [](ProjectTest&, TWKProjectAsset& p, const std::string& folder) {
             fs::copy_file(folder + "/manifest", folder + "/pull.manifest");
             p.aboutToDownload();
             p.downloadCompletedWithError(nullptr);
             p.projectMerged();
         },
         false, false, 1},
        {"a merge without a marker still counts",
         [](ProjectTest&, TWKProjectAsset& p, const std::string&) { p.projectMerged(); }, false, false, 1},
        {"an upload error on an unbound pending deletion deletes the project",
         [](ProjectTest&, TWKProjectAsset& p, const std::string&) {
             // No etag has been set, so the composite is unbound and the deletion can finish
             // locally although the upload failed.
             p.getDCXComposite()->current()->markCompositeForDeletion();
             p.aboutToUpload();
             p.uploadCompletedWithError(ns::Error::create("test", 1));
         },
         true, false, 0},
        {"an upload error on a bound pending deletion keeps it and accepts nothing",
         [](ProjectTest&, TWKProjectAsset& p, const std::string& folder) {
             // The etag binds the composite to the cloud. With an error reported, the project must
             // wait, even though a pushed branch in state committedDelete is lying in the folder.
             p.getDCXComposite()->current()->setEtag(std::string("E-1"));
             p.getDCXComposite()->current()->markCompositeForDeletion();
             writePushed(p, folder, "committedDelete");
             p.aboutToUpload();
             p.uploadCompletedWithError(ns::Error::create("test", 1));
             EXPECT_TRUE(fs::exists(folder + "/push.manifest"));
         },
         false, false, 0},
        {"a deletion that reached the cloud deletes the project",
         [](ProjectTest&, TWKProjectAsset& p, const std::string& folder) {
             p.getDCXComposite()->current()->markCompositeForDeletion();
             // The pushed state says the deletion arrived, so a completion without error removes
             // folder and row.
             writePushed(p, folder, "committedDelete");
             p.aboutToUpload();
             p.uploadCompletedWithError(nullptr);
         },
         true, false, 0},
        {"a good push is accepted and the row takes its etag",
         [](ProjectTest& t, TWKProjectAsset& p, const std::string& folder) {
             writePushed(p, folder, "unmodified");
             // Accepting a push takes both the pushed branch and the journal, so both are in place
             // before the completion call.
             FinishedPushJournal journal(p, folder);
             p.aboutToUpload();
             p.uploadCompletedWithError(nullptr);
             EXPECT_EQ(p.getDCXComposite()->current()->etag(), std::optional<std::string>("E-2"));
             EXPECT_FALSE(fs::exists(folder + "/push.manifest"));
             EXPECT_EQ(t.sql("SELECT etag FROM TWKAssetManagedObject WHERE guid = '" + p.guid() + "';"), "E-2\n");
             EXPECT_FALSE(p.uploadingComposite());
         },
         false, false, 0},
        {"a failed acceptance discards the pushed branch",
         [](ProjectTest&, TWKProjectAsset& p, const std::string& folder) {
             // Text that is no manifest makes the acceptance fail although the upload reported
             // success. The temporary stream closes at the end of the statement, so the file is
             // complete before it is read.
             std::ofstream(folder + "/push.manifest") << "not a manifest";
             p.aboutToUpload();
             p.uploadCompletedWithError(nullptr);
             EXPECT_FALSE(fs::exists(folder + "/push.manifest"));
             EXPECT_FALSE(p.getDCXComposite()->current()->etag());
         },
         false, false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto project = newProject(c.what);
        ASSERT_TRUE(project->addDocument()->addComponentWithFile(file("art"), "image/svg+xml", "artwork.svg"));
        ASSERT_FALSE(project->save());
        // Folder and GUID are kept in locals so the checks can still use them after the project
        // has been deleted.
        auto folder = projectFolder(project);
        auto guid = project->guid();
        c.act(*this, *project, folder);
        EXPECT_EQ(project->isDeleted(), c.deleted);
        EXPECT_EQ(fs::exists(folder), !c.deleted);
        EXPECT_EQ(sql("SELECT count(*) FROM TWKAssetManagedObject WHERE guid = '" + guid + "';"),
                  c.deleted ? "0\n" : "1\n");
        EXPECT_EQ(project->requiresMergeFromCloud(), c.marker);
        // The marker may be in the project folder or in the client data folder, so either place
        // counts as present and both must be free of it when none is expected.
        EXPECT_EQ(fs::exists(folder + "/_downloadComplete") ||
                      fs::exists(project->getDCXComposite()->clientDataPath().value_or("") + "/_downloadComplete"),
                  c.marker);
        // A deleted project has no row left to query.
        if (!c.deleted) {
            EXPECT_EQ(sql("SELECT requiresMerge FROM TWKAssetManagedObject WHERE guid = '" + guid + "';"),
                      c.marker ? "1\n" : "0\n");
        }
        EXPECT_EQ(project->projectMergedCount(), c.merged);
        EXPECT_FALSE(project->uploadingComposite());
        EXPECT_FALSE(project->downloadingComposite());
        if (!project->isDeleted())
            project->deleteAsset();
    }
}

// For a bound project, removal from the collection is just a request. Folder and project stay, the
// manifest says pendingDelete and one upload is asked for; the deletion becomes final when that
// upload completes.
TEST_F(ProjectTest, BoundProjectRemovedFromItsCollectionWaitsForItsDeletionToUpload)
{
    auto project = newProject();
    ASSERT_FALSE(project->save());
    project->getDCXComposite()->current()->setEtag(std::string("E-1"));
    ASSERT_FALSE(project->save());
    auto folder = projectFolder(project);
    // Taken after both saves, so the increase checked below belongs to the removal alone.
    auto asks = context->scheduleUploadsCount();

    ASSERT_FALSE(context->rootCollection()->removeAsset(project));
    EXPECT_FALSE(project->isDeleted());
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(context->scheduleUploadsCount(), asks + 1);
    EXPECT_EQ(python("import json\nprint(json.load(open('" + folder + "/manifest'))['state'])\n"), "pendingDelete\n");

    writePushed(*project, folder, "committedDelete");
    project->aboutToUpload();
    project->uploadCompletedWithError(nullptr);
    EXPECT_TRUE(project->isDeleted());
    EXPECT_FALSE(fs::exists(folder));
}

// An incoming branch with naming scheme 1 upgrades a scheme zero project in place. The base needed
// for the merge is upgraded as a copy, so the stored base keeps describing the state last synced.
TEST_F(ProjectTest, NamingSchemeReconciliation)
{
    auto project = newProject();
    auto page = project->addDocument();
    ASSERT_TRUE(project->addComponentWithFile(file("cover"), "image/svg+xml", "cover.svg"));
    ASSERT_TRUE(page->addComponentWithFile(file("art"), "image/svg+xml", "artwork.svg"));
    page->metadata()->setObject("A4", "size");
    project->metadata()->setObject("Trip", "title");
    ASSERT_FALSE(project->save());
    auto composite = project->getDCXComposite();
    // The synced state: the base is the committed manifest.
    ASSERT_TRUE(composite->current()->writeManifestTo(*composite->baseManifestPath(), nullptr));
    // Has to follow the write above, since composite->base() is compared and described below.
    composite->updateBaseBranch();

    // Equal versions: the base branch object itself.
    auto incoming0 = composite->current()->mutableCopy();
    // Compares pointers: with equal versions no copy is made.
    EXPECT_EQ(project->reconcileNamingSchemeVersionInBranch(incoming0), composite->base());

    // Incoming 1 against project 0: the current branch is upgraded, and so is a copy of the base.
    auto incoming1 = composite->current()->mutableCopy();
    // Setting the version alone is enough to mark this branch as newer; its component names still
    // have the old form.
    incoming1->setValue(std::int64_t(1), "pelloc#namingSchemeVersion");
    auto base = project->reconcileNamingSchemeVersionInBranch(incoming1);
    ASSERT_TRUE(base);
    EXPECT_NE(base, composite->base());
    EXPECT_EQ(project->namingSchemeVersion(), 1);
    EXPECT_EQ(project->fullMetadataKey(), "pelloc#metadata");
    // Sums up a branch in one line: project component names, then for each page its component
    // names and which metadata keys its node has, then the branch's own metadata key and version.
    // An upgraded branch reads "cover.svg artwork.svg meta meta v1".
    auto described = [&](const std::shared_ptr<VoruzaDCXCompositeBranch>& b) {
        std::string text;
        for (auto& c : b->getComponentsOf(nullptr))
            text += c->name().value_or("") + " ";
        for (auto& n : b->getChildrenOf(nullptr)) {
            for (auto& c : b->getComponentsOf(n))
                text += c->name().value_or("") + " ";
            text += n->valueForKey("pelloc#metadata").isNull() ? "- " : "meta ";
            text += n->valueForKey("metadata").isNull() ? "" : "plain ";
        }
        text += b->valueForKey("pelloc#metadata").isNull() ? "-" : "meta";
        text += b->valueForKey("pelloc#namingSchemeVersion").integerValue() == 1 ? " v1" : " v0";
        return text;
    };
    EXPECT_EQ(described(composite->current()), "cover.svg artwork.svg meta meta v1");
    EXPECT_EQ(described(base), "cover.svg artwork.svg meta meta v1");
    // The untouched base still has GUID prefixes; "- plain" says the page has its metadata under
    // the old key, and the final "- v0" says the branch has neither the new key nor the version.
    EXPECT_EQ(described(composite->base()),
              project->guid() + "+cover.svg " + page->guid() + "+artwork.svg - plain - v0");
    // The live component, project and page objects must follow the upgrade without being reopened.
    EXPECT_EQ(project->getComponent("cover.svg")->name(), "cover.svg");
    EXPECT_EQ(project->metadata()->objectForKey("title").stringOr(), "Trip");
    EXPECT_EQ(page->metadata()->objectForKey("size").stringOr(), "A4");

    // Upgrading again changes nothing more.
    auto before = described(composite->current());
    // The upgrade must be repeatable: a second run may not rename components or move metadata
    // again.
    project->updateNamingSchemeInBranch(composite->current());
    EXPECT_EQ(described(composite->current()), before);

    // And the upgrade is saved and read back.
    ASSERT_FALSE(project->save());
    auto guid = project->guid();
    project = nullptr;
    auto reread = TWKProjectAsset::initFromManifestWithGuid(guid, context);
    EXPECT_EQ(reread->namingSchemeVersion(), 1);
    EXPECT_EQ(reread->documentAtIndex(0)->getComponent("artwork.svg")->name(), "artwork.svg");
}
