/*
 * Exercises the switches that decide whether the library manager may sync: started or not, sync
 * enabled, suspended, and the network measured against the allowed mask. The tests flip one switch
 * at a time and read the result from three places: the reason the manager gives, the lines a
 * recording delegate heard, and the listings the scripted server received. Time is a manual clock,
 * so polls come due only when a test advances it, yet they run on other threads. For that reason
 * the tests wait for a pass to end before they move the clock or count. The last test checks the
 * analytics events of library actions.
 */
#include "ManagerTestSupport.h"

#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/objects/Progress.h"

#include <algorithm>
#include <future>

using namespace librarytest;
using voruza::testing::StorageAnswer;

namespace {

// A flags value of 0 stands for offline in these tests. Cellular carries the reachable bit as
// well, so the extra bit is what tells it from Wi-Fi.
constexpr std::uint32_t kWiFi = ns::kReachabilityFlagsReachable;
constexpr std::uint32_t kCellular = ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsIsWWAN;

// Adds the two steps the tests repeat: changing the network, and asking for the manager's current
// objection to syncing.
class LibrarySyncSwitchesTest : public SyncingManagerFixture {
protected:
    // Applies the network the settable provider reports now.
    void network(std::uint32_t flags)
    {
        // Writing back the mask the manager already has changes no setting; it is the occasion for
        // the manager to judge the new flags against it.
        reachability->setFlags(flags);
        manager->setSyncAllowedByNetworkStatusMask(manager->syncAllowedByNetworkStatusMask());
    }
    long reason()
    {
        // The error is read only after a refusal. The result 0 therefore means that sync is
        // allowed, and anything else is the error code.
        ns::ErrorPtr error;
        return manager->canSyncWithError(&error) ? 0 : code(error);
    }
};

// Several objections hold at once in most steps, and the test removes the foremost one each time
// to see which comes next.
TEST_F(LibrarySyncSwitchesTest, CanSyncGivesItsReasonsInOrder)
{
    EXPECT_EQ(reason(), VoruzaLibraryErrorNotStarted);
    ASSERT_TRUE(manager->startWithFolderAndStorageSession(root.path(), session, nullptr));
    EXPECT_EQ(reason(), VoruzaLibraryErrorSyncDisabled);
    // Sync is off and the network is gone, so two reasons apply here; the switch must win.
    network(0);
    EXPECT_EQ(reason(), VoruzaLibraryErrorSyncDisabled) << "switched off comes before offline";
    network(kWiFi);

    manager->setSyncEnabled(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    // The first pass has to be over before the lines are cleared, or its late "finished" would
    // land among the messages compared below.
    ASSERT_EQ(delegate->waitFor(1), std::vector<std::string>{"finished"}) << "the first poll ends";
    delegate->clear();
    network(kCellular);
    EXPECT_EQ(reason(), VoruzaLibraryErrorNetworkStatus) << "the default mask allows Wi-Fi only";
    // In a later test the change to cellular gives "unavailable 4" without a call to sync; the
    // error line is the addition expected from the refused sync here.
    EXPECT_FALSE(manager->sync());
    auto heard = delegate->waitFor(2);
    std::sort(heard.begin(), heard.end()); // the global queue keeps no order between messages
    EXPECT_EQ(heard, (std::vector<std::string>{"error 30", "unavailable 4"}));

    // The network is still cellular under the default mask, so this also shows that a suspension
    // is named before the network.
    manager->setSyncSuspendedDueToAuthenticationError();
    EXPECT_EQ(reason(), VoruzaLibraryErrorSyncSuspended);
    manager->unsuspendSyncDueToNewAuthenticationStatus();
    // The mask is a set of bits: 6 is 2 for Wi-Fi plus 4 for cellular. The network has not
    // changed, and the wider mask alone clears the last objection.
    manager->setSyncAllowedByNetworkStatusMask(6);
    EXPECT_EQ(reason(), 0);
    EXPECT_TRUE(manager->sync());
    manager->deregisterDelegate(delegate.get());
}

// Tells polls apart by the clock time the server noted for them, since a bare count would depend
// on whether a resumed monitor polled at once.
TEST_F(LibrarySyncSwitchesTest, TheMonitorPollsAtOnceThenEveryMergedPeriodAndNeverWhileOff)
{
    ASSERT_TRUE(startSyncing());
    EXPECT_FALSE(manager->monitor()) << "nobody listens yet";
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, VoruzaLibraryDelegateStartupOptions{});
    ASSERT_TRUE(delegate->waitForFinished(1)) << "the first poll comes at start";
    auto slower = std::make_shared<RecordingDelegate>();
    VoruzaLibraryDelegateStartupOptions options;
    options.setAutoSyncInterval(120);
    manager->registerDelegate(slower, options);
    // Default options poll every 60 seconds, as a later test shows, so this listener must leave
    // before 120 can be the period.
    manager->deregisterDelegate(delegate.get()); // the merge is now 120 s
    ASSERT_TRUE(manager->isMonitorStarted());
    ASSERT_EQ(polls(), 1u);

    // The server notes the clock's time of each arrival. A resumed or restarted monitor may poll at once; its
    // next poll comes a whole merged period later, and none while sync is off.
    const auto listingAt = [&](ns::Clock::TimePoint time, std::ptrdiff_t count = 1) {
        // The wait runs through the delegate, and the full list from the first request on is
        // returned however it ended. Callers pick out the new part by index.
        slower->waitUntil([&](const std::vector<std::string>&) {
            const auto all = server.requestsTo("/assets/voruza-libraries/");
            return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.time == time; }) >= count;
        });
        return server.requestsTo("/assets/voruza-libraries/");
    };
    // Judges when polls came, not how many there were: two at the same allowed time pass, while
    // one at any other time fails.
    const auto onlyAt = [](const std::vector<voruza::testing::RecordedRequest>& listings, std::size_t from,
                           std::initializer_list<ns::Clock::TimePoint> times) {
        for (std::size_t i = from; i < listings.size(); ++i)
            if (std::find(times.begin(), times.end(), listings[i].time) == times.end())
                return false;
        return true;
    };
    manager->stopMonitor();
    manager->startMonitor(); // resumes with the merged period
    const auto resumed = ns::Clock::currentNow();
    // The clock moves once that first poll has come: a late one would be stamped with the moved time, and the
    // period's poll would find it still on its way and be skipped. The start's poll, ended, bears the same time.
    listingAt(resumed, 2);
    // The period is advanced as 119 + 1 seconds so that a poll fired too early can carry the time
    // 119, which is not among the allowed ones.
    clock.advance(std::chrono::seconds(119)); // a shorter period would poll here
    clock.advance(std::chrono::seconds(1));
    auto listings = listingAt(resumed + std::chrono::seconds(120));
    // Gives failure messages readable offsets from the resume, such as "0 0 120 ", in place of raw
    // clock times.
    const auto times = [&](const std::vector<voruza::testing::RecordedRequest>& all) {
        std::string text;
        for (const auto& r : all)
            text += std::to_string(std::chrono::duration_cast<std::chrono::seconds>(r.time - resumed).count()) + " ";
        return text;
    };
    // Index 0 is the start's own poll, already counted above, so the check begins at 1.
    EXPECT_TRUE(onlyAt(listings, 1, {resumed, resumed + std::chrono::seconds(120)})) << times(listings);

    manager->setSyncEnabled(false);
    EXPECT_FALSE(manager->isMonitorStarted());
    // Marks where the listings stood when sync went off; whatever comes after this index is judged
    // against the times of the second half.
    const auto off = listings.size();
    // Five merged periods of 120 seconds go by, so a monitor that had kept its schedule would have
    // had polls due.
    clock.advance(std::chrono::seconds(600));
    const auto back = ns::Clock::currentNow();
    manager->setSyncEnabled(true);
    listingAt(back);
    clock.advance(std::chrono::seconds(120));
    listings = listingAt(back + std::chrono::seconds(120));
    EXPECT_TRUE(onlyAt(listings, off, {back, back + std::chrono::seconds(120)}))
        << "nothing while off: " << times(listings);
    manager->deregisterDelegate(slower.get());
}

