/*
 * Turns the text of the brush list into entries, taking each field through accessors that give an
 * empty string or a null for a missing or mistyped value, so one bad item costs only itself.
 */
#include "app/core/DefaultBrushList.h"

#include "platform/foundation/archives/JSON.h"

std::vector<DefaultBrushEntry> parseDefaultBrushList(std::string_view text, ns::ErrorPtr* error)
{
    std::vector<DefaultBrushEntry> entries;
    ns::ErrorPtr parseError;
    auto json = ns::JSONSerialization::JSONObjectWithData(std::string(text), &parseError);
    // Valid JSON of another kind, such as a bare array, is reported as corrupt too.
    if (!parseError && !(json && json->dictionary()))
        parseError = ns::Error::create(ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError);
    // Written on success as well, which clears an error left from an earlier call.
    if (error)
        *error = parseError;
    if (parseError)
        return entries;
    auto list = json->dictionary()->objectForKey("brushes").array();
    if (!list)
        return entries;
    for (const auto& item : *list) {
        auto fields = item.dictionary();
        if (!fields)
            continue;
        DefaultBrushEntry entry;
        entry.file = fields->objectForKey("file").stringOr();
        // A name from the list never leaves the brushes folder.
        if (entry.file.empty() || entry.file.find('/') != std::string::npos ||
            entry.file.find('\0') != std::string::npos || entry.file.starts_with("."))
            continue;
        const auto dot = entry.file.rfind('.');
        // Only the last extension goes: "soft.v2.brush" gives "soft.v2", and a name without a dot
        // is kept whole.
        entry.guid = dot == std::string::npos || dot == 0 ? entry.file : entry.file.substr(0, dot);
        entry.name = fields->objectForKey("name").stringOr();
        entries.push_back(std::move(entry));
    }
    return entries;
}
