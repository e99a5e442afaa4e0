/*
 * Pushes small composites through a scripted transfer session and checks which requests go out, in
 * what order, and what is left on disk. A Python script writes the composite folder, the push
 * works from it, and the outcome is read back from the session's log, from push.journal and from
 * the pushed manifests. The journal carries progress from one push to the next, so a repeated push
 * in the same folder depends on what the earlier one recorded. Tests that need a second folder
 * swap the fixture's dir, and those that need an empty request history clear or replace the
 * session.
 */
#include "CompositeTestSupport.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"
#include "model/storage/dcx/testing/ScriptedTransferSession.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>

using namespace dcxtest;

namespace {

using Xfer = VoruzaDCXCompositeXfer;
using Session = dcxtesting::ScriptedTransferSession;

// Five modified components of the copy-on-write scheme; `extra` may set etag=..., collab=..., state.
std::string fiveComponents(const std::string& manifestArgs = "", const std::string& state = "modified")
{
    // manifestArgs is pasted straight after the href argument, so it must be empty or begin with a
    // comma, as in ", etag='E0'". The files run from 100 bytes for A to 104 for E, so no two
    // components share a length. The state is set by reloading the written manifest and changes
    // only the composite's own entry; the components stay modified.
    return "comps = [comp(c, c.lower() + '.bin', 'modified') for c in 'ABCDE']\n"
           "manifest('c/manifest', comps=comps, storage={c: c + '1' for c in 'ABCDE'}, href='assets/g/c/'" +
           manifestArgs +
           ")\n"
           "for i, c in enumerate('ABCDE'): data('c/components/' + c + '1', size=100 + i)\n"
           "p = os.path.join(D, 'c/manifest')\n"
           "doc = json.load(open(p)); doc['state'] = '" +
           state + "'; json.dump(doc, open(p, 'w'))\nprint('ok')\n";
}

// Works on a copy, so the caller's log keeps its order.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Joins domain and code, as in "VoruzaNetworkErrorDomain 4", so one comparison covers both. A null
// error gives "none", which lets the result be streamed without a check.
std::string text(const ns::ErrorPtr& error)
{
    return error ? error->domain() + " " + std::to_string(error->code()) : "none";
}

// The helpers look at dir when they are called, so swapping dir points all of them at another
// folder. gtest builds a new fixture for each test, so no test sees another's folder or session.
class PushTest : public ::testing::Test {
protected:
    std::shared_ptr<VoruzaDCXComposite> build(const std::string& script)
    {
        // The ASSERT macros need a function returning void, so a failed script is only recorded
        // here and the callers check the composite for null.
        EXPECT_EQ(py(dir, script), "ok\n");
        return VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    }
    // Evaluates a Python expression over the journal on disk, parsed into j. print ends its output
    // with a newline, which expected values have to include.
    std::string journal(const std::string& expression)
    {
        return python(
            dir, "import json, sys\nj = json.load(open(sys.argv[1] + '/c/push.journal'))\nprint(" + expression + ")\n",
            "'" + dir.path() + "'");
    }
    // Joins the manifest and the five component files into one string; taken before and after a
    // push, it shows whether the push changed the local composite.
    std::string files()
    {
        std::string all = readFile(dir / "c/manifest");
        for (char c : std::string("ABCDE"))
            all += readFile(dir / ("c/components/" + std::string(1, c) + "1"));
        return all;
    }

    TempDir dir;
    std::shared_ptr<Session> session = std::make_shared<Session>();
};

} // namespace

TEST_F(PushTest, AFirstPushCreatesUploadsInParallelThenPutsTheManifest)
{
    auto composite = build(fiveComponents());
    ASSERT_NE(composite, nullptr);
    const std::string before = files();
    session->holdUploads(5);

    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << text(error);
    auto log = session->log();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log.front(), "create");
    // Parallel uploads may be logged in any order, so the entries between the first and the last
    // are sorted before they are compared.
    EXPECT_EQ(sorted({log.begin() + 1, log.end() - 1}),
              (std::vector<std::string>{"put A new", "put B new", "put C new", "put D new", "put E new"}));
    EXPECT_EQ(log.back(), "manifest none");
    for (char c : std::string("ABCDE"))
        EXPECT_EQ(session->stored(std::string(1, c)), readFile(dir / ("c/components/" + std::string(1, c) + "1")));
    EXPECT_EQ(files(), before);

    EXPECT_EQ(journal("j['composite-created'], sorted(j['uploaded-components']), j['etag'], j['composite-href'], "
                      "j['push-completed']"),
              "1 ['A', 'B', 'C', 'D', 'E'] m6 assets/g/c/ 1\n");
    EXPECT_TRUE(exists(dir / "c/push.manifest"));
    EXPECT_TRUE(exists(dir / "c/push.manifest.base"));
    ASSERT_NE(composite->pushed(), nullptr);
    // The new etag has to reach both the journal and the pushed manifest; the local manifest stays
    // as it was until the push is accepted.
    EXPECT_EQ(composite->pushed()->manifest()->etag(), std::string("m6"));

    ASSERT_TRUE(composite->acceptPushWithError(&error)) << text(error);
    EXPECT_FALSE(exists(dir / "c/push.journal"));
    EXPECT_FALSE(exists(dir / "c/push.manifest"));
}

