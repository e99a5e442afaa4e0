#pragma once

#include "analytics/RVQMediaState.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/runloop/Dispatch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RVQMedia;
class RVQMediaSettings;
class RVQMobileCore;

using RVQMediaStateCallback = std::function<void(const std::shared_ptr<RVQMediaState>&)>;

// One open piece of media from its opening to its closing: each player event becomes a new snapshot,
// compared with the one before it to see what is worth reporting. Everything but the monitor loop runs on
// the media queue; the loop runs on the item's own queue and only sleeps and asks for ticks.
class RVQMediaItem {
public:
    // From settings already normalised by the media service.
    RVQMediaItem(const RVQMediaSettings& settings, RVQMedia& media, std::weak_ptr<RVQMobileCore> core);
    ~RVQMediaItem();
    RVQMediaItem(const RVQMediaItem&) = delete;
    RVQMediaItem& operator=(const RVQMediaItem&) = delete;

    // Offsets in seconds; -1 asks the item to work the offset out from the time since the last snapshot.
    void playWithOffset(double offset);
    void monitorWithOffset(double offset);
    void stopWithOffset(double offset);
    void clickWithOffset(double offset);
    void completeWithOffset(double offset);
    void close();

    void updateCurrentMediaStateWithOffset(double offset, std::uint64_t eventType);
    bool isLive() const { return length == -1; }
    bool isCurrentOffsetPastCompleteThreshold() const;
    void setMilestonesString(const std::string& text);
    void setOffsetMilestonesString(const std::string& text);
    // The snapshot the application's callback gets: a milestone only in the snapshot that passed it.
    RVQMediaStatePtr getReportMediaState() const;

    void startMonitor();
    void stopMonitor();

    std::string name, playerName;
    std::optional<std::string> playerID;
    std::string channel;
    double length = 0;
    RVQMedia& mediaMeasurement;
    RVQMediaStateCallback callback;
    RVQMediaStatePtr currentMediaState, previousMediaState;
    std::vector<std::uint64_t> milestones, offsetMilestones;
    bool segmentByMilestones = false, segmentByOffsetMilestones = false;
    std::uint64_t trackSecondsThreshold = 0;
    std::uint64_t completeCloseOffsetThreshold = 0;
    ns::Date openTime;
    std::vector<std::string> firstEventList;
    std::uint64_t trackCount = 0;
    bool completeTracked = false;
    std::uint64_t lastTrackSegmentNumber = 0;
    bool mediaAd = false;
    std::optional<std::string> parentName, parentPod;
    std::string CPM;
    double parentPodPosition = 0;
    bool itemClosed = false;
    bool trackCalled = false;

private:
    void validateOffset(double& offset) const;
    void calculateCurrentOffsetMilestoneAndSegment();
    void calculateCurrentMilestoneAndSegment();
    long calculateLastPassedMilestoneIndex() const;
    long calculateLastPassedOffsetMilestoneIndex() const;
    void updateTimePlayed(std::uint64_t eventType);
    void updateCurrentMediaStateMediaEventIfNeeded(std::uint64_t eventType);
    void setEventFirstTime();

    std::weak_ptr<RVQMobileCore> core_;
    // What a monitor loop shares with the item, the only state both queues touch: a stop wakes the loop from
    // its second's sleep, so a stopped item leaves no thread waiting on the clock.
    struct MonitorStop {
        std::atomic<bool> canceled{false};
        ns::Wakeup wakeup;
    };
    // The running loop's; each start has its own, so a stopped loop ends even when a start follows at once.
    std::shared_ptr<MonitorStop> monitorStop_;
    ns::dispatch::QueuePtr monitorQueue_;
};

// A milestone list from its text: 0 first, then each part's leading integer that `accepts` takes, once,
// ascending. Nothing for an empty text.
std::vector<std::uint64_t> RVQMediaParseMilestones(const std::string& text, const std::function<bool(long)>& accepts);
