#include "analytics/RVQMobileCore.h"

#include "analytics/RVQAnalytics.h"
#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQCohortia.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMedia.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQPivora.h"
#include "analytics/RVQPlaces.h"
#include "analytics/RVQTimedActions.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/SynchronousRequest.h"

#include <cmath>
#include <random>

namespace {

// The processing queue a thread runs a block of, if any.
thread_local const RVQMobileCore* tProcessingCore = nullptr;

std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// The collection service's identifier for this visitor, when it answers within half a second.
std::optional<std::string> requestVisitorIdentifier(const RVQMobileConfig& config)
{
    const std::string server = config.trackingServer().value_or("");
    if (server.empty())
        return std::nullopt;
    auto url = ns::URL::URLWithString(config.schemeForHost(server) + "://" + server + "/id");
    if (!url)
        return std::nullopt;
    ns::URLRequest request(*url, ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 0.5);
    request.setValue("no-cache", "Cache-Control");
    ns::SynchronousResponse answer = ns::sendSynchronousRequest(request);
    if (!answer.response)
        return std::nullopt;
    return RVQVisitorIdentifierFromAnswer(answer.body.view());
}

std::string generatedVisitorIdentifier()
{
    std::string digits;
    for (char c : ns::UUID::create().UUIDString())
        if (c != '-')
            digits.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    std::string first = digits.substr(0, 16), second = digits.substr(16, 16);
    thread_local std::mt19937 generator{std::random_device{}()};
    if (std::string("01234567").find(first[0]) == std::string::npos)
        first[0] = char('0' + std::uniform_int_distribution<int>(0, 7)(generator));
    if (std::string("0123").find(second[0]) == std::string::npos)
        second[0] = char('0' + std::uniform_int_distribution<int>(0, 3)(generator));
    return first + "-" + second;
}

} // namespace

std::optional<std::string> RVQVisitorIdentifierFromAnswer(std::string_view body)
{
    auto parsed = ns::JSONSerialization::JSONObjectWithData(body);
    if (!parsed)
        return std::nullopt;
    auto dictionary = parsed->dictionary();
    if (!dictionary)
        return std::nullopt;
    const std::string* id = dictionary->objectForKey("id").string();
    if (!id || characterCount(*id) != 33)
        return std::nullopt;
    return *id;
}

std::shared_ptr<RVQMobileCore> RVQMobileCore::create()
{
    return std::shared_ptr<RVQMobileCore>(new RVQMobileCore());
}

RVQMobileCore::RVQMobileCore()
    : device_(std::make_unique<RVQDeviceInfo>()), analytics_(std::make_unique<RVQAnalytics>(*this)),
      lifecycle_(std::make_unique<RVQLifecycle>(*this)), cohortia_(std::make_unique<RVQCohortia>(*this)),
      places_(std::make_unique<RVQPlaces>(*this)), mediaTracker_(std::make_unique<RVQMedia>(*this)),
      pivora_(std::make_unique<RVQPivora>(*this)),
      processing_(ns::dispatch::createSerialQueue("com.voruza.analytics.processing")),
      media_(ns::dispatch::createSerialQueue("com.voruza.analytics.media")),
      timedActions_(ns::dispatch::createSerialQueue("com.voruza.analytics.timedaction"))
{
    RVQLogSetDebugLogging(false);
}

RVQMobileCore::~RVQMobileCore()
{
    shutDown();
}

void RVQMobileCore::shutDown()
{
    shutDown_ = true;
    if (worker_)
        worker_->stop();
}

RVQPivoraParameters& RVQMobileCore::pivoraParameters()
{
    return pivora_->persistentParameters();
}

RVQMobileConfig& RVQMobileCore::config()
{
    std::call_once(configOnce_, [this] { config_ = std::make_unique<RVQMobileConfig>(); });
    return *config_;
}

RVQAnalyticsWorker& RVQMobileCore::worker()
{
    std::call_once(workerOnce_, [this] {
        worker_ = std::make_unique<RVQAnalyticsWorker>(*this);
        worker_->start();
    });
    return *worker_;
}

RVQTimedActions& RVQMobileCore::timedActions()
{
    std::call_once(timedActionsOnce_, [this] { timedActionStore_ = std::make_unique<RVQTimedActions>(*this); });
    return *timedActionStore_;
}

void RVQMobileCore::onProcessingQueue(std::function<void()> block)
{
    processing_->async([block = std::move(block), keep = shared_from_this()] {
        const RVQMobileCore* outer = tProcessingCore;
        tProcessingCore = keep.get();
        block();
        tProcessingCore = outer;
    });
}

bool RVQMobileCore::isProcessingQueue() const
{
    return tProcessingCore == this;
}

unsigned RVQMobileCore::privacyStatus()
{
    return config().privacyStatus();
}

void RVQMobileCore::setPrivacyStatus(unsigned status)
{
    RVQMobileConfig& c = config();
    if (status == RVQPrivacyStatusUnknown && !c.offlineTrackingEnabled()) {
        RVQLogWarningFormat("Analytics - Cannot set privacy status to unknown when offline tracking is disabled.");
        return;
    }
    if (status < RVQPrivacyStatusOptIn || status > RVQPrivacyStatusUnknown) {
        RVQLogWarningFormat("Analytics - Invalid privacy status was ignored(%d)", {status});
    } else {
        c.setPrivacyStatus(status);
        auto defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setInteger(long(status), kRVQPrivacyStatusKey);
        (void)defaults->synchronize();
    }
    worker().kick(RVQKickForce::Normal);
    if (status == RVQPrivacyStatusOptOut)
        worker().clearAllHits();
}

std::optional<std::string> RVQMobileCore::userIdentifier()
{
    return config().userIdentifier();
}

void RVQMobileCore::setUserIdentifier(std::optional<std::string> identifier)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject(identifier ? ns::Value(*identifier) : ns::Value(), kRVQUserIdentifierKey);
    (void)defaults->synchronize();
    config().setUserIdentifier(std::move(identifier));
}

double RVQMobileCore::lifetimeValue()
{
    if (isProcessingQueue())
        return config().lifetimeValue();
    double value = 0;
    ns::dispatch::sync(processing_, [&] { value = config().lifetimeValue(); });
    return value;
}

void RVQMobileCore::setLifetimeValue(double value)
{
    onProcessingQueue([this, value] { storeLifetimeValue(value); });
}

void RVQMobileCore::storeLifetimeValue(double value)
{
    if (!std::isfinite(value))
        value = 0;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject(RVQMobileConfig::decimalText(value), kRVQLifetimeValueKey);
    (void)defaults->synchronize();
    config().setLifetimeValue(value);
}

void RVQMobileCore::setLifecycleKeepAlive(bool keepAlive)
{
    onProcessingQueue([this, keepAlive] { config().setLifecycleKeepAlive(keepAlive); });
}

const std::string& RVQMobileCore::visitorIdentifier()
{
    std::call_once(visitorOnce_, [this] {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        if (auto stored = defaults->stringForKey(kRVQVisitorIdentifierKey); stored && !stored->empty()) {
            visitorIdentifier_ = *stored;
            return;
        }
        visitorIdentifier_ = requestVisitorIdentifier(config()).value_or(generatedVisitorIdentifier());
        defaults->setObject(visitorIdentifier_, kRVQVisitorIdentifierKey);
        (void)defaults->synchronize();
    });
    return visitorIdentifier_;
}
