#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQMedia.h"
#include "analytics/RVQMediaItem.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>

namespace {

using namespace std::chrono_literals;

TEST(MediaMilestonesTest, ParseAsTheirRulesSay)
{
    auto percent = [](long v) { return v >= 1 && v <= 100; };
    auto offsetsOf100 = [](long v) { return v > 0 && v <= 100; };
    struct Case {
        const char* text;
        std::function<bool(long)> rule;
        std::vector<std::uint64_t> expected;
    };
    const Case cases[] = {
        {"25,50,75", percent, {0, 25, 50, 75}},
        {"90,x,50,50,150", percent, {0, 50, 90}},
        {" 10abc, 5", percent, {0, 5, 10}},
        {"", percent, {}},
        {"30,100,101,-4", offsetsOf100, {0, 30, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RVQMediaParseMilestones(c.text, c.rule), c.expected) << c.text;
}

// Items driven directly, one event at a time, on the manual clock.
class MediaItemTest : public ::testing::Test {
protected:
    std::unique_ptr<RVQMediaItem> item(double length, const std::string& milestones,
                                       const std::string& offsetMilestones = {})
    {
        RVQMediaSettings settings;
        settings.name = "Clip";
        settings.playerName = "Player";
        settings.length = length;
        settings.milestones = milestones;
        settings.offsetMilestones = offsetMilestones;
        settings.segmentByMilestones = true;
        settings.segmentByOffsetMilestones = true;
        return std::make_unique<RVQMediaItem>(settings, scope.core().media(), scope.core().weak_from_this());
    }

    AnalyticsTestScope scope;
};

TEST_F(MediaItemTest, MilestonesAndSegmentsFollowThePlayback)
{
    auto clip = item(100, "25,50,75");
    clip->playWithOffset(0);
    const RVQMediaState* state = clip->currentMediaState.get();
    EXPECT_EQ(state->milestone, 0u);
    EXPECT_EQ(state->segmentNum, 1u);
    EXPECT_EQ(state->segment, "M:0-25");
    EXPECT_EQ(state->mediaEvent, "PLAY");
    EXPECT_TRUE(state->eventFirstTime);

    // A tick works its offset out from the whole seconds since the last snapshot.
    scope.clock().advance(25s);
    clip->monitorWithOffset(-1);
    state = clip->currentMediaState.get();
    EXPECT_EQ(state->offset, 25);
    EXPECT_EQ(state->percent, 25);
    EXPECT_EQ(state->milestone, 25u);
    EXPECT_EQ(state->segment, "M:25-50");
    EXPECT_EQ(state->mediaEvent, "MILESTONE");
    EXPECT_TRUE(state->eventFirstTime);
    EXPECT_EQ(clip->firstEventList.back(), "MILESTONE 25");
    RVQMediaStatePtr report = clip->getReportMediaState();
    EXPECT_EQ(report->milestone, 25u);
    EXPECT_EQ(report->segment, "M:0-25");
    EXPECT_EQ(report->segmentNum, 1u);

    // Seeking back and passing 25 again is no first time; a tick that passes nothing reports no milestone.
    clip->stopWithOffset(26);
    clip->playWithOffset(10);
    EXPECT_EQ(clip->currentMediaState->milestone, 0u);
    clip->monitorWithOffset(26);
    EXPECT_EQ(clip->currentMediaState->mediaEvent, "MILESTONE");
    EXPECT_FALSE(clip->currentMediaState->eventFirstTime);
    clip->monitorWithOffset(27);
    EXPECT_EQ(clip->currentMediaState->mediaEvent, "MONITOR");
    EXPECT_EQ(clip->getReportMediaState()->milestone, 0u);
    clip->close();
}

TEST_F(MediaItemTest, PlayTimeCountsOnlyWhatWasPlayed)
{
    auto clip = item(100, "");
    clip->playWithOffset(-5); // a negative first offset becomes 0
    EXPECT_EQ(clip->currentMediaState->offset, 0);
    scope.clock().advance(30s);
    clip->monitorWithOffset(-1);
    EXPECT_EQ(clip->currentMediaState->timePlayed, 30);
    clip->stopWithOffset(30);
    clip->playWithOffset(60); // the jump from 30 to 60 is no play time
    EXPECT_EQ(clip->currentMediaState->timePlayed, 30);
    clip->monitorWithOffset(65);
    EXPECT_EQ(clip->currentMediaState->timePlayed, 35);
    EXPECT_EQ(clip->currentMediaState->timePlayedSinceTrack, 35);

    // Past the length: cut to it, 100 %, complete, and named a close.
    clip->monitorWithOffset(150);
    const RVQMediaState& end = *clip->currentMediaState;
    EXPECT_EQ(end.offset, 100);
    EXPECT_EQ(end.percent, 100);
    EXPECT_TRUE(end.complete);
    EXPECT_EQ(end.mediaEvent, "CLOSE");
}

TEST_F(MediaItemTest, LiveMediaHasNoPercentAndEndsItsLastOffsetSegmentOpen)
{
    auto live = item(-1, "25,50", "10,20,5000");
    EXPECT_EQ(live->offsetMilestones, (std::vector<std::uint64_t>{0, 10, 20, 5000}));
    live->close(); // never played: nothing happens
    EXPECT_FALSE(live->currentMediaState);
    live->playWithOffset(0);
    live->monitorWithOffset(5);
    EXPECT_EQ(live->currentMediaState->segment, "O:0-10") << "the first segment runs from the start";
    live->monitorWithOffset(15);
    EXPECT_EQ(live->currentMediaState->segment, "O:10-20");
    EXPECT_EQ(live->currentMediaState->mediaEvent, "OFFSET_MILESTONE");
    live->monitorWithOffset(6000);
    const RVQMediaState& state = *live->currentMediaState;
    EXPECT_EQ(state.percent, 0);
    EXPECT_EQ(state.milestone, 0u);
    EXPECT_EQ(state.offsetMilestone, 5000u);
    EXPECT_EQ(state.segment, "O:5000-E");
    EXPECT_FALSE(state.complete);
    live->close();
    EXPECT_TRUE(live->currentMediaState->complete);
    EXPECT_EQ(live->currentMediaState->mediaEvent, "CLOSE");
}

TEST_F(MediaItemTest, AStoppedOrClosedItemsMonitorLetsGoOfTheClockAtOnce)
{
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closed" : "stopped");
        auto clip = item(100, "");
        clip->playWithOffset(0);
        ASSERT_TRUE(scope.clock().clock().waitForWaiterDueWithin(1s, 20s)) << "the monitor sleeps out its second";
        // An earlier test's wait may have moved onto this clock too: the monitor's is one of these.
        const std::size_t sleeping = scope.clock().clock().waitersDueWithin(1s);
        if (closing)
            clip->close();
        else
            clip->stopWithOffset(3);
        // Without the clock moving: a loop left sleeping would take the next test's clock over. 20 s is a
        // liveness bound.
        EXPECT_TRUE(scope.clock().clock().waitForFewerWaitersDueWithin(1s, sleeping, 20s));
    }
}

// Every snapshot an item's callback was handed, from the media queue. The callback shares the log, so a
// test that ends early leaves nothing dangling for a last tick.
class StateLog {
public:
    RVQMediaCallback callback()
    {
        return [shared = shared_](const std::shared_ptr<RVQMediaState>& state) {
            std::lock_guard lock(shared->mutex);
            shared->states.push_back(state);
            shared->changed.notify_all();
        };
    }
    std::size_t count() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->states.size();
    }
    std::shared_ptr<RVQMediaState> last() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->states.empty() ? nullptr : shared_->states.back();
    }
    bool waitForMore(std::size_t seen, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, timeout, [&] { return shared_->states.size() > seen; });
    }

