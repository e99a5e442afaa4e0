/*
 * Exchanges state and commands with the companion through the application group's shared defaults.
 * A repeating timer drives poll, which reads the waiting command words, passes them to the
 * slideshow's manager, then publishes the resulting state and removes the words it read in one
 * update. Covers sent as pictures take a separate path: they are encoded and written on a
 * background queue, tracked by a dispatch group that the destructor waits for. The manager is held
 * weakly, so each use has to lock it first and do nothing when it is gone.
 */
#include "publish/airplay/GXWatchPlaybackManager.h"

#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageDownloadCache.h"
#include "publish/airplay/AirplayManager.h"
#include "publish/base/parts/VoruzaPublishAppGroup.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/kit/images/UIImageResize.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kPollInterval{500};
constexpr cg::Size kWatchCoverSize{29, 22};

// The commands still waiting once the `done` first ones of what was read are carried out: the companion only
// appends, so those are the array's head. A companion that rewrote the array meanwhile keeps what it wrote.
ns::ArrayPtr commandsLeft(const ns::Value& now, const std::vector<ns::Value>& done)
{
    // With "next" and "pause" done and the array now "next", "pause", "prev", the result is
    // "prev". If the array is now just "prev", the head does not match and "prev" is kept whole.
    auto left = ns::Array::create();
    const ns::ArrayPtr current = now.array();
    // A missing key or a value of another type gives an empty array, not null, so the caller can
    // store the result as it is.
    if (!current)
        return left;
    std::size_t from = 0;
    // The length test also keeps the loop below from reading past the end of a shorter array.
    if (current->count() >= done.size()) {
        bool head = true;
        for (std::size_t i = 0; i < done.size() && head; ++i)
            head = current->objectAtIndex(i) == done[i];
        if (head)
            from = done.size();
    }
    for (std::size_t i = from; i < current->count(); ++i)
        left->addObject(current->objectAtIndex(i));
    return left;
}

} // namespace

std::shared_ptr<GXWatchPlaybackManager> GXWatchPlaybackManager::create()
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<GXWatchPlaybackManager>(new GXWatchPlaybackManager());
}

GXWatchPlaybackManager::GXWatchPlaybackManager()
    : sharedDefaults_(ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID())),
      coverImageView_(GXImageView::create()), coverWrites_(ns::dispatch::Group::create())
{
}

GXWatchPlaybackManager::~GXWatchPlaybackManager()
{
    // The order matters: no poll may queue another cover once the wait begins, and the keys go
    // last so that nothing writes them back. The wait covers the background block alone; its final
    // hop to the main queue is queued outside the group, so waiting on the main thread does not
    // wait for itself.
    stopPolling();
    coverWrites_->wait();
    resetAirplayState();
}

void GXWatchPlaybackManager::startPolling()
{
    // A repeated start replaces the old timer, so two never poll side by side.
    stopPolling();
    // The run loop keeps the timer and its block, so a strong pointer here would keep this object
    // alive and its destructor, which stops the timer, would not run.
    std::weak_ptr<GXWatchPlaybackManager> weak = std::static_pointer_cast<GXWatchPlaybackManager>(shared_from_this());
    timer_ = ns::Timer::create(kPollInterval, true, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->poll();
    });
    // Also while a list scrolls or a control is tracked.
    ns::RunLoop::current().addTimer(timer_, ns::RunLoopMode::Common);
}

void GXWatchPlaybackManager::stopPolling()
{
    // The pointer stays set after invalidation; the validity test makes a second stop harmless.
    if (timer_ && timer_->isValid())
        timer_->invalidate();
}

void GXWatchPlaybackManager::write(const char* what, const std::function<void(ns::UserDefaults&)>& change)
{
    // Without shared defaults the bridge does nothing. A failed update is logged under the name in
    // what and not repeated here.
    if (!sharedDefaults_)
        return;
    if (!ns::GroupUserDefaults::update(*sharedDefaults_, change))
        ns::logWarning(std::string("The companion bridge could not write ") + what + " to the group's defaults");
}

