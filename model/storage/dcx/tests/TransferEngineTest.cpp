/*
 * Exercises how component transfers are queued, measured, recorded and ended, with a blocking
 * gate, hand-made errors and a call-recording manager in place of real uploads and downloads. The
 * transfer queue and the main run loop belong to the whole process, so one test drains the queue
 * before it returns and another resets the loop before it starts. Results are read from counters,
 * the manifest and the journal, and once from the journal's file through Python. Work on other
 * threads is waited for before its results are checked.
 */
#include "CompositeTestSupport.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/dcx/transfer/ComponentManagerWrapper.h"
#include "model/storage/dcx/transfer/PushComponentTracker.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopReset.h"

#include <condition_variable>
#include <thread>

namespace transfer_engine_test {

using namespace dcxtest;

namespace {

using Xfer = VoruzaDCXCompositeXfer;

// The journal matches components by id, so a fresh object made from the same id can be used to
// look up one recorded earlier.
std::shared_ptr<VoruzaDCXMutableComponent> component(const std::string& id, const std::string& state = "modified")
{
    auto c = VoruzaDCXMutableComponent::componentWithId(id, id + ".png", id, "image/png", std::nullopt);
    c->setState(state);
    return c;
}

// The status is stored only when one is given, so an error made without it has no status entry at
// all rather than a zero.
ns::ErrorPtr errorWith(const std::string& domain, long code, std::optional<long> status = std::nullopt)
{
    auto info = ns::Dictionary::create();
    if (status)
        info->setObject(ns::Value(*status), VoruzaNetworkHTTPStatusKey);
    return ns::Error::create(domain, code, info);
}

// Counts blocks in flight and holds them until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int running = 0, started = 0, released = 0;
    // Blocks the calling thread. Tickets count from 1 in order of entry, and a block leaves once
    // released reaches its ticket: with released at 1 the first block goes on while the others
    // stay.
    void enter()
    {
        std::unique_lock lock(m);
        ++running;
        ++started;
        cv.notify_all();
        // Taken while the lock is still held, before the wait gives it up; read later, started
        // would already include blocks that entered afterwards.
        int ticket = started;
        cv.wait(lock, [&] { return released >= ticket; });
        --running;
        // Leaving has to wake waiters too, because a test waits for running to fall to 0.
        cv.notify_all();
    }
    // The condition is evaluated with m held, so it may read the counters directly but must not
    // lock m itself.
    void waitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m);
        cv.wait(lock, condition);
    }
};

// Notes its calls and answers none by itself. A download's handler is dropped, so that request can
// only end by cancellation, while an upload's handler is kept for the test to call.
class RecordingManager : public VoruzaDCXComponentManagerProtocol {
public:
    std::vector<std::string> calls;
    std::vector<bool> onMainThread;
    // Holds the latest upload's handler, which the test may call late or after a cancel. The next
    // upload request overwrites it.
    UploadFileHandler pendingUpload;
    void requestFileToDownloadComponent(const ComponentPtr&, const CompositePtr&, const OptString& ucid,
                                        DownloadFileHandler) override
    {
        note("download " + ucid.value_or("-"));
    }
    void didDownloadComponent(const ComponentPtr&, const CompositePtr&, const OptString&, const ns::ErrorPtr&) override
    {
        note("didDownload");
    }
    void requestFileToUploadComponent(const ComponentPtr&, const CompositePtr&, const OptString& ucid,
                                      UploadFileHandler handler) override
    {
        note("upload " + ucid.value_or("-"));
        pendingUpload = std::move(handler);
    }
    void didUploadComponent(const ComponentPtr&, const CompositePtr&, const OptString&, const OptString& file,
                            const ns::ErrorPtr& error) override
    {
        note("didUpload " + file.value_or("-") + (error ? " error" : ""));
    }

private:
    // Both vectors grow together, so onMainThread[i] tells where calls[i] was made. Nothing locks
    // them: let the run loop or the queue finish before reading what was recorded.
    void note(std::string call)
    {
        calls.push_back(std::move(call));
        onMainThread.push_back(ns::RunLoop::isMainThread());
    }
};

// Gives null for an id the manifest does not hold, which is how the tests recognise a removed
// component.
std::shared_ptr<VoruzaDCXComponent> find(const VoruzaDCXManifest& manifest, const std::string& id)
{
    auto found = manifest.allComponents().find(id);
    return found == manifest.allComponents().end() ? nullptr : found->second;
}

} // namespace