private:
    struct Shared {
        std::mutex mutex; // guards states
        std::condition_variable changed;
        std::vector<std::shared_ptr<RVQMediaState>> states;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Media through the facade, to the loopback collection server.
class MediaHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope = std::make_unique<AnalyticsTestScope>(collectionConfiguration(server.host()));
        RVQMobile::setDebugLogging(true);
    }

    // Waits until the media queue, the steps it queued behind itself and the hit queue have run out.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            ns::dispatch::sync(scope->core().mediaQueue(), [] {});
        scope->settle();
    }
    // Exactly `count` hits, once nothing more is on its way.
    std::vector<ns::DictionaryPtr> hits(std::size_t count)
    {
        settle();
        EXPECT_TRUE(server.waitForHits(count));
        auto sent = allHits();
        EXPECT_EQ(sent.size(), count);
        return sent;
    }
    std::vector<ns::DictionaryPtr> allHits()
    {
        settle();
        // Each turn waits for the inserts, then for the send run they kicked, to end; no clock is involved.
        RVQAnalyticsWorker& worker = scope->core().worker();
        for (int i = 0; i < 50 && worker.queueSize() > 0; ++i) {
            ns::dispatch::sync(worker.databaseQueue(), [] {});
            ns::dispatch::sync(worker.senderQueue(), [] {});
        }
        std::vector<std::string> texts;
        for (const auto& hit : server.hits())
            texts.push_back(hit.hitText);
        return decodeHitsWithPython(texts);
    }
    // Lets the monitor loop tick, a second of the clock at a time, until the item's offset reaches `offset`.
    void playUntil(const StateLog& states, double offset)
    {
        for (int i = 0; i < 1000; ++i) {
            auto last = states.last();
            if (last && last->offset >= offset)
                return;
            std::size_t seen = states.count();
            scope->clock().advance(1s);
            (void)states.waitForMore(seen, 200ms);
        }
        FAIL() << "the monitor never reached " << offset;
    }

    AnalyticsTestServer server;
    std::unique_ptr<AnalyticsTestScope> scope;
};

