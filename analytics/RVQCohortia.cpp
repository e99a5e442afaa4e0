#include "analytics/RVQCohortia.h"

#include "analytics/RVQContextData.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/SynchronousRequest.h"

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool nonEmpty(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

} // namespace

std::optional<RVQCohortiaAnswer> RVQCohortiaParseAnswer(std::string_view body, std::string* failure)
{
    ns::ErrorPtr error;
    auto parsed = ns::JSONSerialization::JSONObjectWithData(body, &error);
    ns::DictionaryPtr object = parsed ? parsed->dictionary() : nullptr;
    if (!object) {
        if (failure)
            *failure = error ? error->localizedDescription() : std::string("not an object");
        return std::nullopt;
    }
    RVQCohortiaAnswer answer;
    if (ns::ArrayPtr dests = object->objectForKey("dests").array())
        for (const ns::Value& element : *dests)
            if (ns::DictionaryPtr dest = element.dictionary())
                if (const std::string* url = dest->objectForKey("c").string())
                    answer.dests.push_back(*url);
    if (const std::string* uuid = object->objectForKey("uuid").string())
        answer.uuid = *uuid;
    answer.profile = ns::Dictionary::create();
    if (ns::ArrayPtr stuff = object->objectForKey("stuff").array())
        for (const ns::Value& element : *stuff) {
            ns::DictionaryPtr entry = element.dictionary();
            if (!entry)
                continue;
            const std::string* name = entry->objectForKey("cn").string();
            const ns::Value& value = entry->objectForKey("cv");
            if (name && !value.isNull())
                answer.profile->setObject(value, *name);
        }
    return answer;
}

bool RVQCohortiaMayFetchPartner(const std::string& url)
{
    auto parsed = ns::URL::URLWithString(url);
    if (!parsed || parsed->host().empty())
        return false;
    if (parsed->scheme() == "https")
        return true;
    return parsed->scheme() == "http" && RVQIsLoopbackHost(parsed->host());
}

std::string RVQCohortia::dataProviderText()
{
    std::lock_guard lock(mutex_);
    if (!uuidRead_) {
        uuidRead_ = true;
        uuid_ = ns::UserDefaults::standardUserDefaults()->stringForKey(kRVQCohortiaUserIdKey);
    }
    std::string text;
    if (nonEmpty(uuid_))
        text += ns::format("&%@=%@", {"d_uuid", *uuid_});
    if (nonEmpty(dpid_) && nonEmpty(dpuuid_))
        text += ns::format("&%@=%@&%@=%@", {"d_dpid", *dpid_, "d_dpuuid", *dpuuid_});
    return text;
}

std::optional<std::string> RVQCohortia::signalURL(const ns::DictionaryPtr& traits)
{
    std::call_once(prefixOnce_, [this] {
        const std::string server = core_.config().kwzServer().value_or("");
        prefix_ = ns::format("%@://%@/event?", {RVQServiceScheme(server), server});
    });
    std::string traitText;
    if (traits)
        for (const auto& [key, value] : *traits) {
            if (!value.isString() && !value.isNumber())
                continue;
            std::string name = key;
            replaceAll(name, ".", "_");
            traitText += ns::format("&%@%@=%@", {"c_", RVQURLEncode(name), RVQURLEncode(RVQValueText(value))});
        }
    std::string url =
        ns::format("%@%@%@%@", {prefix_, traitText, dataProviderText(), "&d_ptfm=ios&d_dst=1&d_rtbd=json"});
    replaceAll(url, "?&", "?");
    if (!ns::URL::URLWithString(url))
        return std::nullopt;
    return url;
}

