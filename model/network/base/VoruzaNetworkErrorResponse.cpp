/*
 * Reduces the body of a failed answer to a small dictionary with a fixed set of members. Both
 * parseResponse versions take the response's data, parse it as JSON and hand the result to
 * keepMembers, which stores it in erdDict_.
 */
#include "model/network/base/VoruzaNetworkErrorResponse.h"

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/text/StringEncoding.h"

void VoruzaNetworkErrorResponse::keepMembers(const ns::Value& body, std::initializer_list<const char*> members)
{
    auto kept = ns::Dictionary::create();
    if (auto object = body.dictionary()) {
        // Members the body lacks are left out, so {"reason":"x"} keeps one entry. The deep copies
        // share nothing with the parsed body.
        for (const char* key : members)
            if (object->containsKey(key))
                kept->setObject(object->objectForKey(key).deepCopy(), key);
    }
    erdDict_ = kept;
}

void VoruzaNetworkErrorResponse::parseResponse(const VoruzaNetworkHTTPResponse& response)
{
    const auto& data = response.data();
    if (!data || data->empty())
        return;
    auto body = ns::JSONSerialization::JSONObjectWithData(*data);
    if (!body)
        return;
    keepMembers(*body, {"reason", "message"});
}

void VoruzaNetworkErrorResponsePhoto::parseResponse(const VoruzaNetworkHTTPResponse& response)
{
    const auto& data = response.data();
    if (!data || data->empty())
        return;
    auto text = ns::decodeString(*data, ns::StringEncoding::UTF8);
    if (!text)
        return;
    // Compiled once, on first use. The guard is removed wherever it occurs, so while (1)
    // {}{"code":5} is parsed as {"code":5}.
    static const auto guard = ns::RegularExpression::create("while \\(1\\) \\{\\}");
    auto body = ns::JSONSerialization::JSONObjectWithData(guard->stringByReplacingMatchesInString(*text, ""));
    if (!body)
        return;
    keepMembers(*body, {"description", "errors", "links", "code"});
}