TEST(TransferEngineTest, TheTransferQueueRunsFiveAtATime)
{
    EXPECT_EQ(Xfer::transferQueue(), Xfer::transferQueue());
    Gate gate;
    for (int i = 0; i < 6; ++i)
        Xfer::transferQueue()->addOperationWithBlock([&] { gate.enter(); });
    // Five blocks sit in the gate and hold their slots, so the sixth cannot enter until one of
    // them leaves.
    gate.waitFor([&] { return gate.started == 5; });
    {
        std::lock_guard lock(gate.m);
        EXPECT_EQ(gate.started, 5) << "the sixth waits";
        // Lets ticket 1 out alone. That frees a single slot, and started can reach 6 only if the
        // queue hands this slot to the waiting block.
        gate.released = 1;
        gate.cv.notify_all();
    }
    gate.waitFor([&] { return gate.started == 6; });
    {
        std::lock_guard lock(gate.m);
        gate.released = 6;
        gate.cv.notify_all();
    }
    // Safe from an early match: six blocks have started by now, so running is 0 only after the
    // last one has left.
    gate.waitFor([&] { return gate.running == 0; });
    // The blocks refer to the gate on this stack frame. running reaches 0 while the last block is
    // still inside enter, so the gate must outlive the operations themselves and not just the
    // count.
    Xfer::transferQueue()->waitUntilAllOperationsAreFinished();
}

TEST(TransferEngineTest, ContentLengthAndProgressAccounting)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    writeFile(dir / "c/manifest", R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t"})");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    writeFile(dir / "c/file", "12345");
    auto c = component("A");
    // The recorded length, 99, differs from the file's 5 bytes, so the result shows which of the
    // two was used.
    c->setLength(ns::Value(99));
    EXPECT_EQ(Xfer::getResourceContentLength(std::nullopt, *c, *composite), std::nullopt);
    // With immutable assets the recorded 99 is returned even though the file is missing; otherwise
    // the size must come from the file, and without one there is no length.
    EXPECT_EQ(Xfer::getResourceContentLength(dir / "missing", *c, *composite),
              composite->localComponentAssetsAreImmutable() ? std::optional<std::int64_t>(99) : std::nullopt);
    auto expected = composite->localComponentAssetsAreImmutable() ? 99 : 5;
    EXPECT_EQ(Xfer::getResourceContentLength(dir / "c/file", *c, *composite), expected);

    // The first transfer sets the indeterminate total, later ones add to it; each request's progress joins
    // the composite request's for its units.
    auto request = VoruzaNetworkCompositeRequest::create(0);
    ASSERT_EQ(request->progress()->totalUnitCount(), -1);
    std::shared_ptr<ns::Progress> first, second;
    // The progress is created inside the callback, while accountTransfer runs, and handed back
    // through the reference so the test can complete it or look for cancellation later.
    auto make = [](std::shared_ptr<ns::Progress>& into, std::int64_t total) {
        return [&into, total] {
            into = ns::Progress::create(total);
            return VoruzaNetworkHTTPRequest::create(into, nullptr);
        };
    };
    // A transfer counts for its length plus 10 units, and for 10 alone when the length is unknown:
    // the total goes from -1 to 110, then to 120.
    Xfer::accountTransfer(request, 100, make(first, 100));
    EXPECT_EQ(request->progress()->totalUnitCount(), 110);
    Xfer::accountTransfer(request, std::nullopt, make(second, 1));
    EXPECT_EQ(request->progress()->totalUnitCount(), 120);
    EXPECT_EQ(request->requests().size(), 2u);
    // Finishing the request's own 100 units completes its whole share of the parent, which is 110
    // and not 100.
    first->setCompletedUnitCount(100);
    EXPECT_EQ(request->progress()->completedUnitCount(), 110);
    // accountTransfer must not leave the composite's progress current on this thread, or progress
    // objects created later could attach to it.
    EXPECT_EQ(ns::Progress::currentProgress(), nullptr);
    Xfer::accountTransfer(request, 1, [] { return std::shared_ptr<VoruzaNetworkHTTPRequest>(); });
    EXPECT_EQ(request->requests().size(), 2u) << "no request, nothing registered";

    // Cancelling the composite request cancels the requests started under it.
    request->progress()->cancel();
    EXPECT_TRUE(second->isCancelled());
}

TEST(TransferEngineTest, NontransientErrorsCancelThePush)
{
    // Status and domain both matter. Code 3 cancels with 507 or 403 but not with 500, and code 10
    // without a status cancels in the asset domain but not in the network or DCX domain.
    struct Case {
        ns::ErrorPtr error;
        bool cancels;
    } cases[] = {
        {errorWith(VoruzaNetworkErrorDomain, 3, 507), true}, {errorWith(VoruzaNetworkErrorDomain, 3, 403), true},
        {errorWith(VoruzaAssetErrorDomain, 10), true},       {errorWith(VoruzaNetworkErrorDomain, 3, 500), false},
        {errorWith(VoruzaNetworkErrorDomain, 10), false},    {errorWith(VoruzaDCXErrorDomain, 10), false},
    };
    for (const auto& c : cases) {
        // Cancellation cannot be undone, so every case needs its own request and tracker.
        auto request = VoruzaNetworkCompositeRequest::create(0);
        PushComponentTracker tracker(nullptr, request);
        // Counted before the transfer is reported, since each report ends one pending component.
        tracker.addPendingComponent();
        tracker.componentWasUpdated(component("A"), std::nullopt, nullptr, c.error);
        EXPECT_EQ(request->progress()->isCancelled(), c.cancels) << c.error->description();
        // The error is kept whether or not it cancels the push.
        ASSERT_TRUE(tracker.getErrors().has_value());
        EXPECT_EQ(tracker.getErrors()->front(), c.error);
    }
}

