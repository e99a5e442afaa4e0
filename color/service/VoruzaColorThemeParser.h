#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

// Reads the theme service's answers into theme models.
class VoruzaColorThemeParser {
public:
    // One theme object of an answer as a new model. `isMyThemes` takes "editedAt" (seconds since 1970) as
    // the sort order, else the view count.
    VoruzaColorThemeModelPtr packageTheme(const ns::Dictionary& theme, bool isMyThemes) const;

    // Appends one model per theme of the answer's "themes", in answer order.
    void parseExploreThemesFromDictionary(const ns::Value& answer, std::vector<VoruzaColorThemeModelPtr>& into) const;

    // "yyyy-MM-dd'T'HH:mm:ss" with an ISO 8601 offset (+05:30) or Z; nullopt for other text.
    static std::optional<ns::Date> dateFromDateString(const std::string& text);

    // The rule number of a harmony name: "analogous" 0 to "shades" 5, anything else 6.
    static std::int32_t ruleNumberForName(const std::string& name);
    // A swatch's hexadecimal text, with an optional "0x" prefix; nullopt when it is not hexadecimal.
    static std::optional<unsigned long> hexValue(const std::string& text);
};
