#pragma once

#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Privacy statuses of the analytics client: hits are only sent when opted in.
enum RVQMobilePrivacyStatus : int {
    RVQMobilePrivacyStatusOptIn = 1,
    RVQMobilePrivacyStatusOptOut = 2,
    RVQMobilePrivacyStatusUnknown = 3,
};

// Decides at the end of a timed action whether it is sent: in-application seconds, total seconds and
// the action's data, which the block may change.
using RVQTimedActionEndLogic =
    std::function<bool(double inAppDuration, double totalDuration, const ns::DictionaryPtr&)>;

class RVQMediaSettings;
class RVQMediaState;
class RVQPivoraLocationRequest;
struct RVQLocation;
struct RVQBeacon;

using RVQMediaCallback = std::function<void(const std::shared_ptr<RVQMediaState>&)>;
using RVQPivoraCallback = std::function<void(const std::optional<std::string>& content)>;
using RVQAudienceCallback = std::function<void(const ns::DictionaryPtr& profile)>;

// What the analytics client does; the process has one, reached through the class operations of RVQMobile.
// Each operation's default is what a client without the service configured does: nothing, nil, 0 or NO.
class RVQMobileClient {
public:
    virtual ~RVQMobileClient() = default;
    virtual void trackState(const std::string& state, const ns::DictionaryPtr& data) = 0;
    virtual void trackAction(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic) = 0;
    virtual void setUserIdentifier(const std::string& identifier) = 0;
    virtual void setPrivacyStatus(int status) = 0;
    virtual int privacyStatus() const = 0;
    virtual void collectLifecycleData() = 0;
    // The lifecycle's notification handler, made at load time whether or not collectLifecycleData is called.
    virtual void makeNotificationHandler() {}
    // The lifecycle's start and stop tasks, queued (the notification handler's calls).
    virtual void lifecycleStart() {}
    virtual void lifecycleStop() {}

    virtual double lifetimeValue() { return 0; }
    virtual std::optional<std::string> userIdentifier() { return std::nullopt; }
    virtual bool debugLogging() { return false; }
    virtual void setDebugLogging(bool) {}
    virtual void keepLifecycleSessionAlive() {}
    virtual void trackLocation(const RVQLocation&, const ns::DictionaryPtr&) {}
    virtual void trackBeacon(const RVQBeacon&, const ns::DictionaryPtr&) {}
    virtual void trackingClearCurrentBeacon() {}
    virtual void trackLifetimeValueIncrease(double, const ns::DictionaryPtr&) {}
    virtual void trackCoordinateSpace(const std::string&, float, float, const ns::DictionaryPtr&) {}
    virtual bool trackingTimedActionExists(const std::string&) { return false; }
    virtual std::optional<std::string> trackingIdentifier() { return std::nullopt; }
    virtual void trackingSendQueuedHits() {}
    virtual void trackingClearQueue() {}
    virtual unsigned long trackingGetQueueSize() { return 0; }

    virtual std::shared_ptr<RVQMediaSettings> mediaCreateSettings(const std::string&, double, const std::string&,
                                                                  const std::string&)
    {
        return nullptr;
    }
    virtual std::shared_ptr<RVQMediaSettings> mediaAdCreateSettings(const std::string&, double, const std::string&,
                                                                    const std::string&, const std::string&, double,
                                                                    const std::string&)
    {
        return nullptr;
    }
    virtual void mediaOpen(const std::shared_ptr<RVQMediaSettings>&, RVQMediaCallback) {}
    virtual void mediaClose(const std::string&) {}
    virtual void mediaPlay(const std::string&, double) {}
    virtual void mediaComplete(const std::string&, double) {}
    virtual void mediaStop(const std::string&, double) {}
    virtual void mediaClick(const std::string&, double) {}
    virtual void mediaTrack(const std::string&, const ns::DictionaryPtr&) {}

    virtual void pivoraLoadRequest(const std::shared_ptr<RVQPivoraLocationRequest>&, RVQPivoraCallback) {}
    virtual std::shared_ptr<RVQPivoraLocationRequest> pivoraCreateRequest(const std::string&, const std::string&,
                                                                          const ns::DictionaryPtr&)
    {
        return nullptr;
    }
    virtual std::shared_ptr<RVQPivoraLocationRequest>
    pivoraCreateOrderConfirmRequest(const std::string&, const std::string&, const std::string&, const std::string&,
                                    const ns::DictionaryPtr&)
    {
        return nullptr;
    }
    virtual void pivoraClearCookies() {}

