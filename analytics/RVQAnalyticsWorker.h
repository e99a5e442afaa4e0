#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class RVQMobileCore;
struct RVQHitDatabase;

enum class RVQKickForce { Normal, Forced };

// Keeps hits in the SQLite table HITS of "RVQMobileDataCache.sqlite" and sends them to the collection
// service one GET at a time, oldest first, while the privacy status is opted in and the network is up.
// A hit is queued once its insert has stepped to done and deleted only after its answer, so a hit sent
// again after a crash is the same text as the first time.
class RVQAnalyticsWorker {
public:
    struct Hit {
        std::int64_t identifier = 0;
        std::string url;
        std::int64_t timestamp = 0;
    };

    explicit RVQAnalyticsWorker(RVQMobileCore& core);
    ~RVQAnalyticsWorker();
    RVQAnalyticsWorker(const RVQAnalyticsWorker&) = delete;
    RVQAnalyticsWorker& operator=(const RVQAnalyticsWorker&) = delete;

    // Watches reachability, opens the database, counts its rows and kicks: the second half of creation.
    void start();
    // Stops watching; the send run ends at its next step and a cool-down at once.
    void stop();

    void queue(const std::string& hit, std::int64_t timestamp);
    void kick(RVQKickForce force);
    void forceKick() { kick(RVQKickForce::Forced); }
    // Puts the referrer's pairs before "&AQE=1" of the oldest hit, marks the referrer processed and kicks.
    // Data that comes once the referrer is processed (its time-out came first) changes nothing: false. The
    // test, the rewrite and the mark are one step against the time-out's.
    bool kickWithReferrerData(const ns::DictionaryPtr& data);
    // COUNT(*) of HITS, read on the database queue while the caller waits.
    unsigned long queueSize();
    void clearAllHits();
    // The oldest hit, read on the database queue while the caller waits.
    std::optional<Hit> oldestHit();

    bool referrerProcessed() const { return referrerProcessed_.load(); }
    // Sets the flag; true when this call set it (the time-out's side of the race with the answer).
    bool markReferrerProcessed();
    // A first launch asks for the referrer again.
    void clearReferrerProcessed() { referrerProcessed_.store(false); }
    // "%@://%@/b/ss/%@/0/OIP-4.1.2/", built once.
    const std::string& baseURL();
    const std::string& databasePath() const { return path_; }
    const ns::dispatch::QueuePtr& databaseQueue() const { return databaseQueue_; }
    // Where a send run goes through the queued hits; a sync onto it waits for the running one to end.
    const ns::dispatch::QueuePtr& senderQueue() const { return senderQueue_; }

private:
    void bringOnline();
    void coolDown();
    bool networkConnectivity();
    void reachabilityChanged();
    // Database queue only.
    void createOrOpenDB();
    void resetDataBase();
    bool insertHit(const std::string& hit, std::int64_t timestamp);
    void deleteHit(std::int64_t identifier);
    void updateHit(const std::string& url, std::int64_t identifier);
    std::optional<Hit> selectOldest();

    RVQMobileCore& core_;
    const std::string path_;
    ns::dispatch::QueuePtr databaseQueue_, senderQueue_;
    std::unique_ptr<RVQHitDatabase> database_; // database queue only

    std::atomic<long> queuedHitCount_{0};
    std::atomic<bool> online_{true};
    std::atomic<std::int64_t> lastSentTimestamp_{0};
    std::mutex referrerMutex_; // makes each side's test and set of the flag one step
    std::atomic<bool> referrerProcessed_{false};
    // One send run at a time; a kick during a run asks for one more pass once it ends.
    std::atomic<bool> running_{false};
    std::atomic<bool> kickedDuringRun_{false};
    int reachabilityHandle_ = 0;
    ns::Wakeup stopped_;
    std::once_flag baseURLOnce_;
    std::string baseURL_;
};

// The client's cache folder (the user's caches folder, made when missing).
std::string RVQGetCacheDirectory();
