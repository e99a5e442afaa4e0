/*
 * Declares a tracker driven in the order BeginWork, AddWorkDone as work proceeds, WorkComplete.
 * Each of these three may call the client and therefore may throw, while AddTotalWork only raises
 * the total.
 */
#pragma once

// Turns reported work into periodic calls of a client routine, which may abort the operation.

#include "model/xmp/xmp_sdk/source/PerfUtils.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

using XMP_ProgressReportProc = bool (*)(void* context, float elapsedTime, float fractionDone, float secondsToGo);
using XMP_ProgressReportWrapper = bool (*)(XMP_ProgressReportProc proc, void* context, float elapsedTime,
                                           float fractionDone, float secondsToGo);

class XMP_ProgressTracker {
public:
    struct CallbackInfo {
        // Called in place of clientProc, which it receives as its first argument.
        XMP_ProgressReportWrapper wrapperProc = nullptr;
        XMP_ProgressReportProc clientProc = nullptr;
        void* context = nullptr;
        // Least number of seconds between ordinary reports; a negative value becomes 1.
        float interval = 1.0f;
        // Adds reports at BeginWork and WorkComplete that ignore the interval.
        bool sendStartStop = false;
    };

    explicit XMP_ProgressTracker(const CallbackInfo& callbackInfo);

    void BeginWork(float totalWork = 0.0f);
    void AddTotalWork(float workIncrement);
    void AddWorkDone(float workIncrement);
    void WorkComplete();

    bool WorkInProgress() const { return workInProgress; }

private:
    void NotifyClient(bool isStartStop = false);

    CallbackInfo cbInfo;
    bool workInProgress = false;
    float totalWork = 0.0f;
    float workDone = 0.0f;
    PerfUtils::MomentValue startTime = 0;
    // Moment of BeginWork or of the last ordinary report, whichever is later.
    PerfUtils::MomentValue prevTime = 0;
};
