/*
 * Fetches a user's view and appreciation counters, and keeps a small record of portfolio settings.
 * fetchStatsForUser sends two requests as one batch, because the follower counts come from the
 * user's record and not from the statistics. When both have finished, it merges them into one
 * VoruzaPublishStats and calls the completion. The settings class is independent of this: it moves
 * the same three values between a dictionary, JSON and an archive under the same keys.
 */
#include "publish/base/content/VoruzaPublishStats.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLError.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishUser.h"

using namespace voruza_publish_calls;

namespace {

// A missing block gives null and not a set of zeros, so callers can tell "not sent" from "nothing
// counted" and have to test the pointer.
std::shared_ptr<VoruzaPublishStat> counters(const ns::Value& json, const char* keyPath)
{
    auto set = VoruzaPublishDictKeyPathNilIfNull(json, keyPath);
    return set ? VoruzaPublishStat::objectFromJson(ns::Value(set)) : nullptr;
}

// Makes a new object instead of sharing the pointer, so changing the counters of a copy leaves the
// original alone.
std::shared_ptr<VoruzaPublishStat> copyOf(const std::shared_ptr<VoruzaPublishStat>& set)
{
    return set ? std::make_shared<VoruzaPublishStat>(*set) : nullptr;
}

// Gives a null value when the operation is not a JSON one or holds no JSON, so the caller needs no
// check of its own.
ns::Value replyOf(const ns::HTTPRequestOperationPtr& operation)
{
    auto json = std::dynamic_pointer_cast<ns::JSONRequestOperation>(operation);
    return json ? json->responseJSON().value_or(ns::Value()) : ns::Value();
}

} // namespace

// Returns an object even for a null reply; in that case both counter sets are null.
std::shared_ptr<VoruzaPublishStats> VoruzaPublishStats::objectFromJson(const ns::Value& json)
{
    auto stats = std::make_shared<VoruzaPublishStats>();
    stats->allTime = counters(json, "stats.all_time");
    stats->today = counters(json, "stats.today");
    return stats;
}

void VoruzaPublishStats::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    // A missing set is passed on as an empty entry, which the decoder turns back into a null
    // pointer.
    coder.encodeObject(allTime ? ns::Archivable(allTime) : ns::Archivable(), "allTime");
    coder.encodeObject(today ? ns::Archivable(today) : ns::Archivable(), "today");
}

void VoruzaPublishStats::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishStats", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto stats = std::make_shared<VoruzaPublishStats>();
        // The cast gives null for an absent entry or one of another class, and the set then stays
        // null. The decoded object is const while the member is not, hence the copy.
        if (auto set = std::dynamic_pointer_cast<const VoruzaPublishStat>(coder.decodeCodingObject("allTime")))
            stats->allTime = std::make_shared<VoruzaPublishStat>(*set);
        if (auto set = std::dynamic_pointer_cast<const VoruzaPublishStat>(coder.decodeCodingObject("today")))
            stats->today = std::make_shared<VoruzaPublishStat>(*set);
        return stats;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishStats::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishStats>();
    other->allTime = copyOf(allTime);
    other->today = copyOf(today);
    return other;
}

// The completion gets one of three outcomes: a bad address error when a path cannot be built, the
// first request error found, or the merged statistics. It may be empty, in which case a bad
// identifier sends nothing and a good one still sends both requests.
void VoruzaPublishStats::fetchStatsForUser(const ns::Value& identifier, VoruzaPublishCompletion completion)
{
    const auto statsPath = pathFor(VoruzaPublishAPIUserStats, {identifier});
    const auto userPath = pathFor(VoruzaPublishAPIUser, {identifier});
    // Both paths are checked before either request is made, so no half of the pair goes out alone.
    // The failure is queued on the main queue and not delivered from inside this call.
    if (!statsPath || !userPath) {
        // An identifier that is no path segment would ask for another resource: nothing goes out.
        if (completion)
            ns::dispatch::async(ns::dispatch::mainQueue(), [completion] {
                completion(VoruzaPublishNetworkResponse::responseWithSuccess(
                    false, {}, nullptr, {}, ns::URLErrorWithCode(ns::kURLErrorBadURL, "")));
            });
        return;
    }
    auto client = VoruzaPublishAPIClient::sharedClient();
    // The library's own operations, so a failure carries the library's error, not the kit's.
    ns::HTTPRequestOperationPtr statsOperation =
        ns::JSONRequestOperation::create(client->requestWithMethod("GET", *statsPath, nullptr));
    ns::HTTPRequestOperationPtr userOperation =
        ns::JSONRequestOperation::create(client->requestWithMethod("GET", *userPath, nullptr));
    // The block holds both operations by shared pointer. That keeps them alive until it has run
    // and tells the two replies apart without relying on the order of the vector it receives.
    client->enqueueBatchOfHTTPRequestOperations(
        {statsOperation, userOperation}, nullptr,
        [completion, statsOperation, userOperation](const std::vector<ns::HTTPRequestOperationPtr>&) {
            if (!completion)
                return;
            // One failed request fails the whole fetch, even if the other succeeded. The
            // statistics come first, so when both fail theirs is the error reported. The return
            // after the completion keeps it from being called a second time.
            for (const auto& operation : {statsOperation, userOperation})
                if (auto error = operation->error()) {
                    completion(
                        VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, operation, {}, std::move(error)));
                    return;
                }
            auto stats = objectFromJson(replyOf(statsOperation));
            // The user is read from under the "user" key of the second reply. If none can be read,
            // the fetch still succeeds and the two counts below become null.
            auto user = VoruzaPublishAPIClient::object(VoruzaPublishMappingOf<VoruzaPublishUser>(),
                                                       replyOf(userOperation), std::string("user"))
                            .modelAs<VoruzaPublishUser>();
            // The counts go into the all-time set alone; today's set is left as it was read. With
            // 12 followed and 340 followers in the user record, allTime ends up with following 12
            // and followers 340. Without an all-time set there is nowhere to put them and they are
            // dropped.
            if (stats->allTime) {
                stats->allTime->following = user ? user->numFollowing : ns::Value();
                stats->allTime->followers = user ? user->numFollowers : ns::Value();
            }
            // Two requests ran but the response carries one operation, that of the statistics.
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(true, VoruzaPublishResult(stats),
                                                                         statsOperation, {}, nullptr));
        });
}

