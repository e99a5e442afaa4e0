#include "analytics/RVQMobileConfig.h"

#include "analytics/RVQLog.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/files/UserDefaults.h"

#include <charconv>
#include <cmath>

namespace {

// A section of the file, when it is a JSON object; other types count as missing.
ns::DictionaryPtr section(const ns::Value& configuration, const std::string& name)
{
    auto top = configuration.dictionary();
    if (!top)
        return nullptr;
    return top->objectForKey(name).dictionary();
}

std::optional<std::string> mobileConfigText(const ns::DictionaryPtr& section, const std::string& key)
{
    if (!section)
        return std::nullopt;
    if (const std::string* value = section->objectForKey(key).string())
        return *value;
    return std::nullopt;
}

// JSON numbers, and for the switches booleans too; other types count as missing.
std::optional<double> number(const ns::DictionaryPtr& section, const std::string& key)
{
    if (!section)
        return std::nullopt;
    const ns::Value& value = section->objectForKey(key);
    if (!value.isNumber())
        return std::nullopt;
    return value.doubleValue();
}

bool mobileConfigNonEmpty(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

} // namespace

RVQMobileConfig::RVQMobileConfig() : RVQMobileConfig(loadConfig(), *ns::UserDefaults::standardUserDefaults()) {}

RVQMobileConfig::RVQMobileConfig(const ns::Value& configuration, ns::UserDefaults& defaults)
{
    userIdentifier_ = defaults.stringForKey(kRVQUserIdentifierKey);
    lifetimeValue_ = decimalFromText(defaults.stringForKey(kRVQLifetimeValueKey).value_or("0"));

    if (auto top = configuration.dictionary()) {
        if (const std::string* v = top->objectForKey("version").string())
            version_ = *v;
    }
    auto analytics = section(configuration, "analytics");
    reportSuiteIDs_ = mobileConfigText(analytics, "rsids");
    trackingServer_ = mobileConfigText(analytics, "server");
    characterSet_ = mobileConfigText(analytics, "charset").value_or("UTF-8");
    ssl_ = number(analytics, "ssl").value_or(0) != 0;
    offlineTrackingEnabled_ = number(analytics, "offlineEnabled").value_or(0) != 0;
    lifecycleTimeout_ = number(analytics, "lifecycleTimeout").value_or(300);
    referrerTimeout_ = number(analytics, "referrerTimeout").value_or(0);
    double batch = number(analytics, "batchLimit").value_or(0);
    // A limit past what a count can reach holds every hit until a forced send, as a huge limit would.
    batchLimit_ = !(batch > 0) ? 0 : batch >= 1e18 ? 1000000000000000000ul : (unsigned long)batch;
    lifecycleKeepAlive_ = false;

    const ns::Value stored = defaults.objectForKey(kRVQPrivacyStatusKey);
    unsigned status = privacyStatusFromString(analytics ? analytics->objectForKey("privacyDefault").string() : nullptr);
    if (stored.isNumber() || stored.isString()) {
        long value = defaults.integerForKey(kRVQPrivacyStatusKey);
        if (value >= RVQPrivacyStatusOptIn && value <= RVQPrivacyStatusUnknown)
            status = unsigned(value);
    }
    if (status == RVQPrivacyStatusUnknown && !offlineTrackingEnabled_) {
        RVQLogErrorFormat("Analytics - Default privacy status cannot be Unknown when offline tracking is disabled, "
                          "overriding to OptIn");
        status = RVQPrivacyStatusOptIn;
    }
    privacyStatus_ = status;

    if (analytics)
        pointsOfInterest_ = analytics->objectForKey("poi").array();
    if (auto pivora = section(configuration, "pivora")) {
        clientCode_ = mobileConfigText(pivora, "clientCode");
        defaultLocationTimeout_ = number(pivora, "timeout").value_or(2);
    }
    if (auto cohortia = section(configuration, "cohortia"))
        kwzServer_ = mobileConfigText(cohortia, "server");
    if (auto acquisition = section(configuration, "acquisition")) {
        acquisitionAppIdentifier_ = mobileConfigText(acquisition, "appid");
        acquisitionServer_ = mobileConfigText(acquisition, "server");
    }
}

ns::Value RVQMobileConfig::loadConfig()
{
    return loadBundleConfig();
}

ns::Value RVQMobileConfig::loadBundleConfig()
{
    auto path = ns::Bundle::mainBundle()->pathForResource("RVQMobileConfig", "json");
    if (!path) {
        // The program ships no configuration file: analytics stay off, as a start without one is meant to be.
        RVQLogInfoFormat("Config - No config file found; analytics stay off.");
        return {};
    }
    ns::ErrorPtr error;
    auto data = ns::Data::dataWithContentsOfFile(*path, &error);
    if (!data) {
        RVQLogErrorFormat("Config - Unable to load config file (%@)",
                          {error ? error->localizedDescription() : std::string("unknown error")});
        return {};
    }
    return parseConfig(data->view());
}

ns::Value RVQMobileConfig::parseConfig(std::string_view text)
{
    ns::ErrorPtr error;
    auto parsed = ns::JSONSerialization::JSONObjectWithData(text, &error);
    if (!parsed) {
        RVQLogErrorFormat("Config - Unable to parse config file (%@)",
                          {error ? error->localizedDescription() : std::string("not JSON")});
        return {};
    }
    return *parsed;
}

unsigned RVQMobileConfig::privacyStatusFromString(const std::string* text)
{
    if (text && *text == "optedout")
        return RVQPrivacyStatusOptOut;
    if (text && *text == "optunknown")
        return RVQPrivacyStatusUnknown;
    return RVQPrivacyStatusOptIn;
}

std::string RVQMobileConfig::schemeForHost(const std::string& host) const
{
    return ssl_ || !RVQIsLoopbackHost(host) ? "https" : "http";
}

bool RVQMobileConfig::usingAnalytics() const
{
    return mobileConfigNonEmpty(reportSuiteIDs_);
}

bool RVQMobileConfig::usingPivora() const
{
    return mobileConfigNonEmpty(clientCode_);
}

bool RVQMobileConfig::usingCohortia() const
{
    return mobileConfigNonEmpty(kwzServer_);
}

bool RVQMobileConfig::referrerConfigured() const
{
    return referrerTimeout_ > 0 && mobileConfigNonEmpty(acquisitionServer_) &&
           mobileConfigNonEmpty(acquisitionAppIdentifier_);
}

std::optional<std::string> RVQMobileConfig::userIdentifier() const
{
    std::lock_guard lock(mutex_);
    return userIdentifier_;
}

void RVQMobileConfig::setUserIdentifier(std::optional<std::string> identifier)
{
    std::lock_guard lock(mutex_);
    userIdentifier_ = std::move(identifier);
}

unsigned RVQMobileConfig::privacyStatus() const
{
    std::lock_guard lock(mutex_);
    return privacyStatus_;
}

void RVQMobileConfig::setPrivacyStatus(unsigned status)
{
    std::lock_guard lock(mutex_);
    privacyStatus_ = status;
}

double RVQMobileConfig::lifetimeValue() const
{
    std::lock_guard lock(mutex_);
    return lifetimeValue_;
}

void RVQMobileConfig::setLifetimeValue(double value)
{
    std::lock_guard lock(mutex_);
    lifetimeValue_ = std::isfinite(value) ? value : 0;
}

bool RVQMobileConfig::lifecycleKeepAlive() const
{
    std::lock_guard lock(mutex_);
    return lifecycleKeepAlive_;
}

void RVQMobileConfig::setLifecycleKeepAlive(bool keepAlive)
{
    std::lock_guard lock(mutex_);
    lifecycleKeepAlive_ = keepAlive;
}

std::string RVQMobileConfig::decimalText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    if (value == 0)
        return "0"; // also for -0
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double RVQMobileConfig::decimalFromText(const std::string& text)
{
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

bool RVQIsLoopbackHost(const std::string& host)
{
    std::string name = host;
    if (!name.empty() && name.front() == '[') {
        auto close = name.find(']');
        name = close == std::string::npos ? name : name.substr(1, close - 1);
    } else if (auto colon = name.rfind(':'); colon != std::string::npos && name.find(':') == colon) {
        name = name.substr(0, colon);
    }
    // Names under "localhost" resolve to the loopback address too.
    const std::string suffix = ".localhost";
    if (name == "localhost" || name == "::1" ||
        (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    int parts = 0;
    std::size_t i = 0;
    int first = -1;
    while (i <= name.size()) {
        std::size_t dot = name.find('.', i);
        std::string part = name.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        int value = std::stoi(part);
        if (value > 255)
            return false;
        if (parts == 0)
            first = value;
        ++parts;
        if (dot == std::string::npos)
            break;
        i = dot + 1;
    }
    return parts == 4 && first == 127;
}

std::string RVQServiceScheme(const std::string& host)
{
    return RVQIsLoopbackHost(host) ? "http" : "https";
}
