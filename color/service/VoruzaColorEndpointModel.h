#pragma once

#include "color/service/VoruzaColorSendReceiveBase.h"

#include <functional>
#include <memory>
#include <string>

// The colour-theme service's error domain.
inline constexpr const char VoruzaColorServiceErrorDomain[] = "com.voruza.tintara";
// Posted by the design-library bridge once it has refreshed the access token.
inline constexpr const char VoruzaColorTokenRefreshedFromDLNotification[] = "TokenRefreshedFromDL";

// The service's endpoint: bound to the client info's host, one request at a time, its one query (the
// themes) turned into a JSON object or an error. Its token follows sign-in, sign-out and token refreshes.
class VoruzaColorEndpointModel : public VoruzaColorSendReceiveBase {
public:
    using Success = std::function<void(const ns::Value& json)>;
    using Failure = std::function<void(const ns::ErrorPtr& error)>;

    // The host of the shared client info, application "VoruzaColor", a queue one request wide.
    static std::shared_ptr<VoruzaColorEndpointModel> create();
    ~VoruzaColorEndpointModel() override;

    // Takes the identity environment into the client info (user default "imsEnvironment" wins when not 0)
    // and answers the host.
    std::string whichEnvironment();

    // GET <host>themes with the parameters as its query. Handlers run on the request thread.
    void queryThemeswithParameters(const ns::DictionaryPtr& parameters, bool isPublicRequest, Success success,
                                   Failure failure);

    // The outcome of one answer: the parsed JSON for the success handler (null when the body is not JSON),
    // or else the error for the error handler.
    struct Outcome {
        ns::ErrorPtr error;
        std::optional<ns::Value> json;
    };
    static Outcome outcomeOfAnswer(const std::optional<ns::Data>& body, long statusCode, const ns::ErrorPtr& error);

    VoruzaColorEndpointModel() = default;

private:
    void observe();
};