// A null dictionary leaves the members at their defaults. In a real one, missing keys read as
// false or zero: with just "portfolioTheme" 2, the theme is 2, the layout 0 and titles are off.
VoruzaPublishPortfolioSettings::VoruzaPublishPortfolioSettings(const ns::DictionaryPtr& dictionary)
{
    if (!dictionary)
        return;
    const ns::Value json(dictionary);
    showTitlesEnabled = VoruzaPublishBoolKeyPathNoIfNull(json, "isShowTitlesEnabled");
    portfolioTheme = VoruzaPublishIntegerKeyPathZeroIfNull(json, "portfolioTheme");
    portfolioLayout = VoruzaPublishIntegerKeyPathZeroIfNull(json, "portfolioLayout");
}

// Reads the same three keys as the constructor but does not go through it, so a new setting has to
// be added in both places.
std::shared_ptr<VoruzaPublishPortfolioSettings> VoruzaPublishPortfolioSettings::objectFromJson(const ns::Value& json)
{
    auto settings = std::make_shared<VoruzaPublishPortfolioSettings>();
    settings->showTitlesEnabled = VoruzaPublishBoolKeyPathNoIfNull(json, "isShowTitlesEnabled");
    settings->portfolioTheme = VoruzaPublishIntegerKeyPathZeroIfNull(json, "portfolioTheme");
    settings->portfolioLayout = VoruzaPublishIntegerKeyPathZeroIfNull(json, "portfolioLayout");
    return settings;
}

void VoruzaPublishPortfolioSettings::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    coder.encodeBool(showTitlesEnabled, "isShowTitlesEnabled");
    coder.encodeInteger(portfolioTheme, "portfolioTheme");
    coder.encodeInteger(portfolioLayout, "portfolioLayout");
}

void VoruzaPublishPortfolioSettings::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishPortfolioSettings",
                                       [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
                                           auto settings = std::make_shared<VoruzaPublishPortfolioSettings>();
                                           // Each key is tested first, so an archive without it
                                           // keeps the value a new object starts with instead of
                                           // whatever decoding an absent key would give.
                                           if (coder.containsValueForKey("isShowTitlesEnabled"))
                                               settings->showTitlesEnabled = coder.decodeBool("isShowTitlesEnabled");
                                           if (coder.containsValueForKey("portfolioTheme"))
                                               settings->portfolioTheme = coder.decodeInteger("portfolioTheme");
                                           if (coder.containsValueForKey("portfolioLayout"))
                                               settings->portfolioLayout = coder.decodeInteger("portfolioLayout");
                                           return settings;
                                       });
}

std::shared_ptr<const ns::Coding> VoruzaPublishPortfolioSettings::copyObject() const
{
    // The copy constructor takes the whole object, so a member added later is copied without a
    // change here.
    return std::make_shared<VoruzaPublishPortfolioSettings>(*this);
}

// The inverse of the constructor: a dictionary made here and passed back gives the same three
// settings, provided the keys stay the same on both sides.
ns::DictionaryPtr VoruzaPublishPortfolioSettings::dictionary() const
{
    return ns::Dictionary::create({{"isShowTitlesEnabled", ns::Value(showTitlesEnabled)},
                                   {"portfolioTheme", ns::Value(portfolioTheme)},
                                   {"portfolioLayout", ns::Value(portfolioLayout)}});
}
