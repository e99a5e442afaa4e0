#pragma once

#include "platform/foundation/runloop/Dispatch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

enum VoruzaNetworkStatus : std::int64_t {
    VoruzaNetworkStatusNone = 1,
    VoruzaNetworkStatusWiFi = 2,
    VoruzaNetworkStatusCellular = 4,
};

inline constexpr const char VoruzaNetworkReachabilityOnlineNotification[] =
    "VoruzaNetworkReachabilityOnlineNotification";
inline constexpr const char VoruzaNetworkReachabilityOfflineNotification[] =
    "VoruzaNetworkReachabilityOfflineNotification";
// Posted on the main thread after every change the monitor hears; its object is the monitor.
inline constexpr const char VoruzaNetworkReachabilityChangedNotification[] =
    "VoruzaNetworkReachabilityChangedNotification";
inline constexpr const char VoruzaNetworkReachabilityStatusKey[] = "VoruzaNetworkReachabilityNetworkStatus";

// Whether the device can reach the network, and over which kind of link; notifications on the main thread.
class VoruzaNetworkReachability : public std::enable_shared_from_this<VoruzaNetworkReachability> {
public:
    static std::shared_ptr<VoruzaNetworkReachability> sharedNetworkReachability();
    // No monitor for an empty or malformed name.
    static std::shared_ptr<VoruzaNetworkReachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<VoruzaNetworkReachability> reachabilityForInternetConnection();
    static std::shared_ptr<VoruzaNetworkReachability> reachabilityForLocalWiFi();
    ~VoruzaNetworkReachability();

    bool startNotifier();
    void stopNotifier();
    VoruzaNetworkStatus currentReachabilityStatus() const;
    VoruzaNetworkStatus networkStatus() const { return currentReachabilityStatus(); }
    bool connectionRequired() const;
    bool isOnline() const { return online_; }
    void handleNetworkChange(std::uint32_t flags);

    static VoruzaNetworkStatus localWiFiStatusForFlags(std::uint32_t flags);
    static VoruzaNetworkStatus networkStatusForFlags(std::uint32_t flags);

    VoruzaNetworkReachability() = default;

private:
    std::uint32_t flags() const;
    // Tells a change heard during the notifier's run `run`: nothing, once that run has ended.
    void tellChange(std::uint64_t run);

    std::string host_;
    bool localWiFiRef_ = false;
    std::atomic<bool> online_{false};
    // Guards the read of the flags and the write of online_ as one step, so that of two changes told at once the
    // later one's answer stands.
    std::mutex statusMutex_;
    // Serialises concurrent first calls of startNotifier.
    std::mutex notifierMutex_;
    bool pollingStarted_ = false;
    // Counts the notifier's starts and stops, so a change heard in one run is not told in a later one.
    std::uint64_t notifierRun_ = 0;
    ns::dispatch::QueuePtr queue_;
    std::shared_ptr<VoruzaNetworkReachability> selfHold_;
    int handlerHandle_ = 0;
};
