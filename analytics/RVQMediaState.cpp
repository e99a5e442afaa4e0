/*
 * Builds media snapshots and keeps their dependent fields in step. The functions hold no state of
 * their own: a caller makes a snapshot, sets its offset, which also settles percent and
 * completion, and then sets its event type, which also names the event.
 */
#include "analytics/RVQMediaState.h"

#include "analytics/RVQDeviceInfo.h"

#include <algorithm>

namespace {

// An exact comparison, as -1 is a marker and not a computed length. Other lengths that are not
// positive are not live, yet they get percent 0 too.
bool isLive(const RVQMediaState& state)
{
    return state.length == -1;
}

} // namespace

RVQMediaStatePtr RVQMediaStateGetNewStateWithData(const std::string& name, const std::string& playerName,
                                                  ns::Date openTime, double length)
{
    auto state = std::make_shared<RVQMediaState>();
    state->name = name;
    state->playerName = playerName;
    state->openTime = openTime;
    state->length = length;
    state->timestamp = double(RVQGetTimeSince1970());
    return state;
}

RVQMediaStatePtr RVQMediaStateGetNewStateFromOldState(const RVQMediaState& old)
{
    auto state = std::make_shared<RVQMediaState>(old);
    state->segmentLength = 0;
    return state;
}

std::uint64_t RVQMediaStateGetEventTypeFromState(const RVQMediaState& state)
{
    return state.eventType;
}

void RVQMediaStateSetEventTypeForState(RVQMediaState& state, std::uint64_t eventType)
{
    state.eventType = eventType;
    switch (eventType) {
    case RVQMediaEventTypePlay:
        state.mediaEvent = "PLAY";
        break;
    case RVQMediaEventTypeStop:
        state.mediaEvent = "STOP";
        break;
    case RVQMediaEventTypeMonitor:
        state.mediaEvent = "MONITOR";
        break;
    case RVQMediaEventTypeTrack:
        state.mediaEvent = "TRACK";
        break;
    case RVQMediaEventTypeComplete:
        state.mediaEvent = "COMPLETE";
        break;
    case RVQMediaEventTypeClick:
        state.mediaEvent = "CLICK";
        break;
    // Close itself lands here.
    default:
        state.mediaEvent = "CLOSE";
        break;
    }
}

// Completion is read from the percent and the percent from the offset, so the order is fixed. With
// a length of 120, an offset of 150 becomes 120, 100 percent and complete; an offset of 30 gives
// 25 percent.
void RVQMediaStateSetOffsetForState(RVQMediaState& state, double offset)
{
    if (state.length > 0)
        offset = std::min(offset, state.length);
    state.offset = std::max(offset, 0.0);
    state.percent = RVQMediaStateGeneratePercentFromState(state);
    state.complete = RVQMediaStateCheckCompleteForState(state);
}

double RVQMediaStateGeneratePercentFromState(const RVQMediaState& state)
{
    if (isLive(state) || !(state.length > 0))
        return 0;
    return std::min(state.offset / state.length * 100, 100.0);
}

bool RVQMediaStateCheckCompleteForState(const RVQMediaState& state)
{
    return !isLive(state) && state.percent >= 100;
}

// Completions and clicks count as playing too. A snapshot whose type has not been set yet holds
// Close and does not.
bool RVQMediaStateIsPlaying(const RVQMediaState& state)
{
    return state.eventType != RVQMediaEventTypeClose && state.eventType != RVQMediaEventTypeStop;
}
