/*
 * Follows media items from open to close and turns their player events into hits. Public calls
 * clean the name and queue a block on the media queue, where the table of items is read and
 * changed. An event moves its item to a new state, the item's callback sees that state, and unless
 * the callback asked for a track itself, an automatic hit is considered. Hits are built from
 * snapshots of the item's states and end in trackMediaItem, which sends them and takes the
 * reported play time off the counters.
 */
#include "analytics/RVQMedia.h"

#include "analytics/RVQAnalytics.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileCore.h"

#include <algorithm>
#include <cmath>

namespace {

// The media queue a thread runs a block of, if any.
thread_local const RVQMedia* tMediaQueue = nullptr;

// Marks the running thread as being on one media object's queue for the length of a scope. The
// earlier mark is kept and put back, so a nested scope leaves the outer one intact.
class MediaQueueMark {
public:
    explicit MediaQueueMark(const RVQMedia* media) : outer_(tMediaQueue) { tMediaQueue = media; }
    ~MediaQueueMark() { tMediaQueue = outer_; }
    MediaQueueMark(const MediaQueueMark&) = delete;
    MediaQueueMark& operator=(const MediaQueueMark&) = delete;

private:
    const RVQMedia* outer_;
};

// An event key in the form of the item's kind: "a.media.<name>" or "a.media.ad.<name>".
std::string key(const RVQMediaItem& item, const char* name)
{
    return std::string(item.mediaAd ? "a.media.ad." : "a.media.") + name;
}

// Rounds down, so 12.9 gives "12" and a second not fully played is not claimed.
std::string wholeNumber(double value)
{
    return std::to_string(static_cast<long long>(std::floor(value)));
}

// The facade's texts cannot be nil: an empty one stands for none.
std::optional<std::string> unlessEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Erases each match and searches on from the same position, where the following text has moved up:
// "a\n\nb" becomes "ab".
void replaceAll(std::string& text, const std::string& what)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

} // namespace

// An empty player ID becomes none, so openMediaWith does not take two items without an ID for the
// same player and close the first.
RVQMediaSettingsPtr RVQMediaSettingsWith(const std::string& name, const std::string& playerName,
                                         const std::string& playerID, double length)
{
    auto settings = std::make_shared<RVQMediaSettings>();
    settings->name = name;
    settings->playerName = playerName;
    settings->playerID = unlessEmpty(playerID);
    settings->length = length;
    return settings;
}

// Leaves the player ID unset, so opening such an ad closes no other item for sharing its player.
// An empty parent name becomes none, which openMediaWith turns down.
RVQMediaSettingsPtr RVQMediaAdSettingsWith(const std::string& name, const std::string& playerName,
                                           const std::string& parentName, const std::string& parentPod,
                                           const std::string& CPM, double length, double parentPodPosition)
{
    auto settings = std::make_shared<RVQMediaSettings>();
    settings->isMediaAd = true;
    settings->name = name;
    settings->playerName = playerName;
    settings->parentName = unlessEmpty(parentName);
    settings->parentPod = unlessEmpty(parentPod);
    settings->CPM = CPM;
    settings->length = length;
    settings->parentPodPosition = parentPodPosition;
    return settings;
}

// Opening and later calls clean names alike, so a call finds its item by the same text that opened
// it. Line breaks go first, which also catches a marker split by one: "--*\n*--" closes up to
// "--**--" and is then erased.
std::string RVQMedia::cleanName(const std::string& name)
{
    std::string cleaned = name;
    replaceAll(cleaned, "\n");
    replaceAll(cleaned, "\r");
    replaceAll(cleaned, "--**--");
    return cleaned;
}

// The captured shared pointer keeps the core alive until the block has run, so the core must
// already be owned by a shared pointer when this is called.
void RVQMedia::onMediaQueue(std::function<void()> block)
{
    core_.mediaQueue()->async([this, block = std::move(block), keep = core_.shared_from_this()] {
        MediaQueueMark mark(this);
        block();
    });
}

// Compares with this object rather than with null, so a block on another media object's queue does
// not count.
bool RVQMedia::isMediaQueue() const
{
    return tMediaQueue == this;
}

