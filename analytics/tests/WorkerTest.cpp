#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

class WorkerTest : public ::testing::Test {
protected:
    void open(const std::string& analyticsKeys = {})
    {
        scope = std::make_unique<AnalyticsTestScope>(collectionConfiguration(server.host(), analyticsKeys));
    }
    void TearDown() override
    {
        server.release();
        if (scope) {
            EXPECT_EQ(integrity(), "ok");
        }
        scope.reset();
    }
    std::string database() const { return scope->cacheFolder() + "/RVQMobileDataCache.sqlite"; }
    std::string integrity() const
    {
        auto rows = readWithPythonSQLite(database(), "PRAGMA integrity_check");
        return rows.empty() ? "no answer" : (*rows[0])[0].stringOr();
    }
    std::vector<ns::ArrayPtr> rows() const
    {
        return readWithPythonSQLite(database(), "SELECT ID, URL, TIMESTAMP FROM HITS ORDER BY ID");
    }
    void track(int n) { RVQMobile::trackAction("act", ns::Dictionary::create({{"n", std::to_string(n)}})); }
    // The n of each hit the server saw, in arrival order.
    std::vector<std::string> arrivals() const
    {
        std::vector<std::string> texts, ns;
        for (const auto& hit : server.hits())
            texts.push_back(hit.hitText);
        for (const auto& hit : decodeHitsWithPython(texts))
            ns.push_back(hit->objectForKey("c.n").stringOr("?"));
        return ns;
    }
    // Moves the clock a second whenever the worker waits on it for the next second, until the server has
    // `count` hits; the seconds it took. A request on its way costs no time, however slow the loopback.
    int tickUntilHits(std::size_t count, int limit = 100)
    {
        ns::ManualClock& clock = scope->clock().clock();
        int seconds = 0;
        // Real time only bounds a failure: 20 s for each step.
        auto stepLimit = std::chrono::steady_clock::now() + 20s;
        while (!server.waitForHits(count, 0ms)) {
            if (seconds == limit || std::chrono::steady_clock::now() > stepLimit)
                return -1;
            if (clock.waitForWaiterDueWithin(1s, 10ms)) {
                clock.advance(1s);
                ++seconds;
                stepLimit = std::chrono::steady_clock::now() + 20s;
            }
        }
        return seconds;
    }

    bool queueEmpties()
    {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (RVQMobile::trackingGetQueueSize() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return RVQMobile::trackingGetQueueSize() == 0;
    }

    AnalyticsTestServer server;
    std::unique_ptr<AnalyticsTestScope> scope;
};

TEST_F(WorkerTest, SendsOneRequestAtATimeInTheOrderHitsWereQueued)
{
    open();
    for (int n = 0; n < 6; ++n)
        track(n);
    ASSERT_TRUE(server.waitForHits(6));
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(server.maxInFlight(), 1);
    scope->settle();
    EXPECT_EQ(RVQMobile::trackingGetQueueSize(), 0u);
}

TEST_F(WorkerTest, BatchLimitHoldsHitsUntilItIsPassedOrASendIsForced)
{
    open("\"offlineEnabled\": true, \"batchLimit\": 5");
    for (int n = 0; n < 5; ++n)
        track(n);
    scope->settle();
    EXPECT_EQ(RVQMobile::trackingGetQueueSize(), 5u);
    EXPECT_EQ(server.hitCount(), 0u);
    track(5);
    ASSERT_TRUE(server.waitForHits(6));
    // The run that sent them has ended once the queue is empty; a hit queued meanwhile would go with it.
    ASSERT_TRUE(queueEmpties());
    track(6);
    scope->settle();
    EXPECT_EQ(server.hitCount(), 6u);
    RVQMobile::trackingSendQueuedHits();
    ASSERT_TRUE(server.waitForHits(7));
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
}

TEST_F(WorkerTest, UnknownPrivacyKeepsHitsOptingInSendsThemAndOptingOutDeletesThem)
{
    open("\"offlineEnabled\": true, \"privacyDefault\": \"optunknown\"");
    track(0);
    track(1);
    scope->settle();
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(server.hitCount(), 0u);
    RVQMobile::setPrivacyStatus(1);
    ASSERT_TRUE(server.waitForHits(2));
    RVQMobile::setPrivacyStatus(3);
    track(2);
    track(3);
    scope->settle();
    EXPECT_EQ(rows().size(), 2u);
    RVQMobile::setPrivacyStatus(2);
    track(4); // dropped before the queue
    scope->settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(server.hitCount(), 2u);
}

TEST_F(WorkerTest, WithoutOfflineTrackingAStaleHitIsDeletedUnsentAndA404DeletesToo)
{
    open();
    scope->reachability().setFlags(0);
    scope->reachability().fireChange();
    track(0);
    scope->settle();
    ASSERT_EQ(rows().size(), 1u);
    scope->clock().advance(61s);
    server.answerNextHit({.status = 404});
    track(1);
    scope->settle(); // queued while offline: the network's return alone sends it, with no time passing
    scope->reachability().setFlags(ns::kReachabilityFlagsReachable);
    scope->reachability().fireChange();
    ASSERT_TRUE(server.waitForHits(1));
    scope->settle();
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(rows().empty());
}

TEST_F(WorkerTest, WithOfflineTrackingFailuresKeepTheHitAndItIsResentAsItWasAfterTheCoolDown)
{
    open("\"offlineEnabled\": true");
    struct Case {
        AnalyticsTestServer::Answer failure;
        const char* what;
    };
    const Case cases[] = {{{.drop = true}, "dropped connection"}, {{.status = 503}, "503"}, {{.status = 429}, "429"}};
    std::size_t seen = 0;
    int n = 0;
    for (const auto& c : cases) {
        server.answerNextHit(c.failure);
        track(n++);
        ASSERT_TRUE(server.waitForHits(seen + 1)) << c.what;
        scope->settle();
        EXPECT_EQ(rows().size(), 1u) << c.what;
        int seconds = tickUntilHits(seen + 2);
        EXPECT_GE(seconds, 30) << c.what;
        EXPECT_LE(seconds, 40) << c.what;
        auto hits = server.hits();
        ASSERT_EQ(hits.size(), seen + 2);
        EXPECT_EQ(hits[seen].target, hits[seen + 1].target) << c.what;
        seen += 2;
        scope->settle();
        EXPECT_TRUE(rows().empty()) << c.what;
    }
}

TEST_F(WorkerTest, WithOfflineTrackingANotConnectedFailureKeepsTheHitForTheCoolDown)
{
    open("\"offlineEnabled\": true");
    RVQMobile::setDebugLogging(true);
    // The worker starts with its first hit and takes itself for online from then on.
    track(0);
    ASSERT_TRUE(server.waitForHits(1));
    scope->settle();
    LogLines log;
    // No change is announced, so the worker still sends: the session itself refuses the request as not connected
    // (-1009).
    scope->reachability().setFlags(0);
    track(1);
    const std::string refused = "Analytics - Unable to send hit(The Internet connection appears to be offline.)";
    // Real time only bounds a failure.
    auto limit = std::chrono::steady_clock::now() + 20s;
    while (!log.contains(refused) && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_TRUE(log.contains(refused)) << ::testing::PrintToString(log.lines());
    scope->settle();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(log.contains("Invalid hit (removed)"));
    scope->reachability().setFlags(ns::kReachabilityFlagsReachable);
    int seconds = tickUntilHits(2);
    EXPECT_GE(seconds, 29);
    EXPECT_LE(seconds, 40);
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"0", "1"}));
}

