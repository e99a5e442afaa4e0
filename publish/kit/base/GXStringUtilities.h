#pragma once

#include <optional>
#include <string>
#include <string_view>

// Small text tests and conversions of the kit's screens.
class GXStringUtilities {
public:
    GXStringUtilities() = delete;
    // Yes when every character is white space or a line break (Unicode's separators, tab to carriage
    // return, U+0085); also for the empty text and none.
    [[nodiscard]] static bool isWhitespaceAndNewlinesString(const std::optional<std::string>& text);
    // Spaces and tabs (line breaks kept) cut from both ends.
    [[nodiscard]] static std::string stringByTrimmingString(std::string_view text);
    // As GXURLUtilities::escapeURLArgument.
    [[nodiscard]] static std::string encodeUrlString(std::string_view text);
    // Every percent escape decoded as UTF-8, "+" kept; a text whose escapes do not decode comes back as it is.
    [[nodiscard]] static std::string decodeUrlString(std::string_view text);
    // The number in the decimal style of the locale current when this was first called ("12,345" in en_US).
    [[nodiscard]] static std::string localizedStringValue(double number);
};
