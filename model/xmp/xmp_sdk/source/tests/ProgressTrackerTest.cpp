/*
 * Tests when the progress tracker calls its client and with which numbers. ManualClockScope lets a
 * test advance the time itself, so intervals pass without waiting. Calls go from the tracker
 * through Wrapper to Record, which stores them in the Reports object passed as context and answers
 * with its goOn flag.
 */
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The context of Record; goOn set to false makes the next report abort.
struct Reports {
    std::vector<float> fractions;
    std::vector<float> secondsToGo;
    bool goOn = true;
};

bool Wrapper(XMP_ProgressReportProc proc, void* context, float elapsed, float fraction, float toGo)
{
    return proc(context, elapsed, fraction, toGo);
}

bool Record(void* context, float, float fraction, float toGo)
{
    auto* reports = static_cast<Reports*>(context);
    reports->fractions.push_back(fraction);
    reports->secondsToGo.push_back(toGo);
    return reports->goOn;
}

XMP_ProgressTracker::CallbackInfo InfoFor(Reports& reports)
{
    XMP_ProgressTracker::CallbackInfo info;
    info.wrapperProc = Wrapper;
    info.clientProc = Record;
    info.context = &reports;
    info.interval = 1.0f;
    return info;
}

TEST(ProgressTrackerTest, OneReportPerIntervalOnTheClock)
{
    ns::testing::ManualClockScope clock;
    Reports reports;
    XMP_ProgressTracker tracker(InfoFor(reports));
    tracker.BeginWork(100);
    // Fifty steps of 10 ms bring the clock to 500 ms, short of the one second interval.
    for (int i = 0; i < 50; ++i) {
        tracker.AddWorkDone(1);
        clock.advance(10ms);
    }
    EXPECT_TRUE(reports.fractions.empty());
    clock.advance(600ms);
    // At 1100 ms the first call reports 51 of 100; the second finds no time passed since then and
    // stays silent.
    tracker.AddWorkDone(1);
    tracker.AddWorkDone(1);
    ASSERT_EQ(reports.fractions.size(), 1u);
    EXPECT_FLOAT_EQ(reports.fractions[0], 0.51f);

    clock.advance(1s);
    // Work now stands at 52 + 200 = 252 of 100, so the fraction is capped at 1 and nothing is left
    // to go.
    tracker.AddWorkDone(200);
    ASSERT_EQ(reports.fractions.size(), 2u);
    EXPECT_FLOAT_EQ(reports.fractions[1], 1.0f);
    EXPECT_FLOAT_EQ(reports.secondsToGo[1], 0.0f);
}

TEST(ProgressTrackerTest, CompleteWithoutBeginReportsAll)
{
    ns::testing::ManualClockScope clock;
    Reports reports;
    XMP_ProgressTracker tracker(InfoFor(reports));
    // Without sendStartStop even the last report has to wait for the interval.
    clock.advance(2s);
    tracker.WorkComplete();
    ASSERT_EQ(reports.fractions.size(), 1u);
    EXPECT_FLOAT_EQ(reports.fractions[0], 1.0f);
}

TEST(ProgressTrackerTest, AFalseAnswerAbortsWithSixteen)
{
    ns::testing::ManualClockScope clock;
    Reports reports;
    reports.goOn = false;
    auto info = InfoFor(reports);
    info.sendStartStop = true;
    XMP_ProgressTracker tracker(info);
    try {
        // The start report alone is enough to abort, before any work is added.
        tracker.BeginWork(10);
        FAIL() << "no abort";
    } catch (const XMP_Error& error) {
        EXPECT_EQ(error.GetID(), kXMPErr_ProgressAbort);
        EXPECT_STREQ(error.GetErrMsg(), "Abort signaled by progress reporting callback");
    }
}

TEST(ProgressTrackerTest, WithoutAProcedureNothingIsReported)
{
    XMP_ProgressTracker tracker(XMP_ProgressTracker::CallbackInfo{});
    tracker.BeginWork(1);
    tracker.AddWorkDone(5);
    tracker.WorkComplete();
    // WorkComplete ends the work even when nobody is told.
    EXPECT_FALSE(tracker.WorkInProgress());
}

} // namespace