void GXWatchPlaybackManager::poll()
{
    if (!sharedDefaults_)
        return;
    // This read is separate from the update further down, so the companion may append words
    // between the two; commandsLeft sorts that out.
    const ns::Value commands = ns::GroupUserDefaults::freshObjectForKey(*sharedDefaults_, GXAirplayCommandsKey);
    auto manager = airplayManager();
    if (!manager)
        return;
    // Values that are not text are copied too, because commandsLeft compares the whole head of the
    // array, entry by entry.
    std::vector<ns::Value> read;
    if (const ns::ArrayPtr words = commands.array())
        for (std::size_t i = 0; i < words->count(); ++i)
            read.push_back(words->objectAtIndex(i));
    // Unknown words and values that are not text are passed over but count as done, so they leave
    // the array instead of coming back at each poll.
    for (const ns::Value& word : read) {
        const std::string* text = word.string();
        if (!text)
            continue;
        if (*text == "next")
            remoteNext();
        else if (*text == "prev")
            remotePrev();
        else if (*text == "resume")
            remoteResume();
        else if (*text == "pause")
            remotePause();
    }
    // The commands may have ended the manager's life (none does today); what it showed last is published.
    manager = airplayManager();
    if (!manager)
        return;
    std::vector<ns::Value> done = std::move(read);
    // Written after the commands have run, so the published state already shows their effect.
    // State and remaining commands go in one update, which spares the companion a half-written mix
    // of the two.
    write("the slideshow's state", [&](ns::UserDefaults& defaults) {
        defaults.setObject(ns::Value(ns::clockDate()), GXAirplayKeepAliveKey);
        defaults.setObject(ns::Value(manager->contentIdString()), GXAirplayContentIdKey);
        if (auto title = manager->contentTitle())
            defaults.setObject(ns::Value(*title), GXAirplayContentTitleKey);
        // An address is short enough to join this update. The picture strategies go through
        // remoteSetThumbnail, which encodes off the main thread.
        if (manager->imageStrategy() == GXAirplayImageStrategy::URLText)
            if (auto cover = manager->coverImageURLPath())
                defaults.setObject(ns::Value(*cover), GXAirplayCoverImageKey);
        defaults.setObject(ns::Value(manager->isPlaying()), GXAirplayIsPlayingKey);
        // The commands are read again inside the update rather than taken from the earlier read.
        // If "next" was read and "pause" came in since, the array holds both and "pause" is left
        // for the next poll.
        defaults.setObject(ns::Value(commandsLeft(defaults.objectForKey(GXAirplayCommandsKey), done)),
                           GXAirplayCommandsKey);
    });
    // With the address strategy the cover is already written above, so just the view is brought up
    // to date; remoteSetThumbnail would write the address a second time.
    if (manager->imageStrategy() != GXAirplayImageStrategy::URLText)
        remoteSetThumbnail();
    else
        coverImageView_->setUrlPath(manager->coverImageURLPath());
}

void GXWatchPlaybackManager::keepAlive()
{
    // Refreshes the date alone, in an update of its own; poll writes the same key with the rest of
    // the state.
    write("the keep-alive date",
          [](ns::UserDefaults& d) { d.setObject(ns::Value(ns::clockDate()), GXAirplayKeepAliveKey); });
}

void GXWatchPlaybackManager::remoteSetId()
{
    if (auto manager = airplayManager())
        write("the content's identifier",
              [&](ns::UserDefaults& d) { d.setObject(ns::Value(manager->contentIdString()), GXAirplayContentIdKey); });
}

void GXWatchPlaybackManager::remoteSetTitle()
{
    auto manager = airplayManager();
    if (!manager)
        return;
    if (auto title = manager->contentTitle())
        write("the content's title",
              [&](ns::UserDefaults& d) { d.setObject(ns::Value(*title), GXAirplayContentTitleKey); });
}