// A delegate that registered while the manager was stopped is heard by the monitor a start on a session sets up.
TEST_F(LibrarySyncSwitchesTest, AStartOnASessionRunsTheMonitorForTheDelegatesAlreadyThere)
{
    // Registration comes before the start here, the reverse of the other tests, so the start
    // itself has to find the listener and set up the monitor.
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    EXPECT_FALSE(manager->isMonitorStarted()) << "nothing runs before the start";
    ASSERT_TRUE(startSyncing());
    EXPECT_TRUE(manager->isMonitorStarted());
    ASSERT_TRUE(delegate->waitForFinished(1)) << "the first poll comes at start";
    // Exactly one: registering on the stopped manager must not leave a second poll behind.
    EXPECT_EQ(polls(), 1u);
    manager->deregisterDelegate(delegate.get());
}

// Follows one manager through three networks: out of the mask to cellular, back to Wi-Fi, then
// offline, where the monitor behaves differently from cellular.
TEST_F(LibrarySyncSwitchesTest, TheNetworkLeavingTheMaskStopsSyncAndComingBackWithinThePeriodWaitsForThePoll)
{
    network(kWiFi);
    ASSERT_TRUE(startSyncing());
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(delegate->waitForFinished(1));
    // No transfer stands behind this request. It is registered as a push so that the manager has
    // something to cancel, and its progress shows whether it did.
    auto running = VoruzaNetworkHTTPRequest::create(std::make_shared<ns::Progress>(), nullptr);
    manager->addActiveRequest(VoruzaLibraryManager::ActiveRequests::Push, "running", running);
    delegate->clear();

    // The checks below follow without a wait, so the cancelling, the removal of the push and the
    // monitor's stop must all be done when the call returns.
    network(kCellular); // outside the default mask 2
    EXPECT_TRUE(running->progress()->isCancelled());
    EXPECT_FALSE(manager->hasActivePushes());
    EXPECT_FALSE(manager->isMonitorStarted());
    // Read while the monitor is stopped and the first pass has ended, which makes it a steady base
    // for the counts below.
    const auto polled = polls();
    network(kWiFi); // back well within the minute since the last pass
    EXPECT_TRUE(manager->isMonitorStarted());
    // The resumed monitor polls at once, as a started one does; the clock moves only once that pass is over,
    // or its firing and the next one would merge or not by how fast the worker runs.
    ASSERT_TRUE(delegate->waitForFinished(1));
    EXPECT_EQ(delegate->drained(), (std::vector<std::string>{"unavailable 4", "available 2", "finished"}));
    EXPECT_EQ(polls(), polled + 1) << "only the timer's poll: no sync at once";
    delegate->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(delegate->waitForFinished(1));
    EXPECT_EQ(polls(), polled + 2) << "the timer's next poll, a period later";
    EXPECT_EQ(delegate->drained(), std::vector<std::string>{"finished"});

    // Offline: the transfers go, the monitor keeps its schedule.
    delegate->clear();
    // Offline is status 1, which mask 2 does not contain either. Still, the monitor stays started,
    // so being outside the mask is not by itself what stops it.
    network(0);
    EXPECT_TRUE(manager->isMonitorStarted());
    EXPECT_EQ(delegate->drained(), std::vector<std::string>{"unavailable 1"});
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibrarySyncSwitchesTest, AMonitorSetUpOnANetworkOutsideTheMaskWaitsForOneInsideIt)
{
    // The flags are set directly, without network(), because the manager has not started; it must
    // discover cellular by itself when the listener arrives.
    reachability->setFlags(kCellular); // already on cellular when the first listener comes
    ASSERT_TRUE(startSyncing());
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    EXPECT_EQ(delegate->waitFor(1), std::vector<std::string>{"unavailable 4"});
    EXPECT_FALSE(manager->isMonitorStarted());
    EXPECT_EQ(reason(), VoruzaLibraryErrorNetworkStatus);
    EXPECT_EQ(polls(), 0u) << "nothing goes out over cellular";
    delegate->clear();
    network(kWiFi);
    EXPECT_TRUE(manager->isMonitorStarted());
    ASSERT_TRUE(delegate->waitForFinished(1));
    // The started monitor polls at once and the network's return asks a sync of it: the two are one poll while
    // the first is on its way, two when it ended before the sync's own came (a loaded machine).
    EXPECT_GE(polls(), 1u);
    EXPECT_LE(polls(), 2u);
    manager->deregisterDelegate(delegate.get());
}

