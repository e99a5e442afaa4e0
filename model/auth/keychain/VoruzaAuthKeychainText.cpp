/*
 * Converts values to the text the keychain stores save and parses that text back into numbers,
 * dates and language lists. Dates pass through keychainNumber, so they share its strict parsing,
 * and unreadable text gives nullopt instead of a partial result.
 */
#include "model/auth/keychain/VoruzaAuthKeychainText.h"

#include "platform/foundation/text/Format.h"

#include <charconv>
#include <cmath>

namespace voruza::auth {

std::optional<std::string> keychainText(const ns::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.stringOr();
    if (const ns::Date* date = value.date())
        return ns::format("%f", {date->timeIntervalSince1970()});
    return value.description();
}

std::optional<double> keychainNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // std::from_chars skips no leading spaces and takes no plus sign, so both are removed first: "
    // +12.5 " is parsed as "12.5".
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    // The whole text must be consumed: "12abc" stops at "a", and "1e5" stops at "e" because the
    // fixed format takes no exponent. "inf" and "nan" do parse, hence the finite test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<ns::Date> keychainDate(std::string_view text)
{
    const auto seconds = keychainNumber(text);
    if (!seconds)
        return std::nullopt;
    return ns::Date::dateWithTimeIntervalSince1970(*seconds);
}

std::vector<std::string> keychainLanguages(std::string_view text)
{
    std::vector<std::string> out;
    if (text.empty())
        return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Empty pieces are kept: "en,,fr" gives "en", "" and "fr".
        out.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

std::string joinedLanguages(const std::vector<std::string>& languages)
{
    std::string out;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (i)
            out += ',';
        out += languages[i];
    }
    return out;
}

} // namespace voruza::auth