void GXWatchPlaybackManager::remoteSetPlayingState()
{
    if (auto manager = airplayManager())
        write("the playing state",
              [&](ns::UserDefaults& d) { d.setObject(ns::Value(manager->isPlaying()), GXAirplayIsPlayingKey); });
}

void GXWatchPlaybackManager::remoteSetThumbnail()
{
    auto manager = airplayManager();
    if (!manager)
        return;
    const auto cover = manager->coverImageURLPath();
    // The view gets the address first, because the background block looks only in the cache's
    // memory and starts no download itself. With no cover the view is given none and the stored
    // key is left alone.
    coverImageView_->setUrlPath(cover);
    if (!cover)
        return;
    const GXAirplayImageStrategy strategy = manager->imageStrategy();
    // Reached when this method is called directly, since poll comes here for the other strategies
    // only.
    if (strategy == GXAirplayImageStrategy::URLText) {
        write("the cover's address",
              [&](ns::UserDefaults& d) { d.setObject(ns::Value(*cover), GXAirplayCoverImageKey); });
        return;
    }
    if (strategy != GXAirplayImageStrategy::PNG && strategy != GXAirplayImageStrategy::ScaledPNG)
        return;
    // The block takes copies of the defaults pointer, the address and the strategy and does not
    // capture this object, so a slide change meanwhile does not alter what it writes.
    auto defaults = sharedDefaults_;
    if (!defaults)
        return;
    // The picture comes from the download cache's memory, not from a view, so nothing of the interface is
    // touched off the main thread.
    ns::dispatch::async(coverWrites_, ns::dispatch::globalQueue(), [defaults, url = *cover, strategy] {
        cg::Image image = ns::ImageDownloadCache::imageFromMemoryCache(url);
        // Stays empty when the picture is not in memory, and writing the empty value is what
        // clears the key.
        ns::Value value;
        if (!image.isNull()) {
            if (strategy == GXAirplayImageStrategy::ScaledPNG)
                image = UIImageResize::imageWithImageScaledToFitToSize(image, kWatchCoverSize);
            value = ns::Value(ns::Data(cg::encodeImage(image, cg::ImageType::PNG)));
        }
        // Not loaded yet: the key goes, and a later poll tries again.
        const bool written = ns::GroupUserDefaults::updateObject(*defaults, GXAirplayCoverImageKey,
                                                                 [&](const ns::Value&) { return value; });
        // The outcome comes back to the main thread, as every result of the widgets does.
        ns::dispatch::async(ns::dispatch::mainQueue(), [written] {
            if (!written)
                ns::logWarning("The companion bridge could not write the cover to the group's defaults");
        });
    });
}

// As in the three methods that follow, the command is dropped when the manager no longer exists.
void GXWatchPlaybackManager::remoteNext()
{
    if (auto manager = airplayManager())
        manager->goNext();
}

void GXWatchPlaybackManager::remotePrev()
{
    if (auto manager = airplayManager())
        manager->goPrev();
}

void GXWatchPlaybackManager::remoteResume()
{
    if (auto manager = airplayManager())
        manager->goResume();
}

void GXWatchPlaybackManager::remotePause()
{
    if (auto manager = airplayManager())
        manager->goPause();
}

void GXWatchPlaybackManager::resetAirplayState()
{
    // Takes out the identifier, title and cover; the commands, the keep-alive date and the playing
    // state stay. A poll after this would write the content keys again, so polling has to be
    // stopped first, as the destructor does.
    write("the end of the slideshow's state", [](ns::UserDefaults& d) {
        d.removeObjectForKey(GXAirplayContentIdKey);
        d.removeObjectForKey(GXAirplayContentTitleKey);
        d.removeObjectForKey(GXAirplayCoverImageKey);
    });
}
