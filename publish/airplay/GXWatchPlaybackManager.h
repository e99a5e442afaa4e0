#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace ns {
class Timer;
class UserDefaults;
namespace dispatch {
class Group;
}
} // namespace ns
class AirplayManager;
class GXImageView;

// Keys of the exchange with the companion application in the group's shared defaults.
inline constexpr char GXAirplayCommandsKey[] = "airplayCommands";
inline constexpr char GXAirplayKeepAliveKey[] = "GXAirplaySlideshowBeganNotification";
inline constexpr char GXAirplayContentIdKey[] = "GXAirplayContentIdKey";
inline constexpr char GXAirplayContentTitleKey[] = "GXAirplayContentTitleKey";
inline constexpr char GXAirplayIsPlayingKey[] = "GXAirplayIsPlayingKey";

// The bridge to the companion: twice a second it carries out the command words the companion appended in the
// group's shared defaults ("next", "prev", "resume", "pause"), removes them, and publishes what the slideshow
// shows. The commands are taken under the group's lock, so words the companion adds meanwhile stay for the next
// poll. Main thread; the cover's PNG is made and written on a background queue.
class GXWatchPlaybackManager : public ns::Object {
public:
    static std::shared_ptr<GXWatchPlaybackManager> create();
    // Stops polling, waits for a cover still being written, and takes the content's keys out of the shared
    // defaults, so no late cover comes back after them.
    ~GXWatchPlaybackManager() override;

    std::shared_ptr<AirplayManager> airplayManager() const { return airplayManager_.lock(); }
    void setAirplayManager(std::weak_ptr<AirplayManager> manager) { airplayManager_ = std::move(manager); }
    const std::shared_ptr<ns::Timer>& timer() const { return timer_; }
    const std::shared_ptr<ns::UserDefaults>& sharedDefaults() const { return sharedDefaults_; }
    const std::shared_ptr<GXImageView>& coverImageView() const { return coverImageView_; }

    void startPolling();
    void stopPolling();
    void poll();
    void keepAlive();
    void remoteSetId();
    void remoteSetTitle();
    void remoteSetThumbnail();
    void remoteSetPlayingState();
    void remoteNext();
    void remotePrev();
    void remoteResume();
    void remotePause();
    void resetAirplayState();

private:
    GXWatchPlaybackManager();
    void writeState(AirplayManager& manager, ns::UserDefaults& defaults, std::size_t commandsDone);
    void write(const char* what, const std::function<void(ns::UserDefaults&)>& change);

    std::weak_ptr<AirplayManager> airplayManager_;
    std::shared_ptr<ns::Timer> timer_;
    std::shared_ptr<ns::UserDefaults> sharedDefaults_;
    std::shared_ptr<GXImageView> coverImageView_;
    // The cover writes under way on the background queue.
    std::shared_ptr<ns::dispatch::Group> coverWrites_;
};