std::string text(const ns::DictionaryPtr& hit, const std::string& key)
{
    return hit->objectForKey(key).stringOr("<missing>");
}

TEST_F(MediaHitTest, TheFirstPlayStartsTheViewingAndTrackSecondsSendsIntervals)
{
    StateLog states;
    auto settings = RVQMobile::mediaCreateSettings("Trailer", 600, "Desk", "p1");
    settings->trackSeconds = 10;
    RVQMobile::mediaOpen(settings, states.callback());
    RVQMobile::mediaPlay("Trailer", 0);
    RVQMobile::mediaPlay("Trailer", 3); // already playing: nothing
    auto start = hits(1);
    EXPECT_EQ(text(start[0], "pe"), "m_s");
    EXPECT_EQ(text(start[0], "pev3"), "video");
    EXPECT_EQ(text(start[0], "pev2"), "RVQINTERNAL:Media");
    EXPECT_EQ(text(start[0], "c.a.media.view"), "true");
    EXPECT_EQ(text(start[0], "c.a.media.name"), "Trailer");
    EXPECT_EQ(text(start[0], "c.a.media.playerName"), "Desk");
    EXPECT_EQ(text(start[0], "c.a.media.length"), "600");
    EXPECT_EQ(text(start[0], "c.a.contentType"), "video");
    EXPECT_FALSE(start[0]->containsKey("c.a.media.timePlayed"));

    // Ticks may now and then come two seconds apart, so an interval may hold a second more.
    playUntil(states, 30);
    RVQMobile::mediaStop("Trailer", std::numeric_limits<double>::quiet_NaN()); // changes nothing
    auto sent = allHits();
    ASSERT_GE(sent.size(), 3u);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(text(sent[i], "pe"), "m_i");
        double played = std::stod(text(sent[i], "c.a.media.timePlayed"));
        EXPECT_GE(played, 10);
        EXPECT_LE(played, 12);
    }
    EXPECT_NE(states.last()->mediaEvent, "STOP");
    RVQMobile::mediaClose("Trailer");
}