void RVQCohortia::submitSignal(const ns::DictionaryPtr& traits, RVQAudienceCallback callback)
{
    std::optional<std::string> text = signalURL(traits);
    std::optional<ns::URL> url = text ? ns::URL::URLWithString(*text) : std::nullopt;
    if (!url) {
        RVQLogWarningFormat("Cohortia - Unable to create NSURLRequest object");
        if (callback)
            callback(nullptr);
        return;
    }
    RVQLogDebugFormat("Cohortia - request (%@)", {*text});
    ns::URLRequest request(*url, ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                           core_.config().defaultLocationTimeout());
    std::shared_ptr<RVQMobileCore> keep = core_.shared_from_this();
    ns::dispatch::async(ns::dispatch::globalQueue(), [keep, request, callback] {
        ns::SynchronousResponse answer = ns::sendSynchronousRequest(request);
        auto fail = [&](std::string warning) {
            ns::dispatch::async(ns::dispatch::mainQueue(), [warning, callback] {
                RVQLogWarningFormat("%@", {warning});
                if (callback)
                    callback(nullptr);
            });
        };
        if (!answer.response) {
            fail(ns::format("Cohortia - No response from server (%@)",
                            {answer.error ? answer.error->localizedDescription() : std::string()}));
            return;
        }
        std::string failure;
        std::optional<RVQCohortiaAnswer> parsed = RVQCohortiaParseAnswer(answer.body.view(), &failure);
        if (!parsed) {
            fail(ns::format("Cohortia - Unable to read returned json (%@)", {failure}));
            return;
        }
        // Partner URLs are fetched before the answer is handed on, and only over https (or to loopback);
        // their answers are not read.
        for (const std::string& dest : parsed->dests) {
            if (!RVQCohortiaMayFetchPartner(dest)) {
                RVQLogWarningFormat("Cohortia - not forwarding 'dests' request (%@)", {dest});
                continue;
            }
            RVQLogDebugFormat("Cohortia - fowarding 'dests' request (%@)", {dest});
            if (auto destURL = ns::URL::URLWithString(dest)) {
                ns::URLRequest partner(*destURL);
                partner.setCookieHandling(ns::HTTPCookieHandling::Ignore);
                (void)ns::sendSynchronousRequest(partner);
            }
        }
        ns::dispatch::async(ns::dispatch::mainQueue(), [keep, answer = std::move(*parsed), callback] {
            keep->cohortia().handleAnswer(answer, callback);
        });
    });
}

void RVQCohortia::handleAnswer(const RVQCohortiaAnswer& answer, const RVQAudienceCallback& callback)
{
    if (answer.uuid)
        setUuid(answer.uuid);
    RVQLogDebugFormat("Cohortia - response (%@)", {ns::Value(answer.profile)});
    setVisitorProfile(answer.profile);
    if (callback)
        callback(visitorProfile());
}

void RVQCohortia::setUuid(const std::optional<std::string>& uuid)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    std::lock_guard lock(mutex_);
    uuidRead_ = true;
    uuid_ = uuid;
    defaults->setObject(uuid ? ns::Value(*uuid) : ns::Value(), kRVQCohortiaUserIdKey);
    (void)defaults->synchronize();
}

void RVQCohortia::setVisitorProfile(const ns::DictionaryPtr& profile)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    std::lock_guard lock(mutex_);
    profile_ = profile ? ns::Value(profile).deepCopy().dictionary() : nullptr;
    defaults->setObject(profile_ ? ns::Value(profile_) : ns::Value(), kRVQCohortiaUserProfileKey);
    (void)defaults->synchronize();
}

ns::DictionaryPtr RVQCohortia::visitorProfile()
{
    std::lock_guard lock(mutex_);
    if (!profile_)
        profile_ = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(kRVQCohortiaUserProfileKey);
    return profile_ ? ns::Value(profile_).deepCopy().dictionary() : nullptr;
}

void RVQCohortia::setDpidAndDpuuid(const std::string& dpid, const std::string& dpuuid)
{
    std::lock_guard lock(mutex_);
    dpid_ = dpid;
    dpuuid_ = dpuuid;
}

std::optional<std::string> RVQCohortia::dpid()
{
    std::lock_guard lock(mutex_);
    return dpid_;
}

std::optional<std::string> RVQCohortia::dpuuid()
{
    std::lock_guard lock(mutex_);
    return dpuuid_;
}
