/*
 * Checks how analytics events travel from the reporter through the shared session to its
 * delegates, and which fields are added on the way. Recorders stand in as delegates and note each
 * call with its data and thread. Delivery is asynchronous, so a test sends its events, calls
 * deliver() and only then looks at what was recorded. The session and the reachability provider
 * are process-wide, and the fixture's destructor clears both.
 */
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <utility>

namespace {

// A delegate that stores what it is told. Its calls can come from an operation queue's thread
// while the test owns the object, so the list of calls is guarded by a mutex.
class Recorder : public VoruzaAnalyticsSessionDelegate {
public:
    struct Call {
        std::string kind, name;
        ns::DictionaryPtr data;
        std::thread::id thread;
    };
    void trackState(const std::string& s, const ns::DictionaryPtr& d) override { add("state", s, d); }
    void trackAction(const std::string& a, const ns::DictionaryPtr& d) override { add("action", a, d); }
    void trackTimedActionStart(const std::string& a, const ns::DictionaryPtr& d) override { add("start", a, d); }
    void trackTimedActionUpdate(const std::string& a, const ns::DictionaryPtr& d) override { add("update", a, d); }
    void trackTimedActionEnd(const std::string& a, VoruzaAnalyticsTimedActionEndLogic logic) override
    {
        // This must come before the lock below: add() takes the same mutex, which is not
        // recursive, so calling it with the lock held would deadlock.
        add("end", a, nullptr);
        std::lock_guard lock(mutex);
        this->logic = std::move(logic);
    }
    // Returns a copy made under the lock, so the caller can go through it while further calls
    // arrive.
    std::vector<Call> calls()
    {
        std::lock_guard lock(mutex);
        return calls_;
    }
    VoruzaAnalyticsTimedActionEndLogic logic;

private:
    void add(const char* kind, const std::string& name, const ns::DictionaryPtr& data)
    {
        std::lock_guard lock(mutex);
        calls_.push_back({kind, name, data, std::this_thread::get_id()});
    }
    std::mutex mutex;
    std::vector<Call> calls_;
};

class AnalyticsTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, although they are declared further down,
    // so the provider already exists when it is installed.
    AnalyticsTest() { ns::setReachabilityProvider(reachability); }
    ~AnalyticsTest() override
    {
        for (auto& d : VoruzaAnalyticsSession::sharedSession()->delegates()) {
            VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(d);
        }
        ns::setReachabilityProvider(nullptr);
    }
    // Waits until pending events have reached the recorders. Both steps are needed: the first
    // finishes operations on the fixture's queue, the second runs what was posted to the main loop
    // for delegates registered without a queue.
    void deliver()
    {
        queue->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    }
    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<ns::OperationQueue> queue = ns::OperationQueue::create();
};

TEST_F(AnalyticsTest, EventsReachEveryLiveDelegateOnItsQueue)
{
    auto session = VoruzaAnalyticsSession::sharedSession();
    EXPECT_FALSE(session->hasDelegate());
    // Sent while nobody is registered. The recorders added below each end up with a single call,
    // which shows that the event was dropped and not kept for them.
    session->trackState("Nobody", ns::Dictionary::create());
    deliver();

    auto onQueue = std::make_shared<Recorder>();
    auto onMain = std::make_shared<Recorder>();
    auto released = std::make_shared<Recorder>();
    session->registerDelegate(onQueue, queue);
    session->registerDelegate(onMain, nullptr);
    session->registerDelegate(released, nullptr);
    std::weak_ptr<Recorder> gone = released;
    // This was the last strong reference, so the expired weak pointer proves that registration
    // does not keep a delegate alive. The event sent next must simply pass over it.
    released.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(session->hasDelegate());

    auto data = ns::Dictionary::create();
    VoruzaAnalyticsSDKReporter::trackAction("Saved", data);
    deliver();
    const auto a = onQueue->calls();
    const auto b = onMain->calls();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].data, data);
    EXPECT_EQ(b[0].data, data) << "the same data object for every delegate";
    EXPECT_NE(a[0].thread, std::this_thread::get_id());
    EXPECT_EQ(b[0].thread, std::this_thread::get_id()) << "without a queue: the main queue";
    // The reporter writes the event name into the caller's own dictionary, not into a copy, so a
    // dictionary reused for another event carries earlier fields along.
    EXPECT_EQ(data->objectForKey("rvq.event.eventInfo.eventName"), ns::Value("Saved"));

    // A timed-action end without a logic block answers false and runs nothing.
    VoruzaAnalyticsSDKReporter::trackTimedActionEnd("Upload", nullptr);
    deliver();
    // The delegate receives a callable block even though none was given, so it can invoke it
    // without checking for null first.
    ASSERT_TRUE(onMain->logic);
    EXPECT_FALSE(onMain->logic(1, 2, ns::Dictionary::create()));
    bool ran = false;
    // The delegate gets a wrapper around this block. The wrapper passes both durations on and puts
    // the event name into the data before the block sees it, and hands back the block's result.
    // Nothing runs until the delegate calls it, which the test does below.
    VoruzaAnalyticsSDKReporter::trackTimedActionEnd(
        "Upload", [&](double inApp, double total, const ns::DictionaryPtr& d) {
            ran = inApp == 1 && total == 2 && d->objectForKey("rvq.event.eventInfo.eventName") == ns::Value("Upload");
            return true;
        });
    deliver();
    EXPECT_TRUE(onMain->logic(1, 2, ns::Dictionary::create()));
    EXPECT_TRUE(ran);
    session->unregisterDelegate(onQueue);
    VoruzaAnalyticsSDKReporter::trackState("Home", ns::Dictionary::create());
    deliver();
    // Three calls are the saved action and the two timed ends. The main recorder has those and the
    // later state, which makes four.
    EXPECT_EQ(onQueue->calls().size(), 3u) << "nothing after unregistering";
    EXPECT_EQ(onMain->calls().size(), 4u);
}

