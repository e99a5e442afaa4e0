#pragma once

#include "analytics/RVQMediaItem.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class RVQMobileCore;

// A start hit begins the viewing of an item; every later hit is an interval hit.
enum class RVQMediaHitKind { Start, Interval };

// Describes a piece of media to open; the application may set any field after making it.
class RVQMediaSettings {
public:
    std::optional<std::string> name; // required
    double length = 0;               // seconds; 0 or less is live media
    std::string playerName;
    std::optional<std::string> playerID;
    std::string channel;
    std::string milestones;       // percentages, "25,50,75"
    std::string offsetMilestones; // seconds
    bool segmentByMilestones = false;
    bool segmentByOffsetMilestones = false;
    std::uint64_t trackSeconds = 0; // play time between interval hits; 0 never
    std::uint64_t completeCloseOffsetThreshold = 0;
    bool isMediaAd = false;
    std::optional<std::string> parentName; // required for advertisements
    std::optional<std::string> parentPod;
    double parentPodPosition = 0;
    std::string CPM;
};
using RVQMediaSettingsPtr = std::shared_ptr<RVQMediaSettings>;

RVQMediaSettingsPtr RVQMediaSettingsWith(const std::string& name, const std::string& playerName,
                                         const std::string& playerID, double length);
RVQMediaSettingsPtr RVQMediaAdSettingsWith(const std::string& name, const std::string& playerName,
                                           const std::string& parentName, const std::string& parentPod,
                                           const std::string& CPM, double length, double parentPodPosition);

// Media tracking: one item per open media name, a snapshot per player event handed to the item's callback,
// and "Media" hits for the start of viewing, the completion, clicks, milestones, finished segments and
// amounts of play time. Every operation returns at once and does its work on the media queue, in call
// order; the table of open items and the items are touched only there. The client's one instance lives in
// its core.
class RVQMedia {
public:
    explicit RVQMedia(RVQMobileCore& core) : core_(core) {}

    void openMediaWith(const RVQMediaSettingsPtr& settings, RVQMediaStateCallback callback);
    void close(const std::string& name);
    void play(const std::string& name, double offset);
    void complete(const std::string& name, double offset);
    void stop(const std::string& name, double offset);
    void click(const std::string& name, double offset);
    // The items' monitor loops call this with -1.
    void monitor(const std::string& name, double offset);
    // A hit with the application's data; called from the item's callback it replaces that event's own hit.
    void trackWithData(const std::string& name, const ns::DictionaryPtr& data);

    // Without newlines, carriage returns and "--**--".
    static std::string cleanName(const std::string& name);

private:
    using ItemPtr = std::shared_ptr<RVQMediaItem>;

    // Runs `block` on the media queue, keeping the core alive until it has run.
    void onMediaQueue(std::function<void()> block);
    bool isMediaQueue() const;
    ItemPtr find(const std::string& name) const;
    void remove(const ItemPtr& item);

    // Complete, click and stop: the item takes the event, the callback sees it, and unless the callback asked
    // for its own hit, `automaticHit` follows.
    void playerEvent(const std::string& name, double offset, void (RVQMediaItem::*event)(double),
                     std::function<void(const ItemPtr&)> automaticHit);
    void closeMediaItem(const ItemPtr& item);
    void notifyDelegateOfMediaState(RVQMediaItem& item);
    // The two snapshots a hit reports on: the item's latest ones, or those an event left for a step it queued.
    struct Reported {
        RVQMediaStatePtr current, previous;
    };
    static Reported latestOf(const RVQMediaItem& item) { return {item.currentMediaState, item.previousMediaState}; }

    void forceMediaItemTrack(const ItemPtr& item, const ns::DictionaryPtr& startingData = nullptr);
    void forceMediaItemTrack(const ItemPtr& item, const ns::DictionaryPtr& startingData, const Reported& states);
    void queueTrackMediaStateIfNecessary(const ItemPtr& item);
    void trackMediaStateIfNecessary(const ItemPtr& item, const Reported& states);
    void trackMediaItem(RVQMediaItem& item, const ns::DictionaryPtr& data, RVQMediaHitKind kind,
                        const RVQMediaStatePtr& reported);
    void addGenericMediaContextData(const RVQMediaItem& item, ns::Dictionary& data) const;
    void addSegmentContextData(RVQMediaItem& item, ns::Dictionary& data, const Reported& states) const;

    RVQMobileCore& core_;
    std::map<std::string, ItemPtr> items_; // media queue only
};
