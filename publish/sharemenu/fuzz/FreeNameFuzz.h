#pragma once

#include "model/assets/VoruzaAssetFolder.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "publish/sharemenu/VoruzaPublishShareMenuSendToCirrane.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sharemenufuzz {

inline std::string lowerASCII(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The copy's free-name search over one root listing page: the page is read into records as a folder page is,
// their names matched against an item name and the smallest free name chosen. The promises: numbers stay in the
// signed 32-bit range, the chosen name is a single path part that no listed name equals (ignoring case), and
// matching the chosen name alone gives a number the listing does not take.
inline std::string checkFreeName(const std::vector<std::string>& names, const std::string& wanted,
                                 const std::string& extension)
{
    using Commands = VoruzaPublishShareMenuSendToCommands;
    const std::string name = Commands::itemName({{kVoruzaPublishShareMenuItemKeyName, wanted}});
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return "an item name that brings a folder into the path";
    const auto numbers = Commands::numberedConflicts(names, name, extension);
    if (numbers.size() > names.size())
        return "more numbers taken than names listed";
    for (std::int64_t n : numbers)
        if (n < 0 || n > INT32_MAX)
            return "a taken number outside the 32-bit range";
    const std::string chosen = Commands::resolveConflicts(numbers, name, extension);
    const std::string chosenLow = lowerASCII(chosen);
    for (const std::string& listed : names)
        if (lowerASCII(listed) == chosenLow)
            return "the chosen name is already listed: " + chosen;
    const auto own = Commands::numberedConflicts({chosen}, name, extension);
    if (own.size() != 1)
        return "the chosen name does not match its own pattern: " + chosen;
    if (std::find(numbers.begin(), numbers.end(), own.front()) != numbers.end())
        return "the chosen name takes a number already taken: " + chosen;
    return {};
}

// Feeds the bytes as a root listing page; the item names tried are a fixed one, each listed name without its
// extension (so the page holds its own conflicts) and a name cut from the bytes.
// Returns a description of the first broken promise, or the empty string.
inline std::string searchFreeName(const std::uint8_t* bytes, std::size_t size)
{
    auto listing = VoruzaStorageResourceCollection::collectionFromHref("files/");
    ns::ErrorPtr listingError;
    (void)listing->updateFromData(ns::Data(bytes, size), false, &listingError); // a broken page lists nothing
    std::vector<std::string> names;
    if (auto children = listing->children())
        for (const auto& child : *children)
            if (auto record = VoruzaAssetFolder::recordForChild(child, listing))
                names.push_back(record->name());

    std::vector<std::pair<std::string, std::string>> tries = {{"Poster", "psd"}};
    for (std::size_t i = 0; i < names.size() && i < 8; ++i) {
        const std::string& listed = names[i];
        const std::size_t dot = listed.rfind('.');
        // Extensions come from the host's own items (letters and digits); a listed one is tried when it is such.
        std::string extension = dot == std::string::npos ? "png" : listed.substr(dot + 1);
        if (extension.empty() || !std::all_of(extension.begin(), extension.end(),
                                              [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            extension = "psd";
        tries.emplace_back(listed.substr(0, dot), extension);
    }
    tries.emplace_back(std::string(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(size, 12)), "png");
    for (const auto& [wanted, extension] : tries)
        if (auto problem = checkFreeName(names, wanted, extension); !problem.empty())
            return problem;
    return {};
}

} // namespace sharemenufuzz
