#pragma once

#include "platform/foundation/dates/Date.h"

#include <cstdint>
#include <memory>
#include <string>

// What produced a media snapshot.
enum RVQMediaEventType : std::uint64_t {
    RVQMediaEventTypeClose = 0,
    RVQMediaEventTypePlay = 1,
    RVQMediaEventTypeStop = 2,
    RVQMediaEventTypeMonitor = 3,
    RVQMediaEventTypeTrack = 4,
    RVQMediaEventTypeComplete = 5,
    RVQMediaEventTypeClick = 7,
};

// One snapshot of where the playback of a media item stands; the application receives it in its state
// callback.
class RVQMediaState {
public:
    std::string name;
    std::string playerName;
    ns::Date openTime;
    double length = 0; // seconds; -1 for live media
    double offset = 0;
    double percent = 0; // at most 100; 0 for live media
    double segmentLength = 0;
    double timePlayed = 0;
    double timePlayedSinceTrack = 0;
    double timestamp = 0; // whole seconds since 1970
    std::uint64_t milestone = 0;
    std::uint64_t offsetMilestone = 0;
    std::uint64_t segmentNum = 0;
    std::string segment;
    std::uint64_t eventType = RVQMediaEventTypeClose;
    std::string mediaEvent;
    bool eventFirstTime = false;
    bool complete = false;
    bool clicked = false;
    bool ad = false;
};
using RVQMediaStatePtr = std::shared_ptr<RVQMediaState>;

// A new state with these, taken now, with no segment and everything else zero.
RVQMediaStatePtr RVQMediaStateGetNewStateWithData(const std::string& name, const std::string& playerName,
                                                  ns::Date openTime, double length);
// A copy of every field but segmentLength.
RVQMediaStatePtr RVQMediaStateGetNewStateFromOldState(const RVQMediaState& old);
std::uint64_t RVQMediaStateGetEventTypeFromState(const RVQMediaState& state);
// Sets the type and writes its name into mediaEvent ("CLOSE" for types without one).
void RVQMediaStateSetEventTypeForState(RVQMediaState& state, std::uint64_t eventType);
// Sets the offset within [0, length] (no upper bound for live media), then the percent and the completion.
void RVQMediaStateSetOffsetForState(RVQMediaState& state, double offset);
double RVQMediaStateGeneratePercentFromState(const RVQMediaState& state);
bool RVQMediaStateCheckCompleteForState(const RVQMediaState& state);
// Every state but a close's and a stop's.
bool RVQMediaStateIsPlaying(const RVQMediaState& state);