RVQMedia::ItemPtr RVQMedia::find(const std::string& name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

// Erases only if the table still holds this very item; a late block for an item since reopened
// under the same name must leave the new one alone.
void RVQMedia::remove(const ItemPtr& item)
{
    auto it = items_.find(item->name);
    if (it != items_.end() && it->second == item)
        items_.erase(it);
}

void RVQMedia::openMediaWith(const RVQMediaSettingsPtr& settings, RVQMediaStateCallback callback)
{
    // The media queue works on its own copy, so the caller may go on changing its record meanwhile.
    RVQMediaSettingsPtr copy = settings ? std::make_shared<RVQMediaSettings>(*settings) : nullptr;
    onMediaQueue([this, copy, callback = std::move(callback)] {
        // The record is checked on the queue, after the call has returned, so the caller learns of
        // a refusal only from the log.
        if (!copy || !copy->name) {
            RVQLogWarningFormat("Analytics - RVQMediaSettings is required with a valid name. Media item not opened");
            return;
        }
        if (copy->isMediaAd && !copy->parentName) {
            RVQLogWarningFormat("Analytics - Media ad requires parent name, please specify a parent name. Media "
                                "item not opened");
            return;
        }
        copy->name = cleanName(*copy->name);
        // Written as a negation so that NaN, for which every comparison is false, becomes -1 along
        // with zero and negative lengths.
        if (!(copy->length > 0))
            copy->length = -1;
        copy->playerName = copy->playerName.empty() ? "Not_Specified" : cleanName(copy->playerName);

        // Reopening a name closes the item that held it, with any last hit due, before the new one
        // takes its place.
        if (ItemPtr existing = find(*copy->name)) {
            closeMediaItem(existing);
            remove(existing);
        }
        if (copy->playerID) {
            // The match is copied out and dealt with after the loop, because closing runs the
            // callback and removing erases from the map being walked.
            ItemPtr samePlayer;
            for (const auto& [name, item] : items_)
                if (item->playerID == copy->playerID) {
                    samePlayer = item;
                    break;
                }
            if (samePlayer) {
                closeMediaItem(samePlayer);
                remove(samePlayer);
            }
        }
        auto item = std::make_shared<RVQMediaItem>(*copy, *this, core_.weak_from_this());
        item->callback = callback;
        items_[item->name] = item;
    });
}

// Sends a last hit only when play time is still unreported or the item is complete, and only if
// trackCount shows that none went out while the callback ran.
void RVQMedia::closeMediaItem(const ItemPtr& item)
{
    item->close();
    const std::uint64_t count = item->trackCount;
    notifyDelegateOfMediaState(*item);
    const RVQMediaStatePtr& state = item->currentMediaState;
    if (state && (state->timePlayedSinceTrack > 0 || state->complete) && item->trackCount == count)
        forceMediaItemTrack(item);
}

// The callback runs in the middle of the event, before this returns, so it can raise trackCalled
// for the code that follows.
void RVQMedia::notifyDelegateOfMediaState(RVQMediaItem& item)
{
    if (item.callback)
        item.callback(item.getReportMediaState());
}

void RVQMedia::close(const std::string& name)
{
    onMediaQueue([this, name = cleanName(name)] {
        ItemPtr item = find(name);
        if (!item)
            return;
        // Cleared first, so that a raised flag after the callback means a track was asked for
        // during this close.
        item->trackCalled = false;
        item->close();
        notifyDelegateOfMediaState(*item);
        if (item->trackCalled) {
            // The application's own hit is still to come; it takes the item out of the table after it.
            item->itemClosed = true;
            return;
        }
        // Unlike closeMediaItem, this sends the hit whether or not play time is unreported.
        forceMediaItemTrack(item);
        remove(item);
    });
}

void RVQMedia::play(const std::string& name, double offset)
{
    if (std::isnan(offset))
        return;
    onMediaQueue([this, name = cleanName(name), offset] {
        ItemPtr item = find(name);
        if (!item)
            return;
        // A repeated play returns before the item's state, its callback or a hit is touched.
        if (item->currentMediaState && RVQMediaStateIsPlaying(*item->currentMediaState))
            return;
        item->trackCalled = false;
        item->playWithOffset(offset);
        notifyDelegateOfMediaState(*item);
        const RVQMediaState& state = *item->currentMediaState;
        if (!item->trackCalled) {
            // Without a previous state this is the first play and sends the Start hit. Later plays
            // send at once only when the segment changed after some play time, and otherwise leave
            // the decision to the queued check.
            if (item->previousMediaState) {
                if (state.segmentNum != item->lastTrackSegmentNumber && state.timePlayed > 0) {
                    forceMediaItemTrack(item);
                    return;
                }
                queueTrackMediaStateIfNecessary(item);
            } else {
                auto data = ns::Dictionary::create();
                addGenericMediaContextData(*item, *data);
                addSegmentContextData(*item, *data, latestOf(*item));
                data->setObject("true", key(*item, "view"));
                trackMediaItem(*item, data, RVQMediaHitKind::Start, item->currentMediaState);
            }
        }
        // A check queued above holds the item by its own pointer, so leaving the table does not
        // cancel its hit.
        if (state.percent >= 100)
            remove(item);
        item->trackCalled = false;
    });
}

// Completion and clicks send their hit within the event; a stop only queues the check, which may
// find nothing to report.
void RVQMedia::complete(const std::string& name, double offset)
{
    playerEvent(name, offset, &RVQMediaItem::completeWithOffset,
                [this](const ItemPtr& item) { forceMediaItemTrack(item); });
}

void RVQMedia::click(const std::string& name, double offset)
{
    playerEvent(name, offset, &RVQMediaItem::clickWithOffset,
                [this](const ItemPtr& item) { forceMediaItemTrack(item); });
}

void RVQMedia::stop(const std::string& name, double offset)
{
    playerEvent(name, offset, &RVQMediaItem::stopWithOffset,
                [this](const ItemPtr& item) { queueTrackMediaStateIfNecessary(item); });
}

// The course shared by complete, click and stop: the member function moves the item, the callback
// sees the result, and automaticHit runs last. An item without a previous state sends no automatic
// hit here.
void RVQMedia::playerEvent(const std::string& name, double offset, void (RVQMediaItem::*event)(double),
                           std::function<void(const ItemPtr&)> automaticHit)
{
    if (std::isnan(offset))
        return;
    onMediaQueue([this, name = cleanName(name), offset, event, automaticHit = std::move(automaticHit)] {
        ItemPtr item = find(name);
        if (!item)
            return;
        item->trackCalled = false;
        ((*item).*event)(offset);
        notifyDelegateOfMediaState(*item);
        // A track the callback asked for takes the place of the event's own hit.
        if (item->previousMediaState && !item->trackCalled)
            automaticHit(item);
    });
}

void RVQMedia::monitor(const std::string& name, double offset)
{
    onMediaQueue([this, name = cleanName(name), offset] {
        ItemPtr item = find(name);
        if (!item)
            return;
        // A tick counts only while the item plays. One that finds trackCalled raised is skipped in
        // favour of the hit asked for, and clearing the flag at the end lets the next tick
        // through.
        if (item->currentMediaState && RVQMediaStateIsPlaying(*item->currentMediaState) && !item->trackCalled) {
            item->monitorWithOffset(offset);
            notifyDelegateOfMediaState(*item);
            if (item->currentMediaState && !item->trackCalled)
                queueTrackMediaStateIfNecessary(item);
        }
        item->trackCalled = false;
    });
}

// Works in two stages: the flag goes up at once, while the hit is queued, so that from within a
// callback it follows the rest of the event.
void RVQMedia::trackWithData(const std::string& name, const ns::DictionaryPtr& data)
{
    const std::string cleaned = cleanName(name);
    // The flag is up before this returns, so the event whose callback called us sends no hit of its own.
    ItemPtr flagged;
    auto raise = [&] {
        flagged = find(cleaned);
        if (flagged)
            flagged->trackCalled = true;
    };
    // Inside a callback this thread is already running the media queue, and a synchronous block on
    // it would wait for itself.
    if (isMediaQueue()) {
        raise();
    } else {
        ns::dispatch::sync(core_.mediaQueue(), [&] {
            MediaQueueMark mark(this);
            raise();
        });
    }
    if (!flagged)
        return;
    // Copied before queueing, so the caller may change its dictionary afterwards. Null data gives
    // a hit with just the item's own values.
    ns::DictionaryPtr copy = data ? data->deepCopy() : ns::Dictionary::create();
    onMediaQueue([this, item = flagged, copy] {
        // No hit goes out when the item has left the table or been replaced under its name
        // meanwhile, or has no state yet.
        if (find(item->name) == item && item->currentMediaState)
            forceMediaItemTrack(item, copy);
        // Finishes a close that left the item in the table for the sake of this hit.
        if (item->itemClosed)
            remove(item);
        item->trackCalled = false;
    });
}

void RVQMedia::queueTrackMediaStateIfNecessary(const ItemPtr& item)
{
    // Behind the event that asked for it, on that event's snapshots: another event queued meanwhile may
    // already have moved the item on.
    onMediaQueue([this, item, states = latestOf(*item)] { trackMediaStateIfNecessary(item, states); });
}

// Sends a hit when the snapshot shows a completion not yet reported or a higher milestone or,
// failing these, enough unreported play time.
void RVQMedia::trackMediaStateIfNecessary(const ItemPtr& item, const Reported& states)
{
    if (!states.current)
        return;
    auto data = ns::Dictionary::create();
    addGenericMediaContextData(*item, *data);
    addSegmentContextData(*item, *data, states);
    const RVQMediaState& state = *states.current;
    const RVQMediaState* previous = states.previous.get();
    bool reportable = false;
    if (state.complete) {
        // The flag lets completion be reported once, however many later snapshots are still
        // complete.
        if (!item->completeTracked) {
            data->setObject("true", key(*item, "complete"));
            item->completeTracked = true;
            reportable = true;
        }
        if (state.percent >= 100)
            remove(item);
    }
    // Only a rise counts, here and for the percentage below: from 25 to 50 reports "50", from 25
    // straight to 75 reports just "75", and a move back from 50 to 25 reports nothing.
    if (state.offsetMilestone > (previous ? previous->offsetMilestone : 0)) {
        data->setObject(std::to_string(state.offsetMilestone), key(*item, "offsetMilestone"));
        reportable = true;
    }
    if (state.milestone > (previous ? previous->milestone : 0)) {
        data->setObject(std::to_string(state.milestone), key(*item, "milestone"));
        reportable = true;
    }
    if (reportable) {
        data->setObject(wholeNumber(state.timePlayedSinceTrack), key(*item, "timePlayed"));
        trackMediaItem(*item, data, RVQMediaHitKind::Interval, states.current);
    } else if (item->trackSecondsThreshold != 0 && state.timePlayedSinceTrack >= double(item->trackSecondsThreshold)) {
        // With a threshold of 10, unreported time of 10.4 seconds sends and 9.9 does not; a
        // threshold of 0 turns this off. The same states are passed on, so the hit describes the
        // snapshot that was tested.
        forceMediaItemTrack(item, nullptr, states);
    }
}

void RVQMedia::forceMediaItemTrack(const ItemPtr& item, const ns::DictionaryPtr& startingData)
{
    forceMediaItemTrack(item, startingData, latestOf(*item));
}

void RVQMedia::forceMediaItemTrack(const ItemPtr& item, const ns::DictionaryPtr& startingData, const Reported& states)
{
    auto data = ns::Dictionary::create();
    if (startingData)
        data->addEntriesFromDictionary(*startingData);
    // Comes after the starting data, so the item's own values win where keys clash.
    addGenericMediaContextData(*item, *data);
    addSegmentContextData(*item, *data, states);
    const RVQMediaState* state = states.current.get();
    const RVQMediaState* previous = states.previous.get();
    // Without a previous state this is an opening hit: it goes as Start with "view" and none of
    // the interval values below.
    if (!previous || !state) {
        data->setObject("true", key(*item, "view"));
        trackMediaItem(*item, data, RVQMediaHitKind::Start, states.current);
        return;
    }
    if (state->complete && !item->completeTracked) {
        data->setObject("true", key(*item, "complete"));
        item->completeTracked = true;
    }
    // Takes the item out of the table only; the caller's pointer keeps it alive for the rest of
    // this method.
    if (state->complete && state->percent >= 100)
        remove(item);
    if (state->clicked)
        data->setObject("true", key(*item, "clicked"));
    if (state->offsetMilestone > previous->offsetMilestone)
        data->setObject(std::to_string(state->offsetMilestone), key(*item, "offsetMilestone"));
    if (state->milestone > previous->milestone)
        data->setObject(std::to_string(state->milestone), key(*item, "milestone"));
    if (state->timePlayedSinceTrack > 0)
        data->setObject(wholeNumber(state->timePlayedSinceTrack), key(*item, "timePlayed"));
    trackMediaItem(*item, data, RVQMediaHitKind::Interval, states.current);
}

void RVQMedia::trackMediaItem(RVQMediaItem& item, const ns::DictionaryPtr& data, RVQMediaHitKind kind,
                              const RVQMediaStatePtr& reported)
{
    // The hit's extra keys go into a copy, so the caller's dictionary stays as it was.
    auto hit = ns::Dictionary::create();
    hit->addEntriesFromDictionary(*data);
    hit->setObject(item.mediaAd ? "videoAd" : "video", "&&pev3");
    hit->setObject(kind == RVQMediaHitKind::Start ? "m_s" : "m_i", "&&pe");
    if (kind == RVQMediaHitKind::Start && !item.CPM.empty())
        hit->setObject(item.CPM, "a.media.ad.CPM");
    core_.analytics().trackInternal("Media", hit, RVQGetTimeSince1970(), RVQLifecycleStartChoice::DoNotStart);
    if (reported) {
        // Read before the reset below, because the amount is still to be taken off a newer
        // snapshot.
        const double sent = reported->timePlayedSinceTrack;
        reported->timePlayedSinceTrack = 0;
        // A later snapshot counted the reported play too; only what came after it is still to report.
        RVQMediaState* latest = item.currentMediaState.get();
        // With 10 seconds reported and 14 on the newer snapshot, 4 remain. The lower bound of 0
        // covers a newer snapshot that holds less than was sent.
        if (latest && latest != reported.get())
            latest->timePlayedSinceTrack = std::max(0.0, latest->timePlayedSinceTrack - sent);
    }
    // closeMediaItem compares this count to see whether a hit went out during the callback.
    ++item.trackCount;
}

void RVQMedia::addGenericMediaContextData(const RVQMediaItem& item, ns::Dictionary& data) const
{
    data.setObject(item.mediaAd ? "videoAd" : "video", "a.contentType");
    if (!item.channel.empty())
        data.setObject(item.channel, "a.media.channel");
    data.setObject(item.name, key(item, "name"));
    data.setObject(item.playerName, key(item, "playerName"));
    if (!item.isLive())
        data.setObject(wholeNumber(item.length), key(item, "length"));
    if (!item.mediaAd || !item.parentName)
        return;
    // For an ad this key carries the parent's name; the ad's own went in above as
    // "a.media.ad.name", so the two do not collide.
    data.setObject(*item.parentName, "a.media.name");
    if (item.parentPod)
        data.setObject(*item.parentPod, "a.media.ad.pod");
    if (item.parentPodPosition > 0)
        data.setObject(wholeNumber(item.parentPodPosition), "a.media.ad.podPosition");
}

void RVQMedia::addSegmentContextData(RVQMediaItem& item, ns::Dictionary& data, const Reported& states) const
{
    // Without segments by either kind of milestone nothing is added, and lastTrackSegmentNumber
    // stays as it was.
    if (!item.segmentByMilestones && !item.segmentByOffsetMilestones)
        return;
    const RVQMediaState* state = states.current.get();
    if (!state)
        return;
    const RVQMediaState* reported = state;
    if (const RVQMediaState* previous = states.previous.get()) {
        // After a move from segment 1 to 2, last tracked 1 against current 2 sets "segmentView",
        // and the previous state supplies the number "1". The last tracked then becomes 2, so a
        // further hit within segment 2 sets no view unless the state is complete.
        if (state->segmentNum != item.lastTrackSegmentNumber || state->complete)
            data.setObject("true", key(item, "segmentView"));
        // A segment just finished is the one reported.
        if (state->segmentNum != previous->segmentNum)
            reported = previous;
    }
    if (reported->segmentNum != 0)
        data.setObject(std::to_string(reported->segmentNum), key(item, "segmentNum"));
    if (!reported->segment.empty())
        data.setObject(reported->segment, key(item, "segment"));
    // Set last, because the test above needs the number from the time before; play compares
    // against it too.
    item.lastTrackSegmentNumber = state->segmentNum;
}