// Uses a real download that the server keeps open, so that switching off meets a transfer truly
// under way.
TEST_F(LibrarySyncSwitchesTest, SwitchingSyncOffCancelsRunningTransfers)
{
    // Shared with the server's thread, which may still be answering when the test ends.
    struct Hold {
        // Guards both flags. The server's thread sets arrived and waits for released; the test
        // does the opposite.
        std::mutex mutex;
        std::condition_variable changed;
        bool arrived = false;
        bool released = false;
    };
    auto hold = std::make_shared<Hold>();
    server.route("GET", "/files/held", [hold](const voruza::testing::RecordedRequest&) {
        std::unique_lock lock(hold->mutex);
        hold->arrived = true;
        hold->changed.notify_all();
        // The bound frees the server's thread even if a failed assertion ends the test before it
        // sets released.
        hold->changed.wait_for(lock, std::chrono::seconds(10), [&] { return hold->released; });
        return StorageAnswer{200, {}, "late", "text/plain"};
    });
    ASSERT_TRUE(startSyncing());
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    ASSERT_TRUE(manager->isMonitorStarted());

    // Shared with the completion, which may outlive this function when an assertion returns early.
    auto outcome = std::make_shared<std::promise<void>>();
    auto request = session->getFile(VoruzaStorageResourceItem::resourceFromHref("/files/held"), 0, nullptr,
                                    [outcome](const auto&, const ns::ErrorPtr&) { outcome->set_value(); });
    ASSERT_TRUE(request);
    // The request was made on the session directly, so the manager learns of it only through this
    // registration and could not cancel it otherwise.
    manager->addActiveRequest(VoruzaLibraryManager::ActiveRequests::Pull, "library-1", request);
    {
        // Without this wait the switch could go off before the request reached the server. The
        // condition also covers an arrival that came before the wait began.
        std::unique_lock lock(hold->mutex);
        ASSERT_TRUE(hold->changed.wait_for(lock, std::chrono::seconds(10), [&] { return hold->arrived; }));
    }

    // The server is still holding its answer, so the cancelling checked below cannot be the result
    // of a finished download.
    manager->setSyncEnabled(false);
    EXPECT_TRUE(request->progress()->isCancelled());
    EXPECT_FALSE(manager->hasActivePulls());
    EXPECT_FALSE(manager->isMonitorStarted());
    {
        std::lock_guard lock(hold->mutex);
        hold->released = true;
    }
    hold->changed.notify_all();
    // A cancelled request must still call its completion. Which error it gets is not checked here.
    EXPECT_EQ(outcome->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    manager->deregisterDelegate(delegate.get());
}

// A pass is opened by hand and its end is asked for three times: with a push running, with none
// left, and once more after it has ended.
TEST_F(LibrarySyncSwitchesTest, APassEndsOnlyWhenNoPushOrPullIsLeft)
{
    ASSERT_TRUE(startSyncing());
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(delegate, {});
    ASSERT_EQ(delegate->waitFor(1), std::vector<std::string>{"finished"}) << "the first poll ends";
    // From here on the passes are the test's own; a poll of the monitor could add a "finished" to
    // the count at the end.
    manager->stopMonitor();
    delegate->clear();
    const auto firstEnd = manager->getSyncStatus().lastSyncTime;
    // Queued work makes a pass (a push of a library that is not here starts nothing) while a push runs
    // elsewhere.
    manager->queueLibraryForPush("gone");
    manager->addActiveRequest(VoruzaLibraryManager::ActiveRequests::Push, "elsewhere",
                              VoruzaNetworkHTTPRequest::create(std::make_shared<ns::Progress>(), nullptr));
    manager->doPushAndPull(false, false);
    // The pass begins on the monitor's queue, so the status is read after that queue has run
    // empty.
    manager->monitorQueue()->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(manager->getSyncStatus().isSyncing());

    manager->checkSyncComplete(true);
    EXPECT_TRUE(manager->getSyncStatus().isSyncing()) << "a push is still running";
    EXPECT_EQ(manager->getSyncStatus().lastSyncTime, firstEnd);

    manager->removeActiveRequest(VoruzaLibraryManager::ActiveRequests::Push, "elsewhere");
    // Moves the clock off the first pass's end, so that the comparison below cannot succeed with
    // the old time still in place.
    clock.advance(std::chrono::seconds(30));
    manager->checkSyncComplete(false);
    EXPECT_FALSE(manager->getSyncStatus().isSyncing());
    ASSERT_TRUE(manager->getSyncStatus().lastSyncTime);
    EXPECT_DOUBLE_EQ(*manager->getSyncStatus().lastSyncTime,
                     std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count());
    // Asking again about a pass that is already over must send no second message, hence the single
    // "finished" counted below.
    manager->checkSyncComplete(false);
    const auto lines = delegate->drained();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "finished"), 1);
    manager->deregisterDelegate(delegate.get());
}

