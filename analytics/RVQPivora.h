#pragma once

#include "analytics/RVQMobile.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class RVQMobileCore;

// The setting (an ns::AppConfiguration key) whose text follows the client code in the personalisation
// service's host name.
inline constexpr const char kRVQPersonalisationDomainSuffixKey[] = "AnalyticsPersonalisationDomainSuffix";

// A named place in the application whose content the personalisation service chooses.
class RVQPivoraLocationRequest {
public:
    std::optional<std::string> name; // required to load
    std::optional<std::string> defaultContent;
    ns::DictionaryPtr parameters = ns::Dictionary::create();
};
using RVQPivoraLocationRequestPtr = std::shared_ptr<RVQPivoraLocationRequest>;

RVQPivoraLocationRequestPtr
RVQPivoraCreateRequestWithDefaultContentAndParameters(const std::optional<std::string>& name,
                                                      const std::optional<std::string>& defaultContent,
                                                      const ns::DictionaryPtr& parameters);
// "orderId", "orderTotal" and "productPurchasedId" from the values given; the parameters win over them.
RVQPivoraLocationRequestPtr RVQPivoraCreateRequestWithOrderConfirm(const std::optional<std::string>& name,
                                                                   const std::optional<std::string>& orderId,
                                                                   const std::optional<std::string>& orderTotal,
                                                                   const std::optional<std::string>& productPurchasedId,
                                                                   const ns::DictionaryPtr& parameters);

// The texts sent with every personalisation request until replaced or removed, changed under one lock from
// the processing queue and the place code.
class RVQPivoraParameters {
public:
    // RVQPivoraAddPersitentParameter and RVQPivoraRemovePersistentParameter.
    void add(const std::string& key, const std::string& value);
    void remove(const std::string& key);
    // A copy; nullptr before the first addition.
    ns::DictionaryPtr snapshot() const;

private:
    mutable std::mutex mutex_; // guards parameters_
    ns::DictionaryPtr parameters_;
};

// "&key=value" for each text entry, both percent-encoded; other values are left out.
std::string RVQPivoraGetParamsString(const ns::DictionaryPtr& parameters);

// Personalisation requests: a location request becomes a GET to the service carrying its parameters, the
// lifecycle context data, the persistent parameters and the service's two session cookies; the answer's
// text goes to the callback on the main thread.
class RVQPivora {
public:
    explicit RVQPivora(RVQMobileCore& core) : core_(core) {}

    // RVQPivoraLoadRequest: prepared on the processing queue. Without a name the default content goes to
    // the callback there, and nothing is sent.
    void loadRequest(const RVQPivoraLocationRequestPtr& request, RVQPivoraCallback callback);
    // RVQPivoraClearCookies: deletes the service's stored cookies and forgets the session values.
    void clearCookies();
    RVQPivoraParameters& persistentParameters() { return parameters_; }

    // The request's URL text (processing queue).
    std::string urlRequestString(const RVQPivoraLocationRequest& request);

private:
    const std::string& serverURL();
    const std::string& cookieURL();
    std::string sessionString() const;
    void handleCookies();

    RVQMobileCore& core_;
    RVQPivoraParameters parameters_;
    std::once_flag serverOnce_, cookieOnce_;
    std::string serverURL_, cookieURL_;
    mutable std::mutex sessionMutex_; // guards sessionID_ and visitorCookie_
    std::string sessionID_, visitorCookie_;
};