TEST_F(MediaHitTest, PlayingToTheEndSendsTheCompletionOnceAndClosesTheItem)
{
    StateLog states;
    auto settings = RVQMobile::mediaCreateSettings("Short\n", 4, "", "");
    settings->milestones = "50";
    RVQMobile::mediaOpen(settings, states.callback());
    RVQMobile::mediaPlay("Sh--**--ort", 0);
    playUntil(states, 4);
    // A tick that came late may pass the milestone and the end at once: two hits or three.
    auto sent = allHits();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(text(sent[0], "c.a.media.playerName"), "Not_Specified");
    EXPECT_EQ(text(sent[1], "c.a.media.milestone"), "50");
    EXPECT_EQ(text(sent.back(), "c.a.media.complete"), "true");
    int completions = 0;
    for (const auto& hit : sent)
        completions += hit->containsKey("c.a.media.complete");
    EXPECT_EQ(completions, 1);
    // The item has left the table: later events find nothing.
    RVQMobile::mediaPlay("Short", 0);
    RVQMobile::mediaClose("Short");
    EXPECT_EQ(allHits().size(), sent.size());
}

TEST_F(MediaHitTest, EventsQueuedBackToBackEachReportTheirOwnSnapshots)
{
    auto settings = RVQMobile::mediaCreateSettings("Quick", 4, "Desk", "");
    settings->milestones = "50";
    RVQMobile::mediaOpen(settings, nullptr);
    RVQMobile::mediaPlay("Quick", 0);
    // Two ticks in the queue before either's step has run: the first still reports the milestone it passed.
    scope->core().media().monitor("Quick", 2);
    scope->core().media().monitor("Quick", 4);
    auto sent = hits(3);
    EXPECT_EQ(text(sent[1], "c.a.media.milestone"), "50");
    EXPECT_EQ(text(sent[1], "c.a.media.timePlayed"), "2");
    EXPECT_FALSE(sent[1]->containsKey("c.a.media.complete"));
    EXPECT_EQ(text(sent[2], "c.a.media.complete"), "true");
    EXPECT_EQ(text(sent[2], "c.a.media.timePlayed"), "2");
}

