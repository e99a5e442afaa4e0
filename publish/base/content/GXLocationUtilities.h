#pragma once

#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns::testing {
template <class T> struct SharedInstance;
}

// The two tables the location texts read, kept for the process: country codes to names, from the first
// successful country lookup, and the kit's upper-case state and province names to their abbreviations.
class GXLocationTables {
public:
    static std::shared_ptr<GXLocationTables> shared();

    // None until a country lookup succeeded.
    ns::DictionaryPtr countryCodes() const;
    void setCountryCodes(ns::DictionaryPtr codes);
    // Read from the kit's bundle on first use; none (and read again next time) while it cannot be read.
    ns::DictionaryPtr stateProvinceAbbreviations();

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<GXLocationTables>& sharedSlot();

    mutable std::mutex mutex_; // guards the two tables
    ns::DictionaryPtr countryCodes_;
    ns::DictionaryPtr abbreviations_;
};

// Country codes and state abbreviations for the profile's one-line location.
class GXLocationUtilities {
public:
    // The completion (which may be empty) at once when the country table is there; otherwise after a country
    // lookup, whose success sets the table. Each call made while the table is missing asks again.
    static void loadCountryCodesWithCompletion(std::function<void()> completion);
    // The code whose name is exactly `name`; none without the table.
    [[nodiscard]] static std::optional<std::string> countryCodeFromFullName(const std::optional<std::string>& name);
    [[nodiscard]] static ns::DictionaryPtr stateProvinceAbbreviationsMap();
    // "CA" for "California" (any case).
    [[nodiscard]] static std::optional<std::string> stateProvinceAbbreviationFromFullName(const std::string& name);
    // "California" for "ca".
    [[nodiscard]] static std::optional<std::string> stateProvinceFullNameFromAbbreviation(const std::string& code);
    // "San Jose, CA, US", or in the order country, state, city where the locale's identifier names Japan, China or
    // Korea; empty without a country. Until the country table is loaded (this starts the load) the country is
    // its name; once loaded, its code, or an empty part for a name the table lacks.
    [[nodiscard]] static std::string stringWithCountry(const std::optional<std::string>& country,
                                                       const std::optional<std::string>& state,
                                                       const std::optional<std::string>& city);
};