// Checks what is reported at each stage: nothing without a listener, a refused creation, a table
// of actions with and without an error, and the change once sync is on.
TEST_F(LibrarySyncSwitchesTest, AnalyticsEventsTable)
{
    auto relay = std::make_shared<RecordingRelay>();
    auto queue = ns::OperationQueue::create();
    // One operation at a time keeps the events in the order in which they were queued.
    queue->setMaxConcurrentOperationCount(1);

    // Nobody listens: nothing is reported, not even the creation refused before a start.
    manager->newLibraryWithName("Early", nullptr);
    // The analytics session is shared by the process, so the relay is taken off again at the end
    // of the test.
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(relay, queue);
    auto events = relay->take(queue);
    EXPECT_TRUE(events.empty());

    // The manager has not started, so no library comes into being and the event has no ID to
    // carry.
    manager->newLibraryWithName("Refused", nullptr);
    events = relay->take(queue);
    ASSERT_EQ(events.size(), 1u) << "a refused creation is reported too";
    EXPECT_EQ(text(events[0].data, VoruzaAnalyticsKeyRVQ_EventAction), "createLibrary");
    EXPECT_EQ(text(events[0].data, "rvq.user.profile.attributes.libraryID"), "(absent)");

    ASSERT_TRUE(start());
    auto privateLibrary = create("Private");
    auto outgoing = create("Outgoing");
    bind(*outgoing, 1);
    // Throws away the events of the two creations, so each case below finds exactly one event of
    // its own.
    relay->take(queue);

    // One row gives the library and error passed in, followed by the event name, action and
    // sharing expected; "(absent)" means the key is missing.
    struct Case {
        const char* what;
        std::shared_ptr<VoruzaLibraryComposite> library;
        ns::ErrorPtr error;
        std::string event, action, shared;
    } cases[] = {
        {"an error replaces the action", privateLibrary, VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorCommit),
         "General Error", VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorCommit)->localizedDescription(),
         "(absent)"},
        {"a private library names no sharing", privateLibrary, nullptr, "Library Action", "useElement", "(absent)"},
        {"shared by the user", outgoing, nullptr, "Library Action", "useElement", "outgoing"},
    };
    for (const auto& c : cases) {
        VoruzaLibraryAnalyticsReporter::trackAction("useElement", c.library, nullptr, nullptr, nullptr, c.error);
        events = relay->take(queue);
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].name, c.event) << c.what;
        EXPECT_EQ(text(events[0].data, VoruzaAnalyticsKeyRVQ_EventAction), c.action) << c.what;
        EXPECT_EQ(text(events[0].data, "rvq.user.profile.attributes.libraryShared"), c.shared) << c.what;
        EXPECT_EQ(text(events[0].data, "rvq.user.profile.attributes.hxOffline"), "Y") << c.what << ": sync is off";
        // Every row passes a library, yet its ID is expected only without an error. The action
        // description follows the same rule.
        EXPECT_EQ(events[0].data->containsKey("rvq.user.profile.attributes.libraryID"), c.error == nullptr) << c.what;
        EXPECT_EQ(text(events[0].data, "rvq.user.profile.attributes.LibraryActionDescription"),
                  c.error ? "(absent)" : c.action)
            << c.what;
    }

    // Same library as before, but the offline mark turns from "Y" to "N" with the switch.
    manager->setSyncEnabled(true);
    manager->reportElementUsed(privateLibrary, nullptr, nullptr, "drag");
    events = relay->take(queue);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(text(events[0].data, "rvq.user.profile.attributes.hxOffline"), "N");
    EXPECT_EQ(text(events[0].data, "rvq.user.profile.attributes.opType"), "drag");
    // Nothing was ever added to this library, so the count is 0.
    EXPECT_EQ(events[0].data->objectForKey("rvq.user.profile.attributes.libraryElementCount").integerValue(), 0);
    VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(relay);
}

} // namespace