TEST(TransferEngineTest, TheTrackerRecordsEachTransferAndChangesTheManifestOnlyAtTheEnd)
{
    TempDir dir;
    auto journal = VoruzaDCXPushJournal::createWithDictionary(
        VoruzaDCXPushJournal::emptyJournalDictForComposite(nullptr), dir / "push.journal", nullptr);
    // One component for each way through the tracker: A is uploaded, D deleted, P committed for
    // deletion and R removed.
    auto manifest = manifestFrom(R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t","components":[
        {"id":"A","path":"a","type":"t","state":"modified"},{"id":"D","path":"d","type":"t","state":"committedDelete"},
        {"id":"P","path":"p","type":"t","state":"pendingDelete"},{"id":"R","path":"r","type":"t","state":"pendingDelete"}]})");
    ASSERT_NE(manifest, nullptr);
    PushComponentTracker tracker(journal, VoruzaNetworkCompositeRequest::create(0));
    // Without errors the result is nullopt, not an empty list.
    EXPECT_EQ(tracker.getErrors(), std::nullopt);

    // Transfers end on other threads; wait returns once every counted one has.
    for (int i = 0; i < 2; ++i)
        tracker.addPendingComponent();
    auto uploaded = component("A");
    uploaded->setEtag(std::string("eA"));
    std::thread t1([&] { tracker.componentWasAdded(uploaded, std::string("/f/a"), nullptr, nullptr); });
    std::thread t2([&] { tracker.componentWasDeleted(component("D", "committedDelete"), nullptr); });
    // Returns when both reports are in, which may be before the threads have exited; they still
    // have to be joined.
    tracker.wait();
    t1.join();
    t2.join();
    tracker.componentWasCommittedForDelete(component("P", "pendingDelete"));
    // Repeated on purpose: the journal's file must list P once, as the Python output at the end
    // shows.
    tracker.componentWasCommittedForDelete(component("P", "pendingDelete"));
    // R never reached the committed state, yet the journal records it as deleted, just like D.
    tracker.removeComponent(component("R", "pendingDelete"));

    EXPECT_NE(journal->getUploadedComponent(*component("A")), nullptr);
    EXPECT_TRUE(journal->componentHasBeenDeleted(*component("D")));
    EXPECT_TRUE(journal->componentIsPendingDeletion(*component("P")));
    EXPECT_TRUE(journal->componentHasBeenDeleted(*component("R")));
    EXPECT_EQ(find(*manifest, "A")->state(), std::string("modified")) << "not before the end";

    // Applies the records in one step: A becomes unmodified and takes the uploaded etag, P moves
    // to committedDelete and stays listed, and D and R leave the manifest.
    tracker.updateManifest(*manifest, nullptr);
    EXPECT_EQ(find(*manifest, "A")->state(), std::string("unmodified"));
    EXPECT_EQ(find(*manifest, "A")->etag(), std::string("eA"));
    EXPECT_EQ(find(*manifest, "P")->state(), std::string("committedDelete"));
    EXPECT_EQ(find(*manifest, "D"), nullptr);
    EXPECT_EQ(find(*manifest, "R"), nullptr);
    // The push's end folds the records into the file.
    ASSERT_TRUE(journal->foldRecordLogWithError(nullptr));
    // Python reads the file independently of the journal class. The first two collections are
    // sorted because their order in the file is not part of the check.
    EXPECT_EQ(python(dir,
                     "import json,sys\nj=json.load(open(sys.argv[1]))\nprint(sorted(j['uploaded-components']), "
                     "sorted(j['deleted-components']), j['pending-delete-components'])\n",
                     "'" + (dir / "push.journal") + "'"),
              "['A'] ['D', 'R'] ['P']\n");
}

