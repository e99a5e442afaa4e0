#pragma once

#include "model/assets/VoruzaAppLibraryItem.h"
#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/assets/VoruzaSendToDesktopApplication.h"
#include "platform/foundation/archives/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace voruzaassets::fuzz {

// Feeds the bytes to the catalogue's and send to desktop's readers of outside answers: up to the first NUL byte a
// catalogue document, after it a store lookup answer (both the whole input without one); the whole input also as
// a copy or monitor answer and as a "retry-after" value. Returns a description of the first broken promise, or
// the empty string.
inline std::string readCatalogueInputs(const std::uint8_t* bytes, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const auto split = text.find('\0');
    const std::string catalogueText = split == std::string::npos ? text : text.substr(0, split);
    const std::string lookupText = split == std::string::npos ? text : text.substr(split + 1);

    const auto catalogue = ns::JSONSerialization::JSONObjectWithDataLimitingDepth(catalogueText, 16, nullptr);
    const auto entries = VoruzaAppLibrarySession::usableEntries(catalogue);
    if (entries->count() > VoruzaAppLibrarySession::kMaximumLookupIds)
        return "more ids than a lookup asks";
    const std::string query = VoruzaAppLibrarySession::lookupQuery(*entries);
    const std::string ids =
        query.substr(3, query.find('&') == std::string::npos ? std::string::npos : query.find('&') - 3);
    for (char c : ids)
        if (!(c >= '0' && c <= '9') && c != ',')
            return "an id that is not all digits reached the query: " + query;

    const auto result = VoruzaAppLibrarySession::parseLookupData(ns::Data::fromString(lookupText), catalogue);
    if (!result)
        return "no result";
    auto merged = result->objectForKey("results").array();
    if (!merged)
        return "a result without its list";
    if (merged->count() > entries->count())
        return "more merged entries than catalogue entries";
    for (const auto& entry : *merged) {
        auto fields = entry.dictionary();
        if (!fields)
            return "a merged entry that is no dictionary";
        const auto item = VoruzaAppLibraryItem::initWithData(*fields);
        if (std::uint64_t(item->supportedDeviceType) > 2)
            return "a device type outside 0-2";
        (void)item->description(); // the check is that it formats without throwing
    }

    std::optional<std::string> href;
    ns::ErrorPtr error;
    const bool read = VoruzaSendToDesktopApplication::readCopyAnswer(ns::Data::fromString(text), href, &error);
    if (!read && !error)
        return "an unread copy answer without its error";
    if (href && VoruzaSendToDesktopApplication::isStorageRelativeHref(*href) &&
        (href->find("://") != std::string::npos || href->rfind("//", 0) == 0 ||
         href->find_first_of("\r\n\\") != std::string::npos))
        return "a monitor href off the storage service passed: " + *href;
    const long wait = VoruzaSendToDesktopApplication::monitorWaitSeconds(text);
    if (wait < VoruzaSendToDesktopApplication::kShortestPoll || wait > VoruzaSendToDesktopApplication::kLongestPoll)
        return "a monitor wait outside 1-30 s: " + std::to_string(wait);
    return {};
}

} // namespace voruzaassets::fuzz
