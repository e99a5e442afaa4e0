#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "platform/data/ManagedObject.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads the theme service's answers into theme models and keeps the explore themes in the local store (the
// sync manager's). Store look-ups, writes and deletions run on the main thread; a caller elsewhere waits.
class VoruzaColorThemeParser {
public:
    // One theme object of an answer as a new model. `isMyThemes` takes "editedAt" (seconds since 1970) as
    // the sort order, else the view count.
    VoruzaColorThemeModelPtr packageTheme(const ns::Dictionary& theme, bool isMyThemes) const;

    // Appends one model per theme of the answer's "themes", in answer order.
    void readExploreThemesFromDictionary(const ns::Value& answer, std::vector<VoruzaColorThemeModelPtr>& into) const;
    // As read, then records each theme in the store and, when the store holds another number of themes than
    // were received, drops the ones no longer listed from the store and the explore collection.
    void parseExploreThemesFromDictionary(const ns::Value& answer, std::vector<VoruzaColorThemeModelPtr>& into) const;
    // Records one received theme unless the store holds it with an equal or greater view count. A theme
    // without an id is not recorded.
    void updateExploreDatabaseWithTheme(const VoruzaColorThemeModelPtr& theme) const;

    // Deletes the explore record with that identifier, if any; always true.
    static bool removeExploreThemeFromDatabaseWithGUID(const std::string& identifier);
    // Records with start <= sort_order < end and an id, on the calling thread; none without a store.
    static std::optional<std::vector<ns::ManagedObjectPtr>> localDBThemesWithstartTime(double start, double end,
                                                                                       bool isMyThemes);
    // The first explore record with that identifier, or with that service id (never for id 0); on main.
    static void getLocalExploreThemeWithGUID(const std::string& identifier,
                                             std::function<void(ns::ManagedObjectPtr)> completion);
    static void getExploreThemeWithId(std::int64_t themeID, std::function<void(ns::ManagedObjectPtr)> completion);

    // The theme model's two store operations. The read makes a fresh set every time; called on main it goes on
    // (and reports) on a global queue, elsewhere on the calling thread.
    static void getExploreThemesFromLocalStorage(std::function<void(VoruzaColorThemeSetPtr)> completion);
    static void saveToDiskExploreTheme(const VoruzaColorThemeModelPtr& theme);

    // "yyyy-MM-dd'T'HH:mm:ss" with an ISO 8601 offset (+05:30) or Z; nullopt for other text.
    static std::optional<ns::Date> dateFromDateString(const std::string& text);

    // The rule number of a harmony name: "analogous" 0 to "shades" 5, anything else 6.
    static std::int32_t ruleNumberForName(const std::string& name);
    // A swatch's hexadecimal text, with an optional "0x" prefix; nullopt when it is not hexadecimal.
    static std::optional<unsigned long> hexValue(const std::string& text);
};