TEST(TransferEngineTest, TheComponentManagerIsCalledOnItsQueueAndEachRequestEndsOnce)
{
    ns::testing::MainLoopReset::reset();
    // Without a manager there is nothing to forward to, so no wrapper is made.
    EXPECT_EQ(ComponentManagerWrapper::create(nullptr, nullptr, nullptr), nullptr);
    auto manager = std::make_shared<RecordingManager>();
    auto progress = ns::Progress::create(-1);
    auto wrapper = ComponentManagerWrapper::create(manager, nullptr, progress);
    ASSERT_NE(wrapper, nullptr);

    // Counts answers and cancellations separately, so a request that ends twice or in the wrong
    // way shows up in one of them.
    int ended = 0, cancelled = 0;
    wrapper->requestFileToUploadComponent(
        component("U"), nullptr, std::string("X"), [&](const auto&, const auto&) { ++ended; }, [&] { ++cancelled; });
    wrapper->didUploadComponent(component("U"), nullptr, std::string("X"), std::string("/f"), nullptr);
    EXPECT_TRUE(manager->calls.empty()) << "sent on the main queue, not inline";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"upload X", "didUpload /f"}));
    EXPECT_EQ(manager->onMainThread, (std::vector<bool>{true, true}));

    // Cancelling the transfer ends the request; the manager's late answer is dropped.
    progress->cancel();
    EXPECT_EQ(cancelled, 1);
    // The handler given to the manager stays callable after the cancel, but the call no longer
    // reaches the requester, so ended stays 0.
    manager->pendingUpload(std::string("/late"), nullptr);
    EXPECT_EQ(ended, 0);

    // With a delegate queue the manager is called there; an answer before any cancellation ends it once.
    auto queue = ns::OperationQueue::create();
    auto fresh = ns::Progress::create(-1);
    auto queued = ComponentManagerWrapper::create(manager, queue, fresh);
    manager->calls.clear();
    manager->onMainThread.clear();
    queued->requestFileToDownloadComponent(
        component("U"), nullptr, std::nullopt, [&](const auto&, const auto&, const auto&) { ++ended; },
        [&] { ++cancelled; });
    // The manager writes its vectors on the queue's thread, so the queue must finish before they
    // are read here.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(manager->calls, std::vector<std::string>{"download -"});
    EXPECT_EQ(manager->onMainThread, std::vector<bool>{false});

    queued->requestFileToUploadComponent(
        component("V"), nullptr, std::string("Y"), [&](const auto&, const auto&) { ++ended; }, [&] { ++cancelled; });
    queue->waitUntilAllOperationsAreFinished();
    // Answers V, which takes ended to 1. The earlier download has no kept handler and remains
    // open, so the cancel that follows ends that one alone and cancelled goes from 1 to 2.
    manager->pendingUpload(std::string("/f"), nullptr);
    EXPECT_EQ(ended, 1);
    fresh->cancel();
    EXPECT_EQ(cancelled, 2) << "only the unanswered download ends as cancelled";

    // A request made under a transfer that is cancelled already ends as cancelled at once.
    queued->requestFileToUploadComponent(
        component("W"), nullptr, std::string("Z"), [&](const auto&, const auto&) { ++ended; }, [&] { ++cancelled; });
    // Checked before waiting on the queue, because the cancellation must arrive within the request
    // call itself.
    EXPECT_EQ(cancelled, 3);
    queue->waitUntilAllOperationsAreFinished();
    // This handler is W's, or still V's if the manager was not asked again. Either way the request
    // has already ended, so ended must stay at 1.
    manager->pendingUpload(std::string("/f"), nullptr);
    EXPECT_EQ(ended, 1);
}

TEST(TransferEngineTest, ManyErrorsCombineIntoTheFirst)
{
    // No errors combine into null, so the result can serve directly as the outcome of a push.
    EXPECT_EQ(Xfer::combinedError({}), nullptr);
    auto quota = errorWith(VoruzaAssetErrorDomain, 10, 507);
    auto other = errorWith(VoruzaNetworkErrorDomain, 4);
    auto third = errorWith(VoruzaDCXErrorDomain, 7);
    // The result keeps the first error's domain, code and status and lists the remaining two, in
    // order, under the other-errors key.
    auto combined = Xfer::combinedError({quota, other, third});
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(combined->code(), 10);
    EXPECT_EQ(combined->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 507);
    auto others = combined->userInfo()->objectForKey(VoruzaErrorOtherErrorsKey).array();
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(others->count(), 2u);
    EXPECT_EQ((*others)[0].error(), other);
    EXPECT_EQ((*others)[1].error(), third);
    EXPECT_FALSE(quota->userInfo()->containsKey(VoruzaErrorOtherErrorsKey)) << "the first error is not changed";

    // One error outside the kit's domains: an unexpected response, no list.
    auto single = Xfer::combinedError({errorWith("NSURLErrorDomain", -1001)});
    EXPECT_EQ(single->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(single->code(), 2);
    EXPECT_FALSE(single->userInfo()->containsKey(VoruzaErrorOtherErrorsKey));
}

} // namespace transfer_engine_test
