#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

// The places a profile can name, from "/utilities/location": the countries, the states or provinces of a
// country, and the cities of a country (and state) by the start of their name. Each answers its completion once,
// on the main queue, with the locations (the reply's objects, "id" the code and "n" the name) sorted by name;
// a reply that is no JSON object fails without an error. None needs a sign-in.
class VoruzaPublishLocation : public VoruzaPublishBaseModel {
public:
    static void countriesWithCompletion(VoruzaPublishCompletion completion);
    static void statesInCountry(const std::string& countryCode, VoruzaPublishCompletion completion);
    // "stateprov" only with a state.
    static void citiesStartingWith(const std::string& cityPrefix, const std::string& countryCode,
                                   const std::optional<std::string>& stateCode, VoruzaPublishCompletion completion);

    // The locations of a reply in order of name: an array's elements, or a JSON object's values (its keys
    // dropped); none for any other reply. Entries without a text name come first, in the reply's order, then
    // the named ones by their names, case ignored (equal names keep the reply's order).
    [[nodiscard]] static ns::ArrayPtr sortedLocationArrayFromResponse(const ns::Value& reply);
    // Below 0, 0 or above 0: two entries that are not both JSON objects are equal; an entry without a text "n"
    // comes before a named one; two names compare with case ignored.
    [[nodiscard]] static int searchResultCaseInsensitiveDictionaryCompare(const ns::Value& left,
                                                                          const ns::Value& right);
};
