#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class RVQAnalytics;
class RVQAnalyticsWorker;
class RVQCohortia;
class RVQPivora;
class RVQPivoraParameters;
class RVQPlaces;
class RVQDeviceInfo;
class RVQLifecycle;
class RVQMedia;
class RVQMobileConfig;
class RVQTimedActions;

// Everything one analytics client runs on: its configuration and stored visitor data, its serial queues,
// the hit builder, the hit worker and the timed-action store. The process has one (behind the facade);
// each part is made on first use and lives as long as the core, which work queued on its queues keeps alive.
class RVQMobileCore : public std::enable_shared_from_this<RVQMobileCore> {
public:
    static std::shared_ptr<RVQMobileCore> create();
    ~RVQMobileCore();
    RVQMobileCore(const RVQMobileCore&) = delete;
    RVQMobileCore& operator=(const RVQMobileCore&) = delete;

    RVQMobileConfig& config();
    RVQDeviceInfo& device() { return *device_; }
    RVQAnalytics& analytics() { return *analytics_; }
    RVQAnalyticsWorker& worker();
    RVQTimedActions& timedActions();
    RVQLifecycle& lifecycle() { return *lifecycle_; }
    RVQCohortia& cohortia() { return *cohortia_; }
    RVQPlaces& places() { return *places_; }
    RVQMedia& media() { return *mediaTracker_; }
    RVQPivora& pivora() { return *pivora_; }
    RVQPivoraParameters& pivoraParameters();

    // "com.voruza.analytics.processing", "com.voruza.analytics.media", "com.voruza.analytics.timedaction".
    const ns::dispatch::QueuePtr& processingQueue() const { return processing_; }
    const ns::dispatch::QueuePtr& mediaQueue() const { return media_; }
    const ns::dispatch::QueuePtr& timedActionQueue() const { return timedActions_; }
    // Runs `block` on the processing queue, keeping the core alive until it has run.
    void onProcessingQueue(std::function<void()> block);
    // Whether the caller runs on this core's processing queue.
    bool isProcessingQueue() const;

    unsigned privacyStatus();
    // Checks, stores and applies a privacy change: kicks the worker, and opting out deletes queued hits.
    void setPrivacyStatus(unsigned status);
    std::optional<std::string> userIdentifier();
    void setUserIdentifier(std::optional<std::string> identifier);
    // Read on the processing queue while the caller waits (directly when already there).
    double lifetimeValue();
    // On the processing queue: not-a-number becomes 0; stored as decimal text.
    void setLifetimeValue(double value);
    // The storing step of setLifetimeValue, for work already on the processing queue.
    void storeLifetimeValue(double value);
    void setLifecycleKeepAlive(bool keepAlive);

    // The analytics visitor identifier: stored, else the collection service's, else generated; fixed for
    // the life of the core once known.
    const std::string& visitorIdentifier();

    // Ends what would outlive the client: the send run stops at its next step, a cool-down at once.
    void shutDown();
    bool isShutDown() const { return shutDown_.load(); }

private:
    RVQMobileCore();

    std::unique_ptr<RVQDeviceInfo> device_;
    std::unique_ptr<RVQAnalytics> analytics_;
    std::unique_ptr<RVQLifecycle> lifecycle_;
    std::unique_ptr<RVQCohortia> cohortia_;
    std::unique_ptr<RVQPlaces> places_;
    std::unique_ptr<RVQMedia> mediaTracker_;
    std::unique_ptr<RVQPivora> pivora_;
    ns::dispatch::QueuePtr processing_, media_, timedActions_;

    std::once_flag configOnce_, workerOnce_, timedActionsOnce_, visitorOnce_;
    std::unique_ptr<RVQMobileConfig> config_;
    std::unique_ptr<RVQAnalyticsWorker> worker_;
    std::unique_ptr<RVQTimedActions> timedActionStore_;
    std::string visitorIdentifier_;
    std::atomic<bool> shutDown_{false};
};

// The identifier in a "/id" answer of the collection service: its "id" when that is a text of exactly 33
// characters.
std::optional<std::string> RVQVisitorIdentifierFromAnswer(std::string_view body);