// The journal's record of the manifest upload is flushed with the pushed manifests and goes first: a pushed
// file that cannot be written fails the push with its own code and leaves the journal complete.
TEST_F(PushTest, APushedManifestThatCannotBeWrittenFailsWithItsCodeAfterTheJournal)
{
    // push.manifest is written before push.manifest.base. Blocking the first gives code 1 and
    // leaves no regular file there; blocking the second gives code 15 with push.manifest already
    // in place.
    const struct {
        const char* blocked;
        long code;
        bool pushedWritten;
    } cases[] = {{"c/push.manifest", 1, false}, {"c/push.manifest.base", 15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        std::filesystem::remove_all(dir / "c");
        auto composite = build(fiveComponents());
        ASSERT_NE(composite, nullptr);
        std::filesystem::create_directories(dir / c.blocked); // a folder where the file goes
        ns::ErrorPtr error;
        EXPECT_FALSE(Xfer::pushComposite(composite, false, session, 0, &error));
        EXPECT_EQ(text(error), "VoruzaDCXErrorDomain " + std::to_string(c.code));
        // The push returned false, yet the journal already holds the etag and the completed mark,
        // because the service did take the manifest.
        EXPECT_EQ(journal("j['etag'], j['push-completed'], sorted(j['uploaded-components'])"),
                  "m6 1 ['A', 'B', 'C', 'D', 'E']\n");
        EXPECT_FALSE(exists(dir / "c/push.journal.log"));
        EXPECT_EQ(std::filesystem::is_regular_file(dir / "c/push.manifest"), c.pushedWritten);
        // The next case starts with a session that has seen no requests, so it can expect the same
        // etag m6.
        session = std::make_shared<Session>();
    }
}

TEST_F(PushTest, AnInterruptedPushResumesWhereItStopped)
{
    auto composite = build(fiveComponents());
    const std::string before = files();
    // "put C" is the start of the log entry "put C new", so only that component's upload fails.
    session->failNext("put C", Session::httpError(500));

    ns::ErrorPtr error;
    EXPECT_FALSE(Xfer::pushComposite(composite, false, session, 0, &error));
    EXPECT_EQ(error->code(), 3);
    EXPECT_EQ(files(), before);
    // One failed component does not stop the other four, but it does hold back the manifest, so no
    // etag is recorded.
    EXPECT_EQ(journal("sorted(j['uploaded-components']), 'etag' in j"), "['A', 'B', 'D', 'E'] False\n");

    // Only the failed component goes again; the others are compared by length and checksum.
    session->clearLog();
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << text(error);
    // There is no second "create" either: the composite made by the first push is used again.
    EXPECT_EQ(session->log(), (std::vector<std::string>{"put C new", "manifest none"}));
    EXPECT_EQ(files(), before);
    // Ends with print's newline, which is cut off below before the etag is compared with the log
    // entry.
    std::string etag = journal("j['etag']");

    // Repeated before the accept ran: the manifest upload is conditioned on the earlier upload's etag.
    session->clearLog();
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << text(error);
    EXPECT_EQ(session->log(), std::vector<std::string>{"manifest " + etag.substr(0, etag.size() - 1)});
    EXPECT_EQ(files(), before);
}

TEST_F(PushTest, ComponentFailures)
{
    // 412 on a new component: once more as an existing one.
    {
        auto composite = build(fiveComponents());
        session->failNext("put A new", Session::httpError(412));
        ns::ErrorPtr error;
        ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << text(error);
        auto log = session->log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "put A new"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "put A existing"), 1);
    }
    // 507 cancels the rest; nothing succeeded, so the new composite and the journal go again.
    TempDir other;
    // From here on the helpers work in an empty folder, so the journal of the push above cannot
    // influence this one.
    std::swap(dir, other);
    session = std::make_shared<Session>();
    auto composite = build(fiveComponents());
    const std::string before = files();
    session->failNext("put", Session::httpError(507)); // whichever goes first
    ns::ErrorPtr error;
    EXPECT_FALSE(Xfer::pushComposite(composite, false, session, 0, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(text(error), "VoruzaAssetErrorDomain 10");
    auto others = error->userInfo()->objectForKey(VoruzaErrorOtherErrorsKey).array();
    ASSERT_NE(others, nullptr);
    // Five components less the one that got the 507 leaves four, each reported with an error of
    // its own; the first of them carries the cancellation code.
    EXPECT_EQ(others->count(), 4u);
    EXPECT_EQ(text((*others)[0].error()), "VoruzaNetworkErrorDomain 4");
    auto log = session->log();
    // The entries are the creation, the single upload that failed and the deletion; the cancelled
    // uploads never reach the log.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.front(), "create");
    EXPECT_EQ(log.back(), "delete");
    EXPECT_FALSE(exists(dir / "c/push.journal"));
    EXPECT_EQ(files(), before);
}

TEST_F(PushTest, Deletions)
{
    // Unbound: nothing is sent; the pushed manifest is committed-deleted without an href.
    auto composite = build(fiveComponents("", "pendingDelete"));
    ns::ErrorPtr error;
    // This manifest has the same href as the bound one below. Only the missing etag sets them
    // apart, and it is enough for the push to send nothing.
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << text(error);
    EXPECT_TRUE(session->log().empty());
    EXPECT_EQ(python(dir,
                     "import json,sys\nm=json.load(open(sys.argv[1]+'/c/push.manifest'))\n"
                     "print(m['state'], m.get('local', {}).get('compositeHref'))\n",
                     "'" + dir.path() + "'"),
              "committedDelete None\n");
    EXPECT_EQ(composite->href(), std::nullopt);
    EXPECT_EQ(journal("j['composite-deleted']"), "1\n");

    // Bound: the manifest goes up first, then the composite is deleted.
    TempDir bound;
    std::swap(dir, bound);
    composite = build(fiveComponents(", etag='E0'", "pendingDelete"));
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << text(error);
    // The five components are marked modified, yet none is uploaded when the composite is about to
    // be deleted. The log needs no clearing first, since the unbound push left it empty.
    EXPECT_EQ(session->log(), (std::vector<std::string>{"manifest E0", "delete"}));

    // Shared with the user: refused.
    TempDir shared;
    std::swap(dir, shared);
    composite = build(fiveComponents(", etag='E0', collab='sharedWithUser'", "pendingDelete"));
    session->clearLog();
    EXPECT_FALSE(Xfer::pushComposite(composite, false, session, 0, &error));
    EXPECT_EQ(error->code(), 24);
    EXPECT_EQ(details(error), "It is not permitted to delete a composite that has been shared with the current user.");
    EXPECT_TRUE(session->log().empty());
}

TEST_F(PushTest, EntryPointsCheckTheirArgumentsAndTellTheController)
{
    auto controller = dcxtesting::RecordingDCXController::create();
    EXPECT_EQ(py(dir, fiveComponents(", etag='E0'")), "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", controller, nullptr);
    ASSERT_NE(composite, nullptr);

    // A null queue is rejected by an exception at the call itself, not through the completion
    // handler.
    EXPECT_THROW(Xfer::pushComposite(composite, false, session, nullptr, 0, nullptr, [](bool, const ns::ErrorPtr&) {}),
                 ns::InvalidArgumentException);
    EXPECT_THROW((void)Xfer::pushComposite(composite, false, session, 0, nullptr), ns::InternalInconsistencyException);
    EXPECT_TRUE(session->log().empty());

    // The controller refuses the push at its start: the push fails as cancelled and sends no component.
    controller->setCancelsAtStart(true);
    auto queue = ns::OperationQueue::create();
    // Keeps the completion handler from running until the returned request has been inspected.
    queue->setSuspended(true);
    std::mutex m;
    std::condition_variable cv;
    ns::ErrorPtr result;
    bool done = false;
    auto request =
        Xfer::pushComposite(composite, false, session, queue, 0, nullptr, [&](bool success, const ns::ErrorPtr& error) {
            EXPECT_FALSE(success);
            std::lock_guard lock(m);
            result = error;
            done = true;
            cv.notify_all();
        });
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->progress()->isCancelled());
    queue->setSuspended(false);
    {
        std::unique_lock lock(m);
        // The predicate covers a handler that finished before this wait began; without it the
        // notification could be missed and the test would hang.
        cv.wait(lock, [&] { return done; });
    }
    // The handler uses m, cv and result by reference, so it must have returned before these locals
    // go away.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(text(result), "VoruzaNetworkErrorDomain 4");
    // gtest evaluates the message only when the check fails, so front is not called on an empty
    // log.
    EXPECT_TRUE(session->log().empty()) << session->log().front();
    auto reports = controller->reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "pushStarted:C-1"), 1);
    // The finish report ends in the same code 4 that the handler received.
    EXPECT_EQ(reports.back(), "pushFinished:C-1:4");
}
