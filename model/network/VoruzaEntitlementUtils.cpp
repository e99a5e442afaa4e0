#include "model/network/VoruzaEntitlementUtils.h"

#include "model/network/VoruzaEntitlementErrorUtils.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/text/StringEncoding.h"

std::optional<ns::Value> VoruzaEntitlementUtils::JSONObjectWithData(const std::optional<ns::Data>& data,
                                                                    ns::ErrorPtr* error)
{
    if (!data) {
        if (error)
            *error = ns::Error::create(VoruzaEntitlementErrorDomain, VoruzaEntitlementErrorNoData);
        return std::nullopt;
    }
    auto text = ns::decodeString(*data, ns::StringEncoding::UTF8);
    if (!text) {
        if (error)
            *error = ns::Error::create(
                ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError,
                ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "The data is not valid UTF-8 text."}}));
        return std::nullopt;
    }
    static const auto guard = ns::RegularExpression::create("while \\(1\\) \\{\\}");
    return ns::JSONSerialization::JSONObjectWithData(guard->stringByReplacingMatchesInString(*text, ""), error);
}