    virtual ns::DictionaryPtr audienceVisitorProfile() { return nullptr; }
    virtual void audienceSetDpid(const std::string&, const std::string&) {}
    virtual std::optional<std::string> audienceDpid() { return std::nullopt; }
    virtual std::optional<std::string> audienceDpuuid() { return std::nullopt; }
    virtual void audienceSignal(const ns::DictionaryPtr&, RVQAudienceCallback) {}
};

// The analytics client's class operations. Safe on any thread: the client queues its own work.
class RVQMobile {
public:
    static std::string version();
    static int privacyStatus();
    static void setPrivacyStatus(int status);
    // Waits for the client's processing queue.
    static double lifetimeValue();
    static std::optional<std::string> userIdentifier();
    static void setUserIdentifier(const std::string& identifier);
    static bool debugLogging();
    static void setDebugLogging(bool debugLogging);
    static void collectLifecycleData();
    static void keepLifecycleSessionAlive();

    static void trackState(const std::string& state, const ns::DictionaryPtr& data);
    static void trackAction(const std::string& action, const ns::DictionaryPtr& data);
    static void trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data);
    static void trackLocation(const RVQLocation& location, const ns::DictionaryPtr& data);
    static void trackBeacon(const RVQBeacon& beacon, const ns::DictionaryPtr& data);
    static void trackingClearCurrentBeacon();
    static void trackLifetimeValueIncrease(double amount, const ns::DictionaryPtr& data);
    static void trackCoordinateSpace(const std::string& name, float x, float y, const ns::DictionaryPtr& data);
    static void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic);
    static bool trackingTimedActionExists(const std::string& action);
    static std::optional<std::string> trackingIdentifier();
    static void trackingSendQueuedHits();
    static void trackingClearQueue();
    static unsigned long trackingGetQueueSize();

    static std::shared_ptr<RVQMediaSettings> mediaCreateSettings(const std::string& name, double length,
                                                                 const std::string& playerName,
                                                                 const std::string& playerID);
    static std::shared_ptr<RVQMediaSettings> mediaAdCreateSettings(const std::string& name, double length,
                                                                   const std::string& playerName,
                                                                   const std::string& parentName,
                                                                   const std::string& parentPod,
                                                                   double parentPodPosition, const std::string& CPM);
    static void mediaOpen(const std::shared_ptr<RVQMediaSettings>& settings, RVQMediaCallback callback);
    static void mediaClose(const std::string& name);
    static void mediaPlay(const std::string& name, double offset);
    static void mediaComplete(const std::string& name, double offset);
    static void mediaStop(const std::string& name, double offset);
    static void mediaClick(const std::string& name, double offset);
    static void mediaTrack(const std::string& name, const ns::DictionaryPtr& data);

    static void pivoraLoadRequest(const std::shared_ptr<RVQPivoraLocationRequest>& request, RVQPivoraCallback callback);
    static std::shared_ptr<RVQPivoraLocationRequest> pivoraCreateRequest(const std::string& name,
                                                                         const std::string& defaultContent,
                                                                         const ns::DictionaryPtr& parameters);
    static std::shared_ptr<RVQPivoraLocationRequest>
    pivoraCreateOrderConfirmRequest(const std::string& name, const std::string& orderId, const std::string& orderTotal,
                                    const std::string& productPurchasedId, const ns::DictionaryPtr& parameters);
    static void pivoraClearCookies();

    static ns::DictionaryPtr audienceVisitorProfile();
    static void audienceSetDpid(const std::string& dpid, const std::string& dpuuid);
    static std::optional<std::string> audienceDpid();
    static std::optional<std::string> audienceDpuuid();
    static void audienceSignal(const ns::DictionaryPtr& data, RVQAudienceCallback callback);

    // Makes the lifecycle's notification handler before the application's own start-up code runs, so
    // that launches and moves to the background are seen from the first moment. Called from main().
    static void runOnLoad();

    // The client behind these operations; the real one until another is installed (nullptr installs a
    // new real one).
    static std::shared_ptr<RVQMobileClient> client();
    static void setClient(std::shared_ptr<RVQMobileClient> client);
};
