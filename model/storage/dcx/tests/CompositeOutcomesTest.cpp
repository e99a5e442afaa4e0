/*
 * Follows a composite through the end of a commit, a push and a pull, and compares the branch in
 * memory, the files on disk and the controller's reports. Accepting a push takes the service's
 * answers from a journal and merges them into the current branch and the committed manifest, which
 * can differ when there are uncommitted edits. Several tests replace the journal reader for a
 * scope, so the journal file on disk has to exist but its contents don't matter. Resolving a pull
 * makes either the pulled manifest or a merged branch current.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"
#include "model/storage/dcx/testing/RecordingSyncGroupMonitor.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/testing/Regex.h"

using namespace dcxtest;

namespace {

using Journal = VoruzaDCXPushJournal;

// Installs a reader that answers the given journal for every file, for the life of the scope.
struct JournalReaderScope {
    // The reader is a static hook, shared by the whole process, so scopes must not overlap: the
    // end of an inner one would leave the outer one without its reader.
    explicit JournalReaderScope(std::shared_ptr<Journal> journal)
    {
        // The lambda holds its own reference to the journal and ignores the composite, path and
        // data it is given.
        Journal::setReader([journal](const Journal::CompositePtr&, const std::string&, const ns::Data&, ns::ErrorPtr*) {
            return journal;
        });
    }
    // Clears the hook, so this scope's journal can't answer for a later test.
    ~JournalReaderScope() { Journal::setReader(nullptr); }
};

// The smallest journal that matches a composite. The href is needed because an accept compares it
// with the composite's own and refuses a journal that differs.
ns::DictionaryPtr journalDict(const std::string& href)
{
    auto d = Journal::emptyJournalDictForComposite(nullptr);
    d->setObject(href, "composite-href");
    return d;
}

// A journal that an accept will take: the href, the manifest's new etag and the completed mark.
// Without that mark the accept fails with code 14.
std::shared_ptr<Journal> completeJournal(const std::string& href = "/c",
                                         const std::function<void(ns::Dictionary&)>& extra = {})
{
    auto d = journalDict(href);
    d->setObject("E-M", "etag");
    d->setObject(1, "push-completed");
    // Runs before the journal is created, so a test's additions are in the dictionary it is built
    // from.
    if (extra)
        extra(*d);
    return Journal::createWithDictionary(d, "", nullptr);
}

// A pushed composite: current manifest, push.manifest and its base, a journal file and the component
// files. `extra` runs after the preamble's helpers.
constexpr const char kPushed[] = R"PY(
def patch(path, top=None, local=None):
    p = os.path.join(D, path)
    with open(p) as f: doc = json.load(f)
    doc.update(top or {})
    doc.setdefault('local', {}).update(local or {})
    with open(p, 'w') as f: json.dump(doc, f)
cur = [comp('A', 'a.png', 'modified'), comp('B', 'b.png', 'modified', length=9), comp('P', 'p.png', 'pendingDelete'),
       comp('D', 'd.png'), comp('Q', 'q.png'), comp('S', 's.png', 'modified'), comp('US', 'us.png', 'modified'),
       comp('UD', 'ud.png', 'modified')]
manifest('c/manifest', comps=cur, storage={'A': 'A1', 'B': 'B2', 'S': 'S2'}, href='/c', srchref={'S': '/src/s'},
         ucids={'US': 'X', 'UD': 'Y2'})
for name in ['c/push.manifest', 'c/push.manifest.base']:
    manifest(name, comps=cur, storage={'A': 'A1', 'B': 'B1', 'S': 'S1'}, href='/c', srchref={'S': '/src/s'},
             etag='E-M', ucids={'US': 'X', 'UD': 'Y1'})
for f in ['A1', 'B1', 'B2', 'S1', 'S2']: data('c/components/' + f)
data('c/push.journal', text='{}')
patch('c/manifest', top={'state': 'modified'}, local={'manifestSaveId': 'SAVE-1'})
patch('c/push.manifest.base', local={'manifestSaveId': BASE_SAVE})
print('ok')
)PY";

// `baseSave` goes in front of the script as a Python variable and becomes the save id of
// push.manifest.base, while c/manifest has SAVE-1. Passing SAVE-1 means that nothing was committed
// since the push began; another value means that something was.
void buildPushed(const TempDir& dir, const std::string& baseSave)
{
    ASSERT_EQ(py(dir, "BASE_SAVE = '" + baseSave + "'\n" + kPushed), "ok\n");
}

// Answers for the composite built by kPushed: six components uploaded, with etags such as "eA" and
// a length of 100, Q marked for deletion and D deleted.
std::shared_ptr<Journal> journalOfThePush()
{
    return completeJournal("/c", [](ns::Dictionary& d) {
        auto uploaded = d.objectForKey("uploaded-components").dictionary();
        for (const char* id : {"A", "B", "P", "S", "US", "UD"})
            uploaded->setObject(
                ns::Dictionary::create(
                    {{"etag", std::string("e") + id}, {"length", 100}, {"md5", "md5"}, {"version", "v1"}}),
                id);
        // Pending deletes are an array of ids, whereas deleted components are a dictionary from id
        // to path.
        d.objectForKey("pending-delete-components").array()->addObject("Q");
        d.objectForKey("deleted-components").dictionary()->setObject("d.png", "D");
    });
}

// "(gone)" sets a missing component apart from one that is there without a state, which gives an
// empty string.
std::string state(const VoruzaDCXComposite::BranchPtr& b, const std::string& id)
{
    auto c = b->getComponentWithId(id);
    return c ? c->state().value_or("") : "(gone)";
}

} // namespace

TEST(CompositeOutcomesTest, CommitStampsModifiedAndTellsTheController)
{
    TempDir dir;
    auto controller = dcxtesting::RecordingDCXController::create();
    auto composite = VoruzaDCXComposite::compositeWithName("Doc", "application/vnd.test+dcx", dir / "c",
                                                           std::string("C-1"), std::nullopt, controller);
    ASSERT_NE(composite, nullptr);
    auto branch = composite->current();
    writeFile(dir / "a", "a");
    ASSERT_NE(branch->addComponent(
                  VoruzaDCXMutableComponent::componentWithId("A", std::string("a.png"), "a", "t", std::nullopt),
                  nullptr, dir / "a", false, nullptr),
              nullptr);
    ns::ErrorPtr error;
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << error->description();
    ASSERT_TRUE(branch->manifest()->modified());
    EXPECT_TRUE(ns::testing::regexMatches(*branch->manifest()->modified(), R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})"));
    // Adding the component told the controller nothing; the commit is the one report.
    EXPECT_EQ(controller->reports(), std::vector<std::string>{"change:C-1"});
    EXPECT_EQ(composite->committedCompositeState(), branch->compositeState());
    EXPECT_TRUE(composite->currentBranchCommittedAtDate());
    // Reads the file with Python's own JSON parser, so the check rests on what is on disk and not
    // on anything the composite holds in memory.
    EXPECT_EQ(python(dir, "import json,sys\nd=json.load(open(sys.argv[1]))\nprint(d['components'][0]['id'])\n",
                     "'" + dir / "c/manifest" + "'"),
              "A\n");

    // A clean commit writes a new save id and leaves `modified`.
    auto stamp = branch->manifest()->modified();
    auto save = branch->manifest()->saveId();
    // The first commit left the branch clean, so the next one starts with no edits to save.
    ASSERT_FALSE(branch->isDirty());
    ASSERT_TRUE(composite->commitChangesWithError(&error));
    EXPECT_EQ(branch->manifest()->modified(), stamp);
    EXPECT_NE(branch->manifest()->saveId(), save);
}

TEST(CompositeOutcomesTest, AFailedCommitPutsModifiedBackAndTellsNoController)
{
    TempDir dir;
    writeFile(dir / "blocker", "a file where the folder should go");
    auto controller = dcxtesting::RecordingDCXController::create();
    // The parent of the composite's folder is an ordinary file, so the folder can't be created and
    // the commit is bound to fail.
    auto composite = VoruzaDCXComposite::compositeWithName("Doc", "application/vnd.test+dcx", dir / "blocker/c",
                                                           std::string("C-1"), std::nullopt, controller);
    ASSERT_NE(composite, nullptr);
    // A value that no clock would produce: a time stamp left behind by the failed commit would
    // show.
    composite->current()->manifest()->setModified(std::string("before"));
    ns::ErrorPtr error;
    EXPECT_FALSE(composite->commitChangesWithError(&error));
    EXPECT_TRUE(error);
    EXPECT_EQ(composite->current()->manifest()->modified(), std::string("before"));
    // Still dirty, so the edits count as unsaved and another commit can pick them up.
    EXPECT_TRUE(composite->current()->isDirty());
    EXPECT_TRUE(controller->reports().empty());
}

TEST(CompositeOutcomesTest, AcceptWithNothingPushedOrWithABadJournal)
{
    TempDir dir;
    ASSERT_EQ(py(dir, "manifest('c/manifest', href='/c')\nprint('ok')\n"), "ok\n");
    auto controller = dcxtesting::RecordingDCXController::create();
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", controller, nullptr);
    ASSERT_NE(composite, nullptr);
    std::string before = readFile(dir / "c/manifest");
    ns::ErrorPtr error;
    // With no push files there is nothing to do. The accept succeeds and leaves the manifest
    // alone, but the controller is still told.
    EXPECT_TRUE(composite->acceptPushWithError(&error));
    EXPECT_EQ(readFile(dir / "c/manifest"), before);
    EXPECT_EQ(controller->reports(), std::vector<std::string>{"accept:C-1:ok"});

    // Only push.manifest: the journal cannot be read.
    writeFile(dir / "c/push.manifest", before);
    // A push.manifest alone is enough to count as a push, so the absent journal is now an error
    // and no longer a case of nothing to accept.
    EXPECT_FALSE(composite->acceptPushWithError(&error));
    EXPECT_EQ(errorCode(error), 13);
    EXPECT_EQ(details(error), "Could not find journal file.");

    // The file's own reader refuses a journal without a format.
    writeFile(dir / "c/push.journal", "{}");
    // The same composite is used again: the failed accept left push.manifest in place, so this
    // attempt gets as far as the journal.
    EXPECT_FALSE(composite->acceptPushWithError(&error));
    EXPECT_EQ(details(error), "Format version expected: 3 -- found: (null).");

    // The first journal is complete but belongs to another href, code 13. The second has the right
    // href and lacks the completed mark, code 14.
    struct Case {
        std::shared_ptr<Journal> journal;
        long code;
        std::string details;
    } cases[] = {
        {completeJournal("/other"), 13,
         "Composite href in journal (/other) doesn't match the href from the composite (/c)"},
        {Journal::createWithDictionary(journalDict("/c"), "", nullptr), 14, "Journal is not complete."},
    };
    for (const auto& c : cases) {
        JournalReaderScope scope(c.journal);
        EXPECT_FALSE(composite->acceptPushWithError(&error));
        EXPECT_EQ(errorCode(error), c.code);
        EXPECT_EQ(details(error), c.details);
    }
    EXPECT_EQ(readFile(dir / "c/manifest"), before);
    // Failures are reported too, with the error code where a success has "ok". This is the report
    // of the last case.
    EXPECT_EQ(controller->reports().back(), "accept:C-1:14");
    EXPECT_TRUE(exists(dir / "c/push.journal")) << "an unusable journal stays for the discard";
}

TEST(CompositeOutcomesTest, AcceptFoldsTheServiceAnswersIntoTheManifests)
{
    // With true the save ids agree and the composite ends as "unmodified". With false they differ
    // and it stays "modified". The component states come out the same both times.
    for (bool sameSave : {true, false}) {
        SCOPED_TRACE(sameSave);
        TempDir dir;
        buildPushed(dir, sameSave ? "SAVE-1" : "SAVE-0");
        JournalReaderScope scope(journalOfThePush());
        auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
        ASSERT_NE(composite, nullptr);
        // Read now because the accept moves this file into the place of manifest.base.
        std::string pushedBase = readFile(dir / "c/push.manifest.base");
        ns::ErrorPtr error;
        ASSERT_TRUE(composite->acceptPushWithError(&error)) << error->description();

        auto current = composite->current();
        // A has the storage id A1 in both the current and the pushed manifest, so its file hasn't
        // changed since the push. It takes the journal's etag and length and counts as unmodified.
        EXPECT_EQ(state(current, "A"), "unmodified");
        EXPECT_EQ(current->getComponentWithId("A")->etag(), std::string("eA"));
        EXPECT_EQ(current->getComponentWithId("A")->length().integerValue(), 100);
        // B was pushed as B1 and is now B2. It takes the etag of the uploaded version but keeps
        // its own length, 9 and not 100, and its modified state.
        EXPECT_EQ(state(current, "B"), "modified") << "edited after the push began";
        EXPECT_EQ(current->getComponentWithId("B")->etag(), std::string("eB"));
        EXPECT_EQ(current->getComponentWithId("B")->length().integerValue(), 9);
        // P is among the uploaded components, yet the accept leaves its local mark for deletion
        // standing.
        EXPECT_EQ(state(current, "P"), "pendingDelete");
        // Q is in the journal's list of pending deletes and moves on to committedDelete. D is in
        // the deleted list and leaves the manifest altogether.
        EXPECT_EQ(state(current, "Q"), "committedDelete");
        EXPECT_EQ(state(current, "D"), "(gone)");
        // S has a new storage id, S2 after S1, just like B. It still becomes unmodified because
        // the source href is the same in both manifests, and that href is then dropped.
        EXPECT_EQ(state(current, "S"), "unmodified") << "a server-side copy";
        EXPECT_FALSE(current->manifest()->sourceHrefOfComponent(*current->getComponentWithId("S")));
        // Neither component has a storage id, so the UCIDs decide: X and X for US, Y1 and Y2 for
        // UD.
        EXPECT_EQ(state(current, "US"), "unmodified") << "unmanaged, the same UCID as pushed";
        EXPECT_EQ(state(current, "UD"), "modified") << "unmanaged, a new UCID since the push";
        EXPECT_EQ(current->etag(), std::string("E-M"));
        EXPECT_EQ(current->compositeState(), std::string(sameSave ? "unmodified" : "modified"));

        EXPECT_FALSE(exists(dir / "c/push.journal"));
        EXPECT_FALSE(exists(dir / "c/push.manifest"));
        EXPECT_FALSE(exists(dir / "c/push.manifest.base"));
        EXPECT_EQ(readFile(dir / "c/manifest.base"), pushedBase);
        // Loaded afresh from the file, to show that the merged etag and state were written and are
        // not just held by the branch.
        auto onDisk = VoruzaDCXManifest::manifestWithContentsOfFile(dir / "c/manifest");
        ASSERT_NE(onDisk, nullptr);
        EXPECT_EQ(onDisk->etag(), std::string("E-M"));
        EXPECT_EQ(onDisk->compositeState(), current->compositeState());
    }
}

TEST(CompositeOutcomesTest, AcceptKeepsUncommittedEditsInTheCurrentBranch)
{
    TempDir dir;
    buildPushed(dir, "SAVE-1");
    JournalReaderScope scope(journalOfThePush());
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    // An edit without a commit: the branch is dirty while c/manifest still has the old name and
    // the save id SAVE-1.
    composite->current()->setName(std::string("edited"));
    ns::ErrorPtr error;
    ASSERT_TRUE(composite->acceptPushWithError(&error)) << error->description();
    auto current = composite->current();
    EXPECT_TRUE(current->isDirty());
    EXPECT_EQ(current->name(), std::string("edited"));
    EXPECT_EQ(state(current, "A"), "unmodified");
    EXPECT_EQ(current->compositeState(), std::string("modified")) << "the branch passed in is dirty";
    // The accept has to update two manifests on their own terms. The file gets the push's results
    // without the uncommitted name, and since its save id matches the pushed base it becomes
    // unmodified, though the branch in memory does not.
    auto onDisk = VoruzaDCXManifest::manifestWithContentsOfFile(dir / "c/manifest");
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->name(), std::string("Doc"));
    EXPECT_EQ(onDisk->compositeState(), std::string("unmodified"));
    // The committed state follows the file, not the dirty branch.
    EXPECT_EQ(composite->committedCompositeState(), std::string("unmodified"));
}

TEST(CompositeOutcomesTest, AcceptOfAPushThatDeletedTheComposite)
{
    TempDir dir;
    buildPushed(dir, "SAVE-1");
    JournalReaderScope scope(completeJournal("/c", [](ns::Dictionary& d) {
        // Once the journal says that the composite was deleted, its component lists are not
        // applied. D is listed as deleted here too, but stays, whereas the full accept removes it.
        d.setObject(1, "composite-deleted");
        d.objectForKey("deleted-components").dictionary()->setObject("d.png", "D");
    }));
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_TRUE(composite->acceptPushWithError(nullptr));
    EXPECT_EQ(composite->current()->compositeState(), std::string("committedDelete"));
    EXPECT_EQ(state(composite->current(), "D"), "unmodified") << "no component pass";
}

TEST(CompositeOutcomesTest, ResolvesPulls)
{
    TempDir dir;
    ASSERT_EQ(py(dir, "manifest('c/manifest', href='/c', etag='E-1')\nprint('ok')\n"), "ok\n");
    auto controller = dcxtesting::RecordingDCXController::create();
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", controller, nullptr);
    ASSERT_NE(composite, nullptr);
    ns::ErrorPtr error;
    // With no pull on disk there is nothing to resolve. That is a success, and the controller is
    // told all the same.
    EXPECT_TRUE(composite->resolvePullWithBranch(nullptr, &error));
    EXPECT_EQ(controller->reports(), std::vector<std::string>{"resolve:C-1:ok"});

    // No branch: the pulled manifest becomes the current one unchanged.
    ASSERT_EQ(py(dir, "manifest('c/pull.manifest', name='Pulled', href='/c', etag='E-2')\n"
                      "manifest('c/pull.manifest.base', name='Pulled', href='/c', etag='E-2')\nprint('ok')\n"),
              "ok\n");
    // Read before the resolve, which moves the file away.
    std::string pulled = readFile(dir / "c/pull.manifest");
    ASSERT_TRUE(composite->resolvePullWithBranch(nullptr, &error)) << error->description();
    EXPECT_EQ(readFile(dir / "c/manifest"), pulled);
    EXPECT_FALSE(exists(dir / "c/pull.manifest"));
    EXPECT_EQ(composite->current()->name(), std::string("Pulled"));

    // A branch with the pulled etag keeps it; the watcher hears of the composite, not deleted.
    ASSERT_EQ(py(dir, "manifest('c/pull.manifest', name='Pulled', href='/c', etag='E-3')\n"
                      "manifest('c/pull.manifest.base', name='Pulled', href='/c', etag='E-3')\nprint('ok')\n"),
              "ok\n");
    // A second pull was written under the same open composite. The branch must come from the new
    // files and not from the earlier pull, or the etag below would be E-2 instead of E-3.
    auto merged = composite->pulled()->mutableCopy();
    ASSERT_NE(merged, nullptr);
    merged->setName(std::string("Merged"));
    auto monitor = std::make_shared<dcxtesting::RecordingSyncGroupMonitor>();
    // The name comes from the merged branch and the etag from the pull it was copied from, so both
    // checks together show which manifest became current.
    ASSERT_TRUE(composite->internalResolvePulledBranch(merged, &error, true, monitor)) << error->description();
    EXPECT_EQ(composite->current()->name(), std::string("Merged"));
    EXPECT_EQ(composite->current()->etag(), std::string("E-3"));
    EXPECT_EQ(monitor->calls, std::vector<std::string>{"update:/c:E-3:0"});
    // The composite must also let go of the pulled branch it held in memory, since its pull is now
    // used up.
    EXPECT_FALSE(composite->heldPulled());
}

TEST(CompositeOutcomesTest, AcceptRaisesForTheDirectoriesScheme)
{
    TempDir dir;
    auto composite = VoruzaDCXComposite::createWithName("Doc", "t", dir / "d", 1, std::string("D"));
    ASSERT_NE(composite, nullptr);
    // Nothing was pushed here, which in the other scheme is a plain success. This scheme doesn't
    // support the call at all, so it raises instead of returning false with an error.
    EXPECT_THROW((void)composite->acceptPushWithError(nullptr), ns::InternalInconsistencyException);
}