TEST_F(WorkerTest, OutOfOrderTimestampsAreRewrittenOnDiskBeforeTheyGoOut)
{
    open("\"offlineEnabled\": true");
    RVQAnalyticsWorker& worker = scope->core().worker();
    worker.queue("s1?AQB=1&ndh=1&ts=150&AQE=1", 150);
    ASSERT_TRUE(server.waitForHits(1));
    scope->settle();
    server.answerNextHit({.hold = true});
    server.answerNextHit({.hold = true});
    worker.queue("s2?AQB=1&ndh=1&ts=100&AQE=1", 100);
    worker.queue("s3?AQB=1&ndh=1&ts=90&AQE=1", 90);
    for (const char* expected : {"s2?AQB=1&ndh=1&ts=151&AQE=1", "s3?AQB=1&ndh=1&ts=152&AQE=1"}) {
        ASSERT_TRUE(server.waitUntilHeld());
        auto stored = rows();
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ((*stored[0])[1].stringOr(), expected);
        EXPECT_EQ(server.hits().back().hitText, expected);
        server.release();
    }
    ASSERT_TRUE(server.waitForHits(3));
}

TEST_F(WorkerTest, ADatabaseDeletedBehindTheClientIsMadeAfresh)
{
    open("\"offlineEnabled\": true, \"privacyDefault\": \"optunknown\"");
    track(0);
    scope->settle();
    ASSERT_EQ(rows().size(), 1u);
    std::filesystem::remove(database());
    LogLines log;
    track(1);
    scope->settle();
    EXPECT_TRUE(log.contains("Analytics - Unable to insert url("));
    track(2);
    scope->settle();
    auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(RVQMobile::trackingGetQueueSize(), 2u);
    RVQMobile::setPrivacyStatus(1);
    ASSERT_TRUE(server.waitForHits(2));
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(WorkerTest, ClearingDuringASendKeepsTheHitsQueuedAfterIt)
{
    open("\"offlineEnabled\": true");
    server.answerNextHit({.hold = true});
    track(0);
    ASSERT_TRUE(server.waitUntilHeld());
    RVQMobile::trackingClearQueue();
    track(1);
    track(2);
    scope->settle();
    EXPECT_EQ(rows().size(), 2u);
    server.release();
    ASSERT_TRUE(server.waitForHits(3));
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"0", "1", "2"}));
    scope->settle();
    EXPECT_TRUE(rows().empty());
}

TEST_F(WorkerTest, AHitClearedWhileItWasSentLeavesTheBatchLimitCountingTheHitsQueuedAfterIt)
{
    open("\"offlineEnabled\": true, \"batchLimit\": 2");
    server.answerNextHit({.hold = true});
    track(0);
    RVQMobile::trackingSendQueuedHits();
    ASSERT_TRUE(server.waitUntilHeld());
    RVQMobile::trackingClearQueue();
    track(1);
    track(2);
    scope->settle();
    // Offline before the answer, so the run ends with hit 0, whose deletion finds no row.
    scope->reachability().setFlags(0);
    scope->reachability().fireChange();
    server.release();
    ASSERT_TRUE(server.waitForHits(1));
    scope->settle();
    EXPECT_EQ(rows().size(), 2u);
    scope->reachability().setFlags(ns::kReachabilityFlagsReachable);
    scope->reachability().fireChange();
    scope->settle();
    EXPECT_EQ(server.hitCount(), 1u); // two queued hits are within the limit
    track(3);                         // and a third passes it
    ASSERT_TRUE(server.waitForHits(4));
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"0", "1", "2", "3"}));
}

} // namespace
