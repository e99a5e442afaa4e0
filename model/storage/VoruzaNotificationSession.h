#pragma once

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/net/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;

inline constexpr const char VoruzaNotificationServiceDisconnectedNotification[] =
    "VoruzaNotificationServiceDisconnected";

// The session of service type 6, the maker's notification service: tells a desktop application of the
// user's that an image was stored for it in cloud storage, by a push notice naming the asset and the
// application to launch with it.
class VoruzaNotificationSession : public VoruzaCloudServiceSession {
public:
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using Completion = std::function<void(const ResponsePtr&)>;
    static constexpr VoruzaCloudServiceType kServiceType = 6;
    static constexpr const char* kNotificationsPath = "/vqn/v1/notifications/";

    // The notification service of the authentication manager's environment; no URL for an unknown one.
    static VoruzaCloudEndpointPtr serviceEndpoint();
    // For `serviceEndpoint()` when `endpoint` is null.
    static std::shared_ptr<VoruzaNotificationSession> sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    static std::shared_ptr<VoruzaNotificationSession> sharedSession();
    // Registers the class for service type 6 with the session registry.
    static void registerSessionClass();

    // Target applications by the index `pushToApplication`: display names and the notice's identifiers.
    static const std::vector<std::string>& applicationString();
    static const std::vector<std::string>& appNotificationID();

    // The notice, not yet sent; none (and nothing to send) without a signed-in user's profile, a cloud GUID,
    // the vendor identifier, an HTTP service, or for a target outside the tables.
    std::optional<ns::URLRequest> requestFor(const std::string& assetPath, const std::string& targetName,
                                             const VoruzaCloudPtr& cloud, long pushToApplication);
    // Waits for the answer; nullptr when the session has no HTTP service.
    ResponsePtr responseFor(const ns::URLRequest& request, long requestPriority);
    std::shared_ptr<VoruzaNetworkHTTPRequest> responseFor(const ns::URLRequest& request, long requestPriority,
                                                          Completion completionHandler);
    static ns::ErrorPtr errorFromResponse(const ResponsePtr& response, const std::optional<std::string>& andPath,
                                          const std::optional<std::string>& details);

    void initNotificationSession(const VoruzaCloudEndpointPtr& endpoint);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaNotificationSession>& sharedSlot();
};
