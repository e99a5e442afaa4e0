#pragma once

#include "analytics/RVQMobile.h"

#include <memory>

class RVQMobileCore;

// The client that does the work: checks whether the configuration enables the service a call addresses,
// copies the caller's data where the caller may change it afterwards, and hands the call to its core.
class RVQMobileDefaultClient : public RVQMobileClient {
public:
    RVQMobileDefaultClient();
    ~RVQMobileDefaultClient() override;

    RVQMobileCore& core() { return *core_; }

    void trackState(const std::string& state, const ns::DictionaryPtr& data) override;
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic) override;
    void setUserIdentifier(const std::string& identifier) override;
    void setPrivacyStatus(int status) override;
    int privacyStatus() const override;
    void collectLifecycleData() override;
    void makeNotificationHandler() override;

    double lifetimeValue() override;
    std::optional<std::string> userIdentifier() override;
    bool debugLogging() override;
    void setDebugLogging(bool debugLogging) override;
    void keepLifecycleSessionAlive() override;
    void trackLifetimeValueIncrease(double amount, const ns::DictionaryPtr& data) override;
    bool trackingTimedActionExists(const std::string& action) override;
    std::optional<std::string> trackingIdentifier() override;
    void trackingSendQueuedHits() override;
    void trackingClearQueue() override;
    unsigned long trackingGetQueueSize() override;
    void trackLocation(const RVQLocation& location, const ns::DictionaryPtr& data) override;
    void trackBeacon(const RVQBeacon& beacon, const ns::DictionaryPtr& data) override;
    void trackingClearCurrentBeacon() override;
    void trackCoordinateSpace(const std::string& name, float x, float y, const ns::DictionaryPtr& data) override;
    void lifecycleStart() override;
    void lifecycleStop() override;

    std::shared_ptr<RVQMediaSettings> mediaCreateSettings(const std::string& name, double length,
                                                          const std::string& playerName,
                                                          const std::string& playerID) override;
    std::shared_ptr<RVQMediaSettings> mediaAdCreateSettings(const std::string& name, double length,
                                                            const std::string& playerName,
                                                            const std::string& parentName, const std::string& parentPod,
                                                            double parentPodPosition, const std::string& CPM) override;
    void mediaOpen(const std::shared_ptr<RVQMediaSettings>& settings, RVQMediaCallback callback) override;
    void mediaClose(const std::string& name) override;
    void mediaPlay(const std::string& name, double offset) override;
    void mediaComplete(const std::string& name, double offset) override;
    void mediaStop(const std::string& name, double offset) override;
    void mediaClick(const std::string& name, double offset) override;
    void mediaTrack(const std::string& name, const ns::DictionaryPtr& data) override;

    void pivoraLoadRequest(const std::shared_ptr<RVQPivoraLocationRequest>& request,
                           RVQPivoraCallback callback) override;
    std::shared_ptr<RVQPivoraLocationRequest> pivoraCreateRequest(const std::string& name,
                                                                  const std::string& defaultContent,
                                                                  const ns::DictionaryPtr& parameters) override;
    std::shared_ptr<RVQPivoraLocationRequest>
    pivoraCreateOrderConfirmRequest(const std::string& name, const std::string& orderId, const std::string& orderTotal,
                                    const std::string& productPurchasedId,
                                    const ns::DictionaryPtr& parameters) override;
    void pivoraClearCookies() override;

    ns::DictionaryPtr audienceVisitorProfile() override;
    void audienceSetDpid(const std::string& dpid, const std::string& dpuuid) override;
    std::optional<std::string> audienceDpid() override;
    std::optional<std::string> audienceDpuuid() override;
    void audienceSignal(const ns::DictionaryPtr& data, RVQAudienceCallback callback) override;

private:
    // The analytics guard: false (with its warning) when the file sets up no report suites.
    bool usingAnalytics() const;
    // The personalisation guard: false (with its warning) when the file names no client code.
    bool usingPivora() const;
    // The audience guard: false (with its warning) when the file names no audience server.
    bool usingCohortia() const;

    std::shared_ptr<RVQMobileCore> core_;
};
