/*
 * Turns player events into snapshots of one open media item and works out what each snapshot
 * passed. An event goes through updateCurrentMediaStateWithOffset, which keeps the last snapshot
 * as the previous one, builds a new one and compares the two for milestones, play time and the
 * event name. While the item plays, a loop on its own queue asks the media service for a tick each
 * second, and monitorWithOffset takes such ticks. The snapshots have no lock, so they rely on the
 * media queue.
 */
#include "analytics/RVQMediaItem.h"

#include "analytics/RVQMedia.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/dates/ClockDate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

// Floors, so a length of 120.9 becomes "120"; std::to_string on the double itself would put
// "120.900000" into the segment name.
std::string mediaItemWholeNumber(double value)
{
    return std::to_string(static_cast<long long>(std::floor(value)));
}

} // namespace

// The leading 0 gives the stretch before the first milestone a segment of its own. With the 1 to
// 100 filter "50,25,x,50" becomes {0, 25, 50}: strtol reads "x" as 0, which the filter refuses.
std::vector<std::uint64_t> RVQMediaParseMilestones(const std::string& text, const std::function<bool(long)>& accepts)
{
    std::vector<std::uint64_t> list;
    if (text.empty())
        return list;
    list.push_back(0);
    std::size_t from = 0;
    for (;;) {
        std::size_t comma = text.find(',', from);
        const std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        long value = std::strtol(part.c_str(), nullptr, 10);
        // The filter must run before the cast, or a negative value would turn into a huge
        // milestone.
        if (accepts(value) && std::find(list.begin(), list.end(), std::uint64_t(value)) == list.end())
            list.push_back(std::uint64_t(value));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    // The index searches below take the last passed entry as the highest one, which needs
    // ascending order.
    std::sort(list.begin(), list.end());
    return list;
}

RVQMediaItem::RVQMediaItem(const RVQMediaSettings& settings, RVQMedia& media, std::weak_ptr<RVQMobileCore> core)
    : name(settings.name.value_or("")), playerName(settings.playerName), playerID(settings.playerID),
      channel(settings.channel), length(settings.length), mediaMeasurement(media), core_(std::move(core)),
      monitorQueue_(ns::dispatch::createSerialQueue("com.voruza.media.mediaitem"))
{
    setMilestonesString(settings.milestones);
    // The offset filter reads length, which the initialiser list has already set.
    setOffsetMilestonesString(settings.offsetMilestones);
    trackSecondsThreshold = settings.trackSeconds;
    completeCloseOffsetThreshold = settings.completeCloseOffsetThreshold;
    openTime = ns::clockDate();
    // An empty text leaves nothing to cut by, so the flag stays off. A text without one usable
    // number still gives {0}, one segment for the whole item.
    segmentByMilestones = settings.segmentByMilestones && !milestones.empty();
    segmentByOffsetMilestones = settings.segmentByOffsetMilestones && !offsetMilestones.empty();
    if (settings.isMediaAd) {
        mediaAd = true;
        parentPodPosition = settings.parentPodPosition;
        parentName = settings.parentName;
        parentPod = settings.parentPod;
        CPM = settings.CPM;
    }
}

RVQMediaItem::~RVQMediaItem()
{
    // An item dropped from the table takes its monitor with it.
    stopMonitor();
}

void RVQMediaItem::setMilestonesString(const std::string& text)
{
    milestones = RVQMediaParseMilestones(text, [](long value) { return value >= 1 && value <= 100; });
}

void RVQMediaItem::setOffsetMilestonesString(const std::string& text)
{
    // The offset never goes past the length of a recorded item, so a later milestone could not be
    // reached and is left out.
    offsetMilestones =
        RVQMediaParseMilestones(text, [this](long value) { return value > 0 && (isLive() || value <= length); });
}

// With a length of 100 and a threshold of 5, offsets from 95 up pass. False without a snapshot.
bool RVQMediaItem::isCurrentOffsetPastCompleteThreshold() const
{
    return currentMediaState && currentMediaState->offset >= length - double(completeCloseOffsetThreshold);
}

void RVQMediaItem::playWithOffset(double offset)
{
    if (currentMediaState && RVQMediaStateIsPlaying(*currentMediaState))
        return;
    updateCurrentMediaStateWithOffset(offset, RVQMediaEventTypePlay);
    if (!currentMediaState->complete)
        startMonitor();
}

void RVQMediaItem::monitorWithOffset(double offset)
{
    // A tick may still be waiting on the media queue when the item stops; taken then, it would
    // make the item count as playing again.
    if (!currentMediaState || !RVQMediaStateIsPlaying(*currentMediaState))
        return;
    updateCurrentMediaStateWithOffset(offset, RVQMediaEventTypeMonitor);
    if (currentMediaState->complete)
        stopMonitor();
}

void RVQMediaItem::stopWithOffset(double offset)
{
    if (!currentMediaState || !RVQMediaStateIsPlaying(*currentMediaState))
        return;
    stopMonitor();
    updateCurrentMediaStateWithOffset(offset, RVQMediaEventTypeStop);
}

void RVQMediaItem::clickWithOffset(double offset)
{
    if (!currentMediaState)
        return;
    updateCurrentMediaStateWithOffset(offset, RVQMediaEventTypeClick);
}

// Has no playing check, so it can be an item's first event. The flag is set by hand because the
// update derives it from the percentage: a completion at 50 of 100 seconds would otherwise read as
// incomplete.
void RVQMediaItem::completeWithOffset(double offset)
{
    updateCurrentMediaStateWithOffset(offset, RVQMediaEventTypeComplete);
    if (currentMediaState->complete)
        stopMonitor();
    currentMediaState->complete = true;
}

void RVQMediaItem::close()
{
    if (!currentMediaState || currentMediaState->eventType == RVQMediaEventTypeClose)
        return;
    stopMonitor();
    // A paused item has not moved since its stop; otherwise the time since the last snapshot counts.
    double offset = currentMediaState->eventType == RVQMediaEventTypeStop ? currentMediaState->offset : -1;
    updateCurrentMediaStateWithOffset(offset, RVQMediaEventTypeClose);
    if (isCurrentOffsetPastCompleteThreshold())
        currentMediaState->complete = true;
}

// The order matters: a missing offset is worked out from the new timestamp, milestones and play
// time need the clamped offset, and the type setter writes a plain event name that the next step
// may replace. The first-time check reads the final name, so it comes last.
void RVQMediaItem::updateCurrentMediaStateWithOffset(double offset, std::uint64_t eventType)
{
    previousMediaState = currentMediaState;
    currentMediaState = RVQMediaStateGetNewStateWithData(name, playerName, openTime, length);
    currentMediaState->clicked = eventType == RVQMediaEventTypeClick;
    currentMediaState->ad = mediaAd;
    validateOffset(offset);
    RVQMediaStateSetOffsetForState(*currentMediaState, offset);
    calculateCurrentOffsetMilestoneAndSegment();
    calculateCurrentMilestoneAndSegment();
    updateTimePlayed(eventType);
    RVQMediaStateSetEventTypeForState(*currentMediaState, eventType);
    updateCurrentMediaStateMediaEventIfNeeded(eventType);
    setEventFirstTime();
}

// A previous offset of 40 stamped 1000 and a new stamp of 1003 give 43. Without a previous
// snapshot a negative offset passes through and is raised to 0 when it is set.
void RVQMediaItem::validateOffset(double& offset) const
{
    if (offset >= 0 || !previousMediaState)
        return;
    offset = previousMediaState->offset + (currentMediaState->timestamp - previousMediaState->timestamp);
}

long RVQMediaItem::calculateLastPassedOffsetMilestoneIndex() const
{
    long index = -1;
    for (std::size_t i = 0; i < offsetMilestones.size(); ++i)
        if (double(offsetMilestones[i]) <= currentMediaState->offset)
            index = long(i);
    return index;
}

long RVQMediaItem::calculateLastPassedMilestoneIndex() const
{
    long index = -1;
    for (std::size_t i = 0; i < milestones.size(); ++i)
        if (double(milestones[i]) <= currentMediaState->percent)
            index = long(i);
    return index;
}

// With {0, 30, 60}, a length of 120 and an offset of 70 the index is 2: milestone 60, segment
// number 3, segment "O:60-120".
void RVQMediaItem::calculateCurrentOffsetMilestoneAndSegment()
{
    if (offsetMilestones.empty())
        return;
    long index = calculateLastPassedOffsetMilestoneIndex();
    if (index < 0)
        return;
    RVQMediaState& state = *currentMediaState;
    state.offsetMilestone = offsetMilestones[std::size_t(index)];
    if (!segmentByOffsetMilestones)
        return;
    state.segmentNum = std::uint64_t(index) + 1;
    std::string end;
    if (std::size_t(index) + 1 < offsetMilestones.size())
        end = std::to_string(offsetMilestones[std::size_t(index) + 1]);
    else
        end = isLive() ? "E" : mediaItemWholeNumber(length);
    state.segment = "O:" + std::to_string(state.offsetMilestone) + "-" + end;
}

// Runs after the offset variant and writes the same segment fields, so percentage segments win
// when both kinds are on. {0, 25, 50, 75} at 60 percent gives segment number 3, "M:50-75"; at 80
// percent it is "M:75-100".
void RVQMediaItem::calculateCurrentMilestoneAndSegment()
{
    if (isLive() || milestones.empty())
        return;
    long index = calculateLastPassedMilestoneIndex();
    if (index < 0)
        return;
    RVQMediaState& state = *currentMediaState;
    state.milestone = milestones[std::size_t(index)];
    if (!segmentByMilestones)
        return;
    state.segmentNum = std::uint64_t(index) + 1;
    std::string end = std::size_t(index) + 1 < milestones.size() ? std::to_string(milestones[std::size_t(index) + 1])
                                                                 : std::string("100");
    state.segment = "M:" + std::to_string(state.milestone) + "-" + end;
}

// Totals carry over from snapshot to snapshot, and a jump backwards adds nothing. After 40 seconds
// played, a tick from offset 10 to 15 makes 45.
void RVQMediaItem::updateTimePlayed(std::uint64_t eventType)
{
    if (!previousMediaState)
        return;
    const RVQMediaState& previous = *previousMediaState;
    RVQMediaState& state = *currentMediaState;
    // A play starts from wherever the player jumped to: that jump is not play time.
    double gain =
        state.offset > previous.offset && eventType != RVQMediaEventTypePlay ? state.offset - previous.offset : 0;
    state.timePlayed = previous.timePlayed + gain;
    state.timePlayedSinceTrack = previous.timePlayedSinceTrack + gain;
}

// A snapshot carries one name, so the order of the tests is a ranking: passing both kinds of
// milestone at once reads MILESTONE. A first snapshot has nothing to compare with, so a play that
// starts at 30 percent stays PLAY.
void RVQMediaItem::updateCurrentMediaStateMediaEventIfNeeded(std::uint64_t eventType)
{
    if (eventType == RVQMediaEventTypeClose)
        return;
    RVQMediaState& state = *currentMediaState;
    if (state.percent >= 100) {
        state.mediaEvent = "CLOSE";
    } else if (previousMediaState) {
        if (state.milestone > previousMediaState->milestone)
            state.mediaEvent = "MILESTONE";
        else if (state.offsetMilestone > previousMediaState->offsetMilestone)
            state.mediaEvent = "OFFSET_MILESTONE";
        else if (trackSecondsThreshold != 0 && state.timePlayedSinceTrack >= double(trackSecondsThreshold))
            state.mediaEvent = "SECONDS";
    }
}

// Milestones carry their number in the key, so 25 and 50 each have a first time, while SECONDS has
// one in the item's life.
void RVQMediaItem::setEventFirstTime()
{
    RVQMediaState& state = *currentMediaState;
    std::string key = state.mediaEvent;
    if (key == "MILESTONE")
        key += " " + std::to_string(state.milestone);
    else if (key == "OFFSET_MILESTONE")
        key += " " + std::to_string(state.offsetMilestone);
    if (std::find(firstEventList.begin(), firstEventList.end(), key) == firstEventList.end()) {
        state.eventFirstTime = true;
        firstEventList.push_back(key);
    }
}

// Clears fields on a copy, so the item's own snapshot stays whole for the next comparison. The
// snapshot that moves from milestone 0 to 25 reports 25; the next one, still at 25, reports 0.
RVQMediaStatePtr RVQMediaItem::getReportMediaState() const
{
    if (!currentMediaState)
        return std::make_shared<RVQMediaState>();
    RVQMediaStatePtr report = RVQMediaStateGetNewStateFromOldState(*currentMediaState);
    if (!previousMediaState)
        return report;
    const bool milestoneGrew = currentMediaState->milestone > previousMediaState->milestone;
    const bool offsetMilestoneGrew = currentMediaState->offsetMilestone > previousMediaState->offsetMilestone;
    if (!milestoneGrew)
        report->milestone = 0;
    if (!offsetMilestoneGrew)
        report->offsetMilestone = 0;
    if (!(milestoneGrew && offsetMilestoneGrew)) {
        report->segment = previousMediaState->segment;
        report->segmentNum = previousMediaState->segmentNum;
    }
    return report;
}

// The loop captures a copy of the name and a weak core, so while it sleeps it keeps neither item
// nor core alive. The queue is serial: a new loop begins once the canceled one has left.
void RVQMediaItem::startMonitor()
{
    stopMonitor();
    monitorStop_ = std::make_shared<MonitorStop>();
    monitorQueue_->async([stop = monitorStop_, name = name, core = core_] {
        const auto stopped = [&] { return stop->canceled.load(); };
        while (!stopped()) {
            ns::Clock::current()->sleepFor(std::chrono::seconds(1), stop->wakeup, stopped);
            // A loop stopped during its sleep has nothing left to report.
            if (stopped())
                break;
            auto alive = core.lock();
            if (!alive || alive->isShutDown())
                break;
            alive->media().monitor(name, -1);
        }
    });
}

// The flag goes up before the signal, so a woken loop finds it set. The reset drops the item's
// share only; the loop holds its own. Does nothing when no loop was started.
void RVQMediaItem::stopMonitor()
{
    if (!monitorStop_)
        return;
    monitorStop_->canceled.store(true);
    monitorStop_->wakeup.signal();
    monitorStop_.reset();
}
