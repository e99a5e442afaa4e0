/*
 * Turns country, state and city names into a one-line location text with the help of two tables
 * kept in one shared object. The country table comes from a lookup that answers later, while the
 * state table is read from a bundled property list on first use. stringWithCountry starts the
 * country load when that table is missing and shows the full name meanwhile, so the same input can
 * give another text once the load has succeeded.
 */
#include "publish/base/content/GXLocationUtilities.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/LocaleText.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/dates/TimeZone.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/kit/base/GXLocalization.h"

#include <vector>

ns::SharedSlot<GXLocationTables>& GXLocationTables::sharedSlot()
{
    static ns::SharedSlot<GXLocationTables> slot;
    return slot;
}

std::shared_ptr<GXLocationTables> GXLocationTables::shared()
{
    return sharedSlot().get([] { return std::make_shared<GXLocationTables>(); });
}

ns::DictionaryPtr GXLocationTables::countryCodes() const
{
    std::lock_guard lock(mutex_);
    return countryCodes_;
}

void GXLocationTables::setCountryCodes(ns::DictionaryPtr codes)
{
    std::lock_guard lock(mutex_);
    countryCodes_ = std::move(codes);
}

ns::DictionaryPtr GXLocationTables::stateProvinceAbbreviations()
{
    {
        std::lock_guard lock(mutex_);
        if (abbreviations_)
            return abbreviations_;
    }
    ns::DictionaryPtr table;
    if (auto bundle = GXKitBundle::bundle())
        if (auto path = bundle->pathForResource("StateProvinceAbbreviations", "plist"))
            if (auto list = ns::PropertyListSerialization::propertyListWithContentsOfFile(*path))
                table = list->dictionary();
    // The file is read without the lock, so two threads may both read it; the check below lets the
    // first stored table win. A failed read stores null, and the next call tries again.
    std::lock_guard lock(mutex_);
    if (!abbreviations_)
        abbreviations_ = table;
    return abbreviations_;
}

void GXLocationUtilities::loadCountryCodesWithCompletion(std::function<void()> completion)
{
    // With the table present the completion runs before this call returns; otherwise it runs from
    // the lookup's reply, even when the lookup failed and the table is still missing.
    if (GXLocationTables::shared()->countryCodes()) {
        if (completion)
            completion();
        return;
    }
    VoruzaPublishLocation::countriesWithCompletion(
        [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (auto countries = response && response->successful ? response->result.value().array() : nullptr) {
                auto codes = ns::Dictionary::create();
                for (const auto& country : *countries) {
                    auto entry = country.dictionary();
                    const std::string* code = entry ? entry->objectForKey("id").string() : nullptr;
                    // An entry with "id" "US" and "n" "United States" maps "US" to "United
                    // States"; an entry without a text "id" is skipped.
                    if (code)
                        codes->setObject(entry->objectForKey("n"), *code);
                }
                // The last reply to arrive sets the table.
                GXLocationTables::shared()->setCountryCodes(std::move(codes));
            }
            if (completion)
                completion();
        });
}

std::optional<std::string> GXLocationUtilities::countryCodeFromFullName(const std::optional<std::string>& name)
{
    // Reads the table but starts no load. The table is keyed by code, so the names are compared
    // one by one, case included.
    auto codes = GXLocationTables::shared()->countryCodes();
    if (!name || !codes)
        return std::nullopt;
    for (const auto& [code, countryName] : *codes)
        if (const std::string* text = countryName.string(); text && *text == *name)
            return code;
    return std::nullopt;
}

ns::DictionaryPtr GXLocationUtilities::stateProvinceAbbreviationsMap()
{
    return GXLocationTables::shared()->stateProvinceAbbreviations();
}

std::optional<std::string> GXLocationUtilities::stateProvinceAbbreviationFromFullName(const std::string& name)
{
    auto table = stateProvinceAbbreviationsMap();
    if (!table)
        return std::nullopt;
    // The table's keys are upper case, so "California" is looked up as "CALIFORNIA".
    if (const std::string* code = table->objectForKey(ns::uppercaseStringWithLocale(name, "")).string())
        return *code;
    return std::nullopt;
}

std::optional<std::string> GXLocationUtilities::stateProvinceFullNameFromAbbreviation(const std::string& code)
{
    auto table = stateProvinceAbbreviationsMap();
    if (!table)
        return std::nullopt;
    const std::string wanted = ns::uppercaseStringWithLocale(code, "");
    // Searches the table by value: "ca" becomes "CA", is found under "CALIFORNIA", and that key
    // comes back capitalized.
    for (const auto& [name, abbreviation] : *table)
        if (const std::string* text = abbreviation.string(); text && *text == wanted)
            return ns::capitalizedString(name);
    return std::nullopt;
}

std::string GXLocationUtilities::stringWithCountry(const std::optional<std::string>& country,
                                                   const std::optional<std::string>& state,
                                                   const std::optional<std::string>& city)
{
    // Taken once, before the load starts, so the text follows one state of the table even if the
    // reply arrives meanwhile.
    const bool loaded = GXLocationTables::shared()->countryCodes() != nullptr;
    if (!loaded)
        loadCountryCodesWithCompletion(nullptr);
    if (!country || country->empty())
        return {};
    const std::string countryPart = loaded ? countryCodeFromFullName(country).value_or(std::string()) : *country;
    std::optional<std::string> statePart;
    // A state name the table lacks is shown as given.
    if (state && !state->empty())
        statePart = stateProvinceAbbreviationFromFullName(*state).value_or(*state);
    std::optional<std::string> cityPart;
    if (city && !city->empty())
        cityPart = *city;
    const std::string locale = ns::Locale::currentLocaleIdentifier();
    // The letters may stand anywhere in the identifier: "ja_JP" puts the country first, "en_US"
    // puts it last.
    const bool countryFirst = locale.find("JP") != std::string::npos || locale.find("CN") != std::string::npos ||
                              locale.find("KR") != std::string::npos;
    std::vector<std::string> parts;
    if (countryFirst) {
        parts.push_back(countryPart);
        if (statePart)
            parts.push_back(*statePart);
        if (cityPart)
            parts.push_back(*cityPart);
    } else {
        if (cityPart)
            parts.push_back(*cityPart);
        if (statePart)
            parts.push_back(*statePart);
        parts.push_back(countryPart);
    }
    // Both branches push the country part, so front() has an element even without state and city.
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += ", " + parts[i];
    return text;
}
