/*
 * Accumulates amounts of work and calls the client from NotifyClient, which limits ordinary
 * reports to one per interval and turns a false answer into a thrown kXMPErr_ProgressAbort.
 * BeginWork resets the amounts and the clock, AddWorkDone moves them on, and WorkComplete raises
 * the done amount to the total before the last report. Without a client routine the amounts still
 * move, but nothing is called.
 */
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"

XMP_ProgressTracker::XMP_ProgressTracker(const CallbackInfo& callbackInfo)
{
    // Leaves cbInfo at its defaults, whose null clientProc makes NotifyClient return at once.
    if (!callbackInfo.clientProc)
        return;
    cbInfo = callbackInfo;
    if (cbInfo.interval < 0.0f)
        cbInfo.interval = 1.0f;
}

void XMP_ProgressTracker::BeginWork(float total)
{
    totalWork = total < 0.0f ? 0.0f : total;
    workDone = 0.0f;
    workInProgress = true;
    startTime = prevTime = PerfUtils::NoteThisMoment();
    if (cbInfo.sendStartStop)
        NotifyClient(true);
}

void XMP_ProgressTracker::AddTotalWork(float workIncrement)
{
    if (workIncrement > 0.0f)
        totalWork += workIncrement;
}

void XMP_ProgressTracker::AddWorkDone(float workIncrement)
{
    if (workIncrement > 0.0f)
        workDone += workIncrement;
    NotifyClient();
}

void XMP_ProgressTracker::WorkComplete()
{
    // With no total set, 1 stands in, so that the last report shows fraction 1 instead of 0.
    if (totalWork == 0.0f)
        totalWork = 1.0f;
    workDone = totalWork;
    NotifyClient(cbInfo.sendStartStop);
    workInProgress = false;
}

void XMP_ProgressTracker::NotifyClient(bool isStartStop)
{
    if (!cbInfo.clientProc)
        return;
    float elapsed = 0.0f, fraction = 0.0f, toGo = 0.0f;
    const PerfUtils::MomentValue now = PerfUtils::NoteThisMoment();
    if (isStartStop) {
        // BeginWork has just zeroed workDone, so a start reports three zeros; at the stop it is
        // positive.
        if (workDone > 0.0f) {
            elapsed = static_cast<float>(PerfUtils::GetElapsedSeconds(startTime, now));
            fraction = 1.0f;
        }
    } else {
        elapsed = static_cast<float>(PerfUtils::GetElapsedSeconds(prevTime, now));
        // prevTime stays put on this path, so short steps add up until a full interval has passed.
        if (elapsed < cbInfo.interval)
            return;
        if (totalWork > 0.0f && workDone > 0.0f) {
            fraction = workDone / totalWork;
            if (fraction > 1.0f)
                fraction = 1.0f;
            elapsed = static_cast<float>(PerfUtils::GetElapsedSeconds(startTime, now));
            // After 10 seconds at fraction 0.25 this gives 10 / 0.25 * 0.75 = 30 seconds.
            toGo = elapsed / fraction * (1.0f - fraction);
        }
        prevTime = now;
    }
    if (!cbInfo.wrapperProc(cbInfo.clientProc, cbInfo.context, elapsed, fraction, toGo))
        XMP_Throw("Abort signaled by progress reporting callback", kXMPErr_ProgressAbort);
}
