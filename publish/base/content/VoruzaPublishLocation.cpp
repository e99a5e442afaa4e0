/*
 * Looks up places through one endpoint, where the "level" parameter picks countries (1), states
 * (2) or cities (3). The three queries differ in their parameters alone and share lookUp, which
 * builds the call and hands it to the API client. The reply parser given to that call sorts the
 * entries by name, so a completion receives the finished array and not the raw reply. Nothing is
 * kept between calls.
 */
#include "publish/base/content/VoruzaPublishLocation.h"

#include "platform/foundation/text/LocaleText.h"
#include "publish/base/content/VoruzaPublishCalls.h"

#include <algorithm>

using namespace voruza_publish_calls;

namespace {

// Null stands both for an entry that is no dictionary and for one whose "n" is not text, so
// callers need a single test. The pointer is borrowed: use it while the entry is alive.
const std::string* nameOf(const ns::Value& location)
{
    auto dict = location.dictionary();
    return dict ? dict->objectForKey("n").string() : nullptr;
}

void lookUp(ns::DictionaryPtr params, VoruzaPublishCompletion completion)
{
    // No key path: any JSON object passes, anything else fails without an error.
    VoruzaPublishAPIClient::request(
        makeCall(
            "GET", VoruzaPublishPrivateAPILocations, VoruzaPublishReplyShape::Object, std::nullopt,
            [](const ns::Value& reply) {
                return VoruzaPublishResult(ns::Value(VoruzaPublishLocation::sortedLocationArrayFromResponse(reply)));
            },
            VoruzaPublishSignIn::NotRequired, std::move(params)),
        std::move(completion));
}

} // namespace

void VoruzaPublishLocation::countriesWithCompletion(VoruzaPublishCompletion completion)
{
    lookUp(ns::Dictionary::create({{"level", ns::Value(1)}}), std::move(completion));
}

void VoruzaPublishLocation::statesInCountry(const std::string& countryCode, VoruzaPublishCompletion completion)
{
    lookUp(ns::Dictionary::create({{"level", ns::Value(2)}, {"country", ns::Value(countryCode)}}),
           std::move(completion));
}

void VoruzaPublishLocation::citiesStartingWith(const std::string& cityPrefix, const std::string& countryCode,
                                               const std::optional<std::string>& stateCode,
                                               VoruzaPublishCompletion completion)
{
    auto params = ns::Dictionary::create(
        {{"level", ns::Value(3)}, {"country", ns::Value(countryCode)}, {"city", ns::Value(cityPrefix)}});
    // Without a state the key is left out of the query altogether, not sent as null. A state that
    // is present but empty is still sent.
    if (stateCode)
        params->setObject(ns::Value(*stateCode), "stateprov");
    lookUp(std::move(params), std::move(completion));
}

int VoruzaPublishLocation::searchResultCaseInsensitiveDictionaryCompare(const ns::Value& left, const ns::Value& right)
{
    if (!left.isDictionary() || !right.isDictionary())
        return 0;
    // Past the check above both entries are dictionaries, so a null here means that the entry has
    // no text name.
    const std::string* leftName = nameOf(left);
    const std::string* rightName = nameOf(right);
    if (!leftName)
        return rightName ? -1 : 0;
    if (!rightName)
        return 1;
    const int order = ns::caseInsensitiveCompare(*leftName, *rightName);
    // Reduces the comparison to its sign, so callers get exactly -1, 0 or 1: "austin" against
    // "Boston" gives -1, and "Paris" against "PARIS" gives 0.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

ns::ArrayPtr VoruzaPublishLocation::sortedLocationArrayFromResponse(const ns::Value& reply)
{
    // Sorting works on this separate vector, so the reply's own container keeps its order. An
    // empty array or object gives an empty array, while a reply of another kind gives null.
    std::vector<ns::Value> locations;
    if (auto array = reply.array())
        locations = array->values();
    else if (auto dict = reply.dictionary())
        for (const auto& [key, location] : *dict)
            locations.push_back(location);
    else
        return nullptr;
    // A strict order (nameless first, then by name) sorted stably: the pairwise rule alone orders two nameless
    // entries each before the other, which no sort may be given.
    std::stable_sort(locations.begin(), locations.end(), [](const ns::Value& a, const ns::Value& b) {
        const std::string* left = nameOf(a);
        const std::string* right = nameOf(b);
        // With one name missing the result is true just when the left one is missing. Two nameless
        // entries give false both ways round, which makes them equivalent and leaves their order
        // to the stable sort.
        if (!left || !right)
            return !left && right;
        return ns::caseInsensitiveCompare(*left, *right) < 0;
    });
    return ns::Array::create(std::move(locations));
}
