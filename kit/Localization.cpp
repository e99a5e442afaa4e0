#include "kit/Localization.h"

#include "platform/foundation/files/Bundle.h"

#include <cctype>

namespace twk {

std::string LocalizeZString(std::string_view text, const std::shared_ptr<ns::Bundle>& bundle)
{
    static constexpr std::string_view prefix = "$$$/";
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix ||
        !std::isalnum(static_cast<unsigned char>(text[prefix.size()]))) {
        return std::string(text);
    }
    const auto equals = text.find('=');
    const std::string key(text.substr(0, equals));
    const std::optional<std::string> defaultText =
        equals == std::string_view::npos ? std::nullopt : std::optional<std::string>(text.substr(equals + 1));

    auto source = bundle ? bundle : ns::Bundle::mainBundle();
    std::string found = source ? source->localizedString(key, defaultText.value_or(""), "") : key;
    if (found == key) {
        return defaultText ? *defaultText : std::string(text);
    }
    return found;
}

std::optional<std::string> LocalizeOptionalZString(const std::optional<std::string>& text,
                                                   const std::shared_ptr<ns::Bundle>& bundle)
{
    if (!text) {
        return std::nullopt;
    }
    return LocalizeZString(std::string_view(*text), bundle);
}

} // namespace twk
