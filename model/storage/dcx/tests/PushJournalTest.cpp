/*
 * Tests VoruzaDCXPushJournal, which notes by component id what a push has uploaded, deleted or
 * marked for deletion, and also the pushed manifest's etag and whether the push is complete.
 * Records change a dictionary in memory and, when the journal has a path, reach the disk through a
 * log beside the file until the manifest upload folds both into one. Two ways of opening are set
 * against each other: journalForComposite returns null for a file it cannot use, while
 * journalForCompositePersistedAt reports the same error but returns a new, empty journal. The
 * composite's href ties a journal to its composite.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"

namespace push_journal_test {

using namespace dcxtest;

namespace {

using Journal = VoruzaDCXPushJournal;

// Makes a component without etag, length, md5 or version. The journal finds its records by id, so
// such a bare component is enough to ask about one: component("D") finds the deletion that was
// recorded with the path gone.png.
std::shared_ptr<VoruzaDCXMutableComponent> component(const std::string& id, const std::string& path = "a.png")
{
    auto c = VoruzaDCXMutableComponent::componentWithId(id, path, "a", "image/png", std::nullopt);
    return c;
}

// Writes a small manifest with the given href and opens the composite from it. A journal that
// names a different href is refused for this composite. The href is joined into the JSON text as
// it is, so it must not contain quotes or backslashes.
std::shared_ptr<VoruzaDCXComposite> compositeWithHref(const TempDir& dir, const std::string& href = "/c")
{
    std::filesystem::create_directories(dir / "c");
    writeFile(dir / "c/manifest",
              R"({"manifest-format-version":5,"id":"C-1","name":"Doc","type":"t","state":"unmodified",
                                     "local":{"compositeHref":")" +
                  href + R"("}})");
    return VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
}

} // namespace

TEST(PushJournalTest, RecordsReachTheFileAsPlainJSON)
{
    TempDir dir;
    auto composite = compositeWithHref(dir);
    ASSERT_NE(composite, nullptr);
    std::string path = dir / "c/push.journal";
    ns::ErrorPtr error;
    // Uses the lenient form, because the strict one treats a file that does not exist yet as an
    // error.
    auto journal = Journal::journalForCompositePersistedAt(composite, path, &error);
    ASSERT_NE(journal, nullptr);
    EXPECT_FALSE(exists(path)) << "nothing is written before the first record";
    EXPECT_TRUE(journal->isEmpty());

    journal->recordCompositeHasBeenCreated(true);
    EXPECT_TRUE(journal->isEmpty()) << "creation alone leaves the journal empty";
    auto a = component("A", "pages/a.png");
    a->setEtag(std::string("eA"));
    a->setLength(ns::Value(42));
    a->setMd5(std::string("bWQ1"));
    a->setVersion(std::string("3"));
    // The second argument is a local file path and the third the href it was uploaded to. The href
    // is kept twice: in the record for A, and in a lookup from path to href that hrefForPath
    // reads.
    journal->recordUploadedComponent(*a, std::string("/files/a1"), std::string("/c/A;version=3"));
    // A pending deletion keeps the id alone, while a finished one also keeps the path. That is why
    // the output below shows a list for P but the pair D and gone.png for the other.
    journal->recordPendingDeletionOfComponent(*component("P"));
    journal->recordDeletionOfComponent(*component("D", "gone.png"));
    auto manifest = manifestFrom(R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t",
                                     "local":{"manifestEtag":"E-2","compositeHref":"/c"}})");
    ASSERT_NE(manifest, nullptr);
    // Takes the etag E-2 from the manifest's local section, sets the completed mark and writes the
    // file as a whole. The script below can therefore read all records from the one file.
    journal->recordUploadedManifest(*manifest);
    EXPECT_TRUE(journal->isComplete());

    // Reads the file with another JSON parser, so an error shared by the journal's own writer and
    // reader would still show. The marks are written as the number 1; a JSON true would print as
    // True.
    EXPECT_EQ(python(dir, R"PY(
import json, sys
j = json.load(open(sys.argv[1]))
print(j['push-journal-format-version'], j['composite-href'], j['etag'], j['push-completed'], j['composite-created'])
print(sorted(j['uploaded-components']['A'].items()))
print(j['immutable-path-to-href-lookup'], j['pending-delete-components'], j['deleted-components'])
)PY",
                     "'" + path + "'"),
              "4 /c E-2 1 1\n"
              "[('etag', 'eA'), ('href', '/c/A;version=3'), ('length', 42), ('md5', 'bWQ1'), ('version', '3')]\n"
              "{'/files/a1': '/c/A;version=3'} ['P'] {'D': 'gone.png'}\n");
    EXPECT_EQ(readFile(path).find('\n'), std::string::npos) << "compact JSON";

    // Read back strictly: the same answers.
    auto reread = Journal::journalForComposite(composite, path, &error);
    ASSERT_NE(reread, nullptr) << details(error);
    auto uploaded = reread->getUploadedComponent(*component("A"));
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->etag(), std::string("eA"));
    // The length comes back as a number and not as text, as the ('length', 42) in the output above
    // already suggests.
    EXPECT_EQ(uploaded->length().integerValue(), 42);
    EXPECT_EQ(uploaded->md5(), std::string("bWQ1"));
    EXPECT_EQ(uploaded->version(), std::string("3"));
    EXPECT_EQ(reread->hrefForPath("/files/a1"), std::string("/c/A;version=3"));
    EXPECT_EQ(reread->hrefForUploadedComponent(*component("A")), std::string("/c/A;version=3"));
    EXPECT_TRUE(reread->componentIsPendingDeletion(*component("P")));
    EXPECT_TRUE(reread->componentHasBeenDeleted(*component("D")));
    EXPECT_EQ(reread->pathOfDeletedComponentWithId("D"), std::string("gone.png"));
    // An id that waits for deletion has no upload record, and the question is answered with null
    // rather than with an empty component.
    EXPECT_EQ(reread->getUploadedComponent(*component("P")), nullptr);

    // The loaded journal is a copy: editing it leaves the other one alone.
    reread->clearComponent(*component("A"));
    EXPECT_NE(journal->getUploadedComponent(*component("A")), nullptr);

    EXPECT_TRUE(reread->deleteFileWithError(&error));
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(reread->deleteFileWithError(&error)) << "a missing file is already deleted";
}

TEST(PushJournalTest, ComponentRecordsMoveAnIdBetweenSections)
{
    // The empty path keeps this journal in memory, and the null composite leaves it without an
    // href. The test looks only at how records move within the dictionary.
    auto journal = Journal::createWithDictionary(Journal::emptyJournalDictForComposite(nullptr), "", nullptr);
    auto a = component("A");
    journal->recordDeletionOfComponent(*a);
    journal->recordPendingDeletionOfComponent(*a);
    journal->recordPendingDeletionOfComponent(*a);
    EXPECT_FALSE(journal->componentHasBeenDeleted(*a));
    // The pending deletion was recorded twice and counts once. It also took A out of the deleted
    // components, since an id stands in one section at a time.
    EXPECT_EQ(journal->dict()->objectForKey("pending-delete-components").array()->count(), 1u);
    // An upload record without an etag hands back a component whose etag is empty.
    a->setEtag(std::string("old"));
    auto recorded = component("A");
    journal->recordUploadedComponent(*recorded, std::nullopt, std::nullopt);
    EXPECT_FALSE(journal->componentIsPendingDeletion(*a));
    // The component passed in carries the etag "old". The answer has to show what was recorded,
    // which is no etag, so the value may not be carried over from the argument.
    EXPECT_EQ(journal->getUploadedComponent(*a)->etag(), std::nullopt);
    // Without a path and an href there is nothing to look up, so the upload adds no entry here.
    EXPECT_TRUE(journal->dict()->objectForKey("immutable-path-to-href-lookup").dictionary()->empty());
    // Moves A from the uploads to the deletions, the last of the moves between sections that this
    // test makes.
    journal->recordDeletionOfComponent(*a);
    EXPECT_EQ(journal->getUploadedComponent(*a), nullptr);
    EXPECT_EQ(journal->deletedComponentIds(), std::vector<std::string>{"A"});
    EXPECT_FALSE(journal->isEmpty());
}

TEST(PushJournalTest, ManifestEtagsAndTheCompletedMark)
{
    auto journal = Journal::createWithDictionary(Journal::emptyJournalDictForComposite(nullptr), "", nullptr);
    auto manifest = manifestFrom(R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t"})");
    ASSERT_NE(manifest, nullptr);
    // With no etag in the journal the manifest is left as it is, and the answer false tells the
    // caller so.
    EXPECT_FALSE(journal->updateManifestWithJournalEtag(*manifest));
    journal->recordUploadedManifest(*manifest);
    EXPECT_FALSE(journal->hasManifestData()) << "a manifest without an etag records nothing";

    manifest->setEtag(std::string("E-1"));
    journal->recordUploadedManifest(*manifest);
    EXPECT_TRUE(journal->isComplete());
    // The manifest's own etag is removed first, so the E-1 expected below can only come from the
    // journal.
    manifest->setEtag(std::nullopt);
    EXPECT_TRUE(journal->updateManifestWithJournalEtag(*manifest));
    EXPECT_EQ(manifest->etag(), std::string("E-1"));

    // The etag of the current branch is stored apart from that of the pushed manifest. Recording
    // it drops the manifest's etag and the completed mark along with it, so it has to come before
    // the manifest upload is recorded.
    journal->recordCurrentBranchEtag(std::string("E-0"));
    EXPECT_EQ(journal->currentBranchEtag(), std::string("E-0"));
    EXPECT_FALSE(journal->hasManifestData()) << "a new branch etag drops the manifest data";
    EXPECT_FALSE(journal->isComplete());
    // Passing no etag removes the stored one instead of leaving E-0 in place.
    journal->recordCurrentBranchEtag(std::nullopt);
    EXPECT_EQ(journal->currentBranchEtag(), std::nullopt);

    journal->recordCompositeHasBeenDeleted(true);
    EXPECT_TRUE(journal->isComplete()) << "a deleted composite is complete without manifest data";
    EXPECT_TRUE(journal->isEmpty() == false);
}

// Any component record after the manifest upload means the pushed manifest no longer matches the service.
TEST(PushJournalTest, AComponentRecordAfterThePushCompletedDiscardsThePushedManifest)
{
    using Record = std::function<void(Journal&)>;
    // Covers the four kinds of component record. Clearing counts as well, although A is not in the
    // journal at that point and nothing is taken out.
    const std::pair<const char*, Record> records[] = {
        {"upload", [](Journal& j) { j.recordUploadedComponent(*component("A"), std::nullopt, std::nullopt); }},
        {"clear", [](Journal& j) { j.clearComponent(*component("A")); }},
        {"deletion", [](Journal& j) { j.recordDeletionOfComponent(*component("A")); }},
        {"pending deletion", [](Journal& j) { j.recordPendingDeletionOfComponent(*component("A")); }},
    };
    for (const auto& [name, record] : records) {
        TempDir dir;
        auto composite = compositeWithHref(dir);
        ASSERT_NE(composite, nullptr);
        // The content does not matter here; the file only has to exist, so that its removal by the
        // record can be seen.
        writeFile(dir / "c/push.manifest", readFile(dir / "c/manifest"));
        // Builds a finished push by hand from the two entries that mark one, the etag and
        // push-completed, without going through recordUploadedManifest.
        auto dict = Journal::emptyJournalDictForComposite(composite);
        dict->setObject("E-1", "etag");
        dict->setObject(1, "push-completed");
        auto journal = Journal::createWithDictionary(dict, dir / "c/push.journal", composite);
        record(*journal);
        EXPECT_FALSE(journal->isComplete()) << name;
        EXPECT_FALSE(exists(dir / "c/push.manifest")) << name;
        // The mark has to be gone from the disk as well. If it stayed in the file, the next open
        // would take the push for complete again.
        EXPECT_EQ(readFile(dir / "c/push.journal").find("push-completed"), std::string::npos) << name;
    }
}

TEST(PushJournalTest, LoadingTable)
{
    struct Case {
        const char* name;
        std::string text; // written as the file; empty for no file
        bool strictLoads;
        const char* detailsText; // of either open; "(no error)" when none
        bool complete;
    };
    // Formats 3 and 4 load; 5 and a missing number are refused with a text that names 3 as the
    // expected one. Format 3 counts as complete as soon as it has an etag, while format 4 without
    // a completed mark does not. The deleted components are checked before the uploads, so a file
    // with neither section is reported for the former. A section of the wrong type is treated like
    // one that is absent.
    const Case cases[] = {
        {"format 3 with etag", R"({"push-journal-format-version":3,"etag":"E","uploaded-components":{},
            "deleted-components":{}})",
         true, "(no error)", true},
        {"format 3 without etag", R"({"push-journal-format-version":3,"uploaded-components":{},
            "deleted-components":{}})",
         true, "(no error)", false},
        {"format 5", R"({"push-journal-format-version":5,"uploaded-components":{},"deleted-components":{}})", false,
         "Format version expected: 3 -- found: 5.", false},
        {"no format", R"({"uploaded-components":{},"deleted-components":{}})", false,
         "Format version expected: 3 -- found: (null).", false},
        {"other href", R"({"push-journal-format-version":4,"composite-href":"/other","uploaded-components":{},
            "deleted-components":{}})",
         false, "Composite's and journal's hrefs don't match.", false},
        {"no uploads", R"({"push-journal-format-version":4,"deleted-components":{}})", false,
         "No uploaded-components section found.", false},
        {"neither section", R"({"push-journal-format-version":4})", false, "No deleted-components section found.",
         false},
        {"uploads not an object", R"({"push-journal-format-version":4,"deleted-components":{},
            "uploaded-components":[1]})",
         false, "No uploaded-components section found.", false},
        {"not JSON", "{\"push", false, "Failed to parse the journal data.", false},
        {"not an object", "[4]", false, "Failed to parse the journal data.", false},
        {"no optional sections, unknown key kept", R"({"push-journal-format-version":4,"x-extra":7,
            "uploaded-components":{},"deleted-components":{}})",
         true, "(no error)", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto composite = compositeWithHref(dir);
        ASSERT_NE(composite, nullptr);
        std::string path = dir / "c/push.journal";
        writeFile(path, c.text);

        ns::ErrorPtr strictError;
        auto strict = Journal::journalForComposite(composite, path, &strictError);
        EXPECT_EQ(strict != nullptr, c.strictLoads) << c.name;
        if (!c.strictLoads) {
            // Every refusal has the same code, 13. Only the text in the details tells the reasons
            // apart, so it is compared for each case.
            EXPECT_EQ(errorCode(strictError), 13) << c.name;
            EXPECT_EQ(details(strictError), c.detailsText) << c.name;
        }

        ns::ErrorPtr lenientError;
        // Opens the same file a second time. The strict open before it must therefore leave even
        // an unusable file in place.
        auto lenient = Journal::journalForCompositePersistedAt(composite, path, &lenientError);
        ASSERT_NE(lenient, nullptr) << c.name;
        EXPECT_EQ(details(lenientError), c.detailsText) << c.name;
        EXPECT_EQ(lenient->isComplete(), c.complete) << c.name;
        // The path is kept even if the content was of no use, so that later records have a place
        // to go.
        EXPECT_EQ(lenient->filePath(), path) << c.name;
        if (c.strictLoads) {
            // Checks that a format 3 file is raised to format 4 while it is loaded, which the
            // first two cases bring about.
            EXPECT_EQ(lenient->dict()->objectForKey("push-journal-format-version").integerValue(), 4) << c.name;
        } else {
            // An unusable journal starts over as a new one for the composite.
            EXPECT_EQ(*lenient->dict(), *Journal::emptyJournalDictForComposite(composite)) << c.name;
            EXPECT_EQ(readFile(path), c.text) << c.name << ": replaced only at the first record";
        }
    }

    // The unknown key travels through a rewrite.
    TempDir dir;
    auto composite = compositeWithHref(dir);
    std::string path = dir / "c/push.journal";
    writeFile(path,
              R"({"push-journal-format-version":3,"x-extra":7,"uploaded-components":{},"deleted-components":{}})");
    auto journal = Journal::journalForCompositePersistedAt(composite, path, nullptr);
    journal->recordCompositeHasBeenCreated(true);
    // The record above does not by itself rewrite the file, so the fold is asked for here. Without
    // it the script would still find format 3.
    ASSERT_TRUE(journal->foldRecordLogWithError(nullptr));
    // The expected output is the unknown key with its 7, the raised format 4, and an empty pending
    // list that the original text did not have.
    EXPECT_EQ(python(dir,
                     "import json,sys\nj=json.load(open(sys.argv[1]))\nprint(j['x-extra'], "
                     "j['push-journal-format-version'], j['pending-delete-components'])\n",
                     "'" + path + "'"),
              "7 4 []\n");
}

TEST(PushJournalTest, MissingAndUnreadableFiles)
{
    TempDir dir;
    auto composite = compositeWithHref(dir);
    ASSERT_NE(composite, nullptr);
    ns::ErrorPtr error;
    // For the strict form a missing file is an error with a text of its own, distinct from the one
    // for a file that exists but cannot be read.
    EXPECT_EQ(Journal::journalForComposite(composite, dir / "c/push.journal", &error), nullptr);
    EXPECT_EQ(details(error), "Could not find journal file.");

    // A directory in the journal's place cannot be read.
    std::filesystem::create_directories(dir / "c/push.journal");
    // Cleared before each open, so that a message left from the call before cannot satisfy the
    // next check.
    error = nullptr;
    EXPECT_EQ(Journal::journalForComposite(composite, dir / "c/push.journal", &error), nullptr);
    EXPECT_EQ(details(error), "Failed to read from journal file.");
    error = nullptr;
    auto lenient = Journal::journalForCompositePersistedAt(composite, dir / "c/push.journal", &error);
    ASSERT_NE(lenient, nullptr);
    EXPECT_EQ(details(error), "Failed to read from journal file.");
    // A read error does not stop the lenient form either: the caller gets the error together with
    // an empty journal it can go on with.
    EXPECT_TRUE(lenient->isEmpty());

    // Nil data: empty when lenient, refused when strict.
    EXPECT_NE(Journal::createWithComposite(nullptr, std::nullopt, "", false, nullptr), nullptr);
    // The fourth argument chooses strictness. The same missing data gives an empty journal with
    // false and null with true.
    EXPECT_EQ(Journal::createWithComposite(nullptr, std::nullopt, "", true, nullptr), nullptr);

    // A journal without a path is never written, and a new one for a composite without an href has none.
    auto pathless = Journal::createWithDictionary(Journal::emptyJournalDictForComposite(nullptr), "", nullptr);
    // Writing fails for want of a path, while deleting succeeds, since there is no file that would
    // have to go.
    EXPECT_FALSE(pathless->writeToFileWithError(nullptr));
    EXPECT_TRUE(pathless->deleteFileWithError(nullptr));
    // The number of keys in a new journal that has no href. A key added to
    // emptyJournalDictForComposite has to be counted here too.
    EXPECT_EQ(pathless->dict()->count(), 5u);
    EXPECT_EQ(pathless->compositeHref(), std::nullopt);
}

// Records between a push's start and its end go to the record log beside the file; both opens read the two as
// one journal, a line cut short by a kill is as if never written, and the end of the push folds the log in.
TEST(PushJournalTest, RecordsBetweenFoldsAreReadBackFromTheRecordLog)
{
    TempDir dir;
    auto composite = compositeWithHref(dir);
    ASSERT_NE(composite, nullptr);
    const std::string path = dir / "c/push.journal";
    const std::string log = Journal::recordLogPath(path);
    // The file starts with an upload of OLD and a key the journal does not know. The records below
    // move OLD to the deletions, so reading either the file or the log alone would give a wrong
    // answer.
    writeFile(path, R"({"push-journal-format-version":4,"composite-href":"/c","x-extra":7,
        "uploaded-components":{"OLD":{"etag":"e0"}},"deleted-components":{}})");
    // Keeps the exact text, so the check after the three records shows whether the file was
    // written at all.
    const std::string before = readFile(path);

    auto journal = Journal::journalForCompositePersistedAt(composite, path, nullptr);
    auto a = component("A");
    a->setEtag(std::string("eA"));
    journal->recordUploadedComponent(*a, std::string("/files/a"), std::string("/c/A;version=1"));
    journal->recordDeletionOfComponent(*component("OLD", "old.png"));
    journal->recordPendingDeletionOfComponent(*component("P"));
    EXPECT_EQ(readFile(path), before) << "the file waits for the push's end";
    EXPECT_TRUE(exists(log));

    // Puts a journal's answers into one string that can be compared at once. "ADP/c/A;version=1 7"
    // means that A is uploaded, OLD deleted and P pending, followed by the href for /files/a and
    // the value of x-extra. If only the file had been read, the result would be "---- 7".
    auto answers = [&](const Journal::Ptr& j) {
        return std::string(j->getUploadedComponent(*component("A")) ? "A" : "-") +
               (j->componentHasBeenDeleted(*component("OLD")) ? "D" : "-") +
               (j->componentIsPendingDeletion(*component("P")) ? "P" : "-") + j->hrefForPath("/files/a").value_or("-") +
               " " + std::to_string(j->dict()->objectForKey("x-extra").integerValue());
    };
    ns::ErrorPtr error;
    auto lenient = Journal::journalForCompositePersistedAt(composite, path, &error);
    // A log beside the file is a normal state, so the lenient form must not report an error for
    // it.
    EXPECT_EQ(details(error), "(no error)");
    EXPECT_EQ(answers(lenient), "ADP/c/A;version=1 7");
    auto strict = Journal::journalForComposite(composite, path, &error);
    ASSERT_NE(strict, nullptr) << details(error);
    EXPECT_EQ(answers(strict), "ADP/c/A;version=1 7");

    // A kill while a line was written: that record never happened, and the next one starts the log afresh.
    strict.reset();
    // The added text breaks off inside a string and has no closing bracket. The complete lines
    // before it still have to be read, and the broken one may not change A.
    writeFile(log, readFile(log) + R"(["c","A)");
    auto resumed = Journal::journalForCompositePersistedAt(composite, path, nullptr);
    EXPECT_EQ(answers(resumed), "ADP/c/A;version=1 7");
    // The next record must not be joined to the broken line, or it would be lost with it. The
    // strict open below finds B and the earlier records, which shows that both survive.
    resumed->recordUploadedComponent(*component("B"), std::nullopt, std::nullopt);
    auto reread = Journal::journalForComposite(composite, path, &error);
    ASSERT_NE(reread, nullptr) << details(error);
    EXPECT_NE(reread->getUploadedComponent(*component("B")), nullptr);
    EXPECT_EQ(answers(reread), "ADP/c/A;version=1 7");

    // The manifest upload ends the push: one rewrite of the file, and no log.
    auto manifest = manifestFrom(R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t",
                                     "local":{"manifestEtag":"E-2","compositeHref":"/c"}})");
    ASSERT_NE(manifest, nullptr);
    resumed->recordUploadedManifest(*manifest);
    EXPECT_FALSE(exists(log));
    // The result joins all three sources: x-extra from the first file, A, OLD and P from the log,
    // and B from the journal that was resumed. OLD now stands only among the deletions.
    EXPECT_EQ(python(dir, R"PY(
import json, sys
j = json.load(open(sys.argv[1]))
print(sorted(j['uploaded-components']), j['deleted-components'], j['pending-delete-components'], j['etag'], j['x-extra'])
)PY",
                     "'" + path + "'"),
              "['A', 'B'] {'OLD': 'old.png'} ['P'] E-2 7\n");

    // A journal dropped unopened takes its log along.
    resumed->clearComponent(*component("B"));
    // After the fold a single record is enough to start a new log, so there are two files for the
    // removal below.
    ASSERT_TRUE(exists(log));
    // Works from the path alone, without opening a journal. The log has to go with the file,
    // because both ways of opening look for it beside this path.
    ASSERT_TRUE(Journal::removeJournalFilesAt(path, &error)) << details(error);
    EXPECT_FALSE(exists(log));
    EXPECT_FALSE(exists(path));
}

} // namespace push_journal_test