TEST_F(MediaHitTest, AdvertisementsNeedTheirParentAndCarryIt)
{
    LogLines log;
    RVQMobile::mediaOpen(RVQMobile::mediaAdCreateSettings("Ad", 15, "Desk", "", "pre", 2, "cpm7"), nullptr);
    RVQMobile::mediaOpen(nullptr, nullptr);
    RVQMobile::mediaOpen(RVQMobile::mediaAdCreateSettings("Ad", 15, "Desk", "Feature", "pre", 2.7, "cpm7"), nullptr);
    RVQMobile::mediaPlay("Ad", 0);
    auto sent = hits(1);
    EXPECT_TRUE(log.contains("Analytics - Media ad requires parent name, please specify a parent name. Media item "
                             "not opened"));
    EXPECT_TRUE(log.contains("Analytics - RVQMediaSettings is required with a valid name. Media item not opened"));
    const std::pair<const char*, const char*> expected[] = {
        {"pev3", "videoAd"},           {"c.a.contentType", "videoAd"},      {"c.a.media.ad.name", "Ad"},
        {"c.a.media.name", "Feature"}, {"c.a.media.ad.playerName", "Desk"}, {"c.a.media.ad.length", "15"},
        {"c.a.media.ad.pod", "pre"},   {"c.a.media.ad.podPosition", "2"},   {"c.a.media.ad.CPM", "cpm7"},
        {"c.a.media.ad.view", "true"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(text(sent[0], key), value) << key;
}

TEST_F(MediaHitTest, ATrackFromAStopsCallbackReplacesThatStopsHit)
{
    // A stop after six seconds of play with trackSeconds 5 sends a hit of its own...
    auto settings = RVQMobile::mediaCreateSettings("Plain", 100, "Desk", "");
    settings->trackSeconds = 5;
    RVQMobile::mediaOpen(settings, nullptr);
    RVQMobile::mediaPlay("Plain", 0);
    RVQMobile::mediaStop("Plain", 6);
    auto plain = hits(2);
    EXPECT_EQ(text(plain[1], "c.a.media.timePlayed"), "6");
    RVQMobile::mediaClose("Plain");
    EXPECT_FALSE(hits(3)[2]->containsKey("c.a.media.timePlayed")); // nothing played since the stop's hit

    // ...which the application's own track from the callback replaces, the media keys winning.
    settings->name = "Own";
    RVQMobile::mediaOpen(settings, [](const std::shared_ptr<RVQMediaState>& state) {
        if (state->eventType == RVQMediaEventTypeStop) // named "SECONDS": its play time reached trackSeconds
            RVQMobile::mediaTrack("Own", ns::Dictionary::create({{"a.media.name", "mine"}, {"shelf", "3"}}));
    });
    RVQMobile::mediaPlay("Own", 0);
    RVQMobile::mediaStop("Own", 6);
    auto sent = hits(5);
    EXPECT_EQ(text(sent[4], "c.shelf"), "3");
    EXPECT_EQ(text(sent[4], "c.a.media.name"), "Own");
    EXPECT_EQ(text(sent[4], "c.a.media.timePlayed"), "6");
    EXPECT_EQ(text(sent[4], "pe"), "m_i");
}

TEST_F(MediaHitTest, ReopeningANameOrAPlayerClosesTheOldItemWithItsLastHit)
{
    StateLog first;
    RVQMobile::mediaOpen(RVQMobile::mediaCreateSettings("One", 100, "Desk", "p1"), first.callback());
    RVQMobile::mediaPlay("One", 0);
    RVQMobile::mediaStop("One", 7);
    RVQMobile::mediaOpen(RVQMobile::mediaCreateSettings("One", 100, "Desk", ""), nullptr);
    auto sent = hits(2);
    EXPECT_EQ(text(sent[1], "c.a.media.timePlayed"), "7");
    EXPECT_EQ(first.last()->mediaEvent, "CLOSE");

    // Another item of a player in use closes that player's item (never played: an empty snapshot, no hit).
    StateLog second;
    RVQMobile::mediaOpen(RVQMobile::mediaCreateSettings("Two", 100, "Desk", "p2"), second.callback());
    RVQMobile::mediaOpen(RVQMobile::mediaCreateSettings("Three", 100, "Desk", "p2"), nullptr);
    RVQMobile::mediaPlay("Two", 0); // gone from the table
    settle();
    EXPECT_EQ(second.count(), 1u);
    EXPECT_EQ(second.last()->name, "");
    EXPECT_FALSE(second.last()->clicked) << "an empty snapshot says no click";
    // Closing an item that never played still starts its viewing.
    RVQMobile::mediaClose("Three");
    sent = hits(3);
    EXPECT_EQ(text(sent[2], "c.a.media.name"), "Three");
    EXPECT_EQ(text(sent[2], "c.a.media.view"), "true");
}

TEST_F(MediaHitTest, APlayingItemIsMonitoredEachSecondOfTheClock)
{
    StateLog states;
    RVQMobile::mediaOpen(RVQMobile::mediaCreateSettings("Clip", 600, "Desk", "p1"), states.callback());
    RVQMobile::mediaPlay("Clip", 0);
    for (int second = 1; second <= 3; ++second) {
        // The loop waits for the next second, never longer.
        ASSERT_TRUE(scope->clock().clock().waitForWaiterDueWithin(1s, 20s)) << second;
        scope->clock().advance(1s);
        // The play's own report may still be on its way: wait for the tick's.
        for (std::size_t seen = states.count(); !states.last() || states.last()->offset < second; seen = states.count())
            ASSERT_TRUE(states.waitForMore(seen, 20s)) << second;
        EXPECT_EQ(states.last()->offset, second);
    }
    RVQMobile::mediaClose("Clip");
}

TEST_F(MediaHitTest, TwentyMonitorsRunSideBySide)
{
    std::vector<std::unique_ptr<StateLog>> logs;
    for (int i = 0; i < 20; ++i) {
        logs.push_back(std::make_unique<StateLog>());
        const std::string name = "Item" + std::to_string(i);
        RVQMobile::mediaOpen(RVQMobile::mediaCreateSettings(name, 1000, "Desk", name), logs.back()->callback());
        RVQMobile::mediaPlay(name, 0);
    }
    for (const auto& log : logs)
        playUntil(*log, 5);
    for (int i = 0; i < 20; ++i)
        RVQMobile::mediaClose("Item" + std::to_string(i));
    auto sent = hits(40);
    EXPECT_EQ(text(sent.back(), "pe"), "m_i");
}

} // namespace