TEST_F(AnalyticsTest, GlobalFields)
{
    struct Case {
        bool signedIn, online;
        const char* status;
    };
    // All four combinations of the two flags, since the status text joins both. When signed out
    // the profile id falls back to "Unknown", whatever the network state.
    for (const Case& c : {Case{true, true, "Logged In : Online"}, Case{true, false, "Logged In : Offline"},
                          Case{false, true, "Logged Out : Online"}, Case{false, false, "Logged Out : Offline"}}) {
        if (c.signedIn) {
            auth.signIn("me@VoruzaID");
        } else {
            auth.signOut();
        }
        reachability->setFlags(c.online ? std::uint32_t{ns::kReachabilityFlagsReachable} : 0u);
        auto data = ns::Dictionary::create();
        VoruzaAnalyticsSDKReporter::addGlobalAnalyticsFields(data);
        EXPECT_EQ(data->objectForKey("rvq.user.profile.attributes.authStatus"), ns::Value(c.status));
        EXPECT_EQ(data->objectForKey("rvq.user.profile.profileId"), ns::Value(c.signedIn ? "me@VoruzaID" : "Unknown"));
        EXPECT_EQ(data->objectForKey("rvq.user.profile.attributes.clientId"), ns::Value("PellocTestClient"));
    }
    // A kit name that is already present is kept, and the reporter's own is appended after a bar.
    auto data = ns::Dictionary::create({{"rvq.page.pageInfo.SDKsUtilized", ns::Value("Other Kit")}});
    VoruzaAnalyticsSDKReporter::addGlobalAnalyticsFields(data);
    EXPECT_EQ(data->objectForKey("rvq.page.pageInfo.SDKsUtilized"), ns::Value("Other Kit|Cirrane Kit"));
    // The same dictionary is used again on purpose: it still holds the client id from the call
    // above, so the check shows that a missing id removes the old entry and does not merely skip
    // writing a new one.
    auth.auth().setClientID(std::nullopt);
    VoruzaAnalyticsSDKReporter::addGlobalAnalyticsFields(data);
    EXPECT_FALSE(data->containsKey("rvq.user.profile.attributes.clientId"));

    // Steps and shares name their events; a given account id stays.
    auto recorder = std::make_shared<Recorder>();
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(recorder, queue);
    // The loop above ended signed out, so without the explicit id this event would be expected to
    // carry "Unknown".
    VoruzaAnalyticsSDKReporter::trackAuthStep(VoruzaAnalyticsAuthReportLoginStart, std::string("given@VoruzaID"));
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypeProductSaves,
                                                   VoruzaAnalyticsShareTargetCirrane);
    deliver();
    // The delegate's queue runs operations concurrently, so the two may arrive in either order.
    auto calls = recorder->calls();
    ASSERT_EQ(calls.size(), 2u);
    // Puts the two calls into a fixed order by name, so the checks below can use the indexes
    // whichever arrived first.
    if (calls[0].name != "Auth Step")
        std::swap(calls[0], calls[1]);
    EXPECT_EQ(calls[0].name, "Auth Step");
    EXPECT_EQ(calls[0].data->objectForKey("rvq.user.profile.profileId"), ns::Value("given@VoruzaID"));
    EXPECT_EQ(calls[0].data->objectForKey("rvq.event.eventInfo.eventAction"), ns::Value("Login Start"));
    EXPECT_EQ(calls[1].name, "Sharing Action");
    EXPECT_EQ(calls[1].data->objectForKey("rvq.event.eventInfo.eventAction"), ns::Value("Product Saves"));
    EXPECT_EQ(calls[1].data->objectForKey("rvq.event.eventInfo.type"), ns::Value("Cirrane"));
}

} // namespace
