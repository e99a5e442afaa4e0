/*
 * Builds user profiles from text values and prints them as one line of quoted key and value pairs.
 * The longer factory calls the shorter one and then adds the four fields that only it receives.
 * The fields are public, so description prints whatever they hold at the time of the call.
 */
#include "model/auth/base/VoruzaAuthUserProfile.h"

#include "platform/foundation/objects/Value.h"

std::shared_ptr<VoruzaAuthUserProfile>
VoruzaAuthUserProfile::initWithVoruzaID(std::string voruzaID, const std::string& isEnterprise, std::string fullName,
                                        std::string displayName, std::string firstName, std::string lastName,
                                        std::string email, const std::string& emailVerified, std::string countryCode,
                                        std::vector<std::string> languages)
{
    // The full name, country code and languages are not passed on, so they are still intact for
    // the moves below.
    auto profile = initWithVoruzaID(std::move(voruzaID), std::move(displayName), std::move(firstName),
                                    std::move(lastName), std::move(email), emailVerified);
    profile->isEnterpriseUser = isEnterprise == "true";
    profile->fullName = std::move(fullName);
    profile->countryCode = std::move(countryCode);
    profile->preferredLanguages = std::move(languages);
    return profile;
}

// A profile made directly here keeps isEnterpriseUser false and leaves fullName, countryCode and
// preferredLanguages empty.
std::shared_ptr<VoruzaAuthUserProfile>
VoruzaAuthUserProfile::initWithVoruzaID(std::string voruzaID, std::string displayName, std::string firstName,
                                        std::string lastName, std::string email, const std::string& emailVerified)
{
    auto profile = std::make_shared<VoruzaAuthUserProfile>();
    profile->voruzaID = std::move(voruzaID);
    profile->displayName = std::move(displayName);
    profile->firstName = std::move(firstName);
    profile->lastName = std::move(lastName);
    profile->email = std::move(email);
    profile->emailVerified = emailVerified == "true";
    return profile;
}

std::string VoruzaAuthUserProfile::description() const
{
    // Copied into an ns::Array so that the list's text comes from ns::Value's own description.
    auto languages = ns::Array::create();
    for (const auto& language : preferredLanguages)
        languages->addObject(ns::Value(language));
    const std::pair<const char*, std::string> entries[] = {
        {"voruzaID", voruzaID},
        {"enterprise-user", isEnterpriseUser ? "true" : "false"},
        {"full-name", fullName},
        {"display-name", displayName},
        {"first-name", firstName},
        {"last-name", lastName},
        {"email", email},
        {"email-verified", emailVerified ? "true" : "false"},
        {"country-code", countryCode},
        {"languages", ns::Value(languages).description()},
    };
    std::string out = "{ ";
    bool first = true;
    for (const auto& [key, value] : entries) {
        // The separator goes before each entry but the first, so none trails: for voruzaID u1 and
        // a non-enterprise user the line starts { "voruzaID" : "u1", "enterprise-user" : "false".
        if (!first)
            out += ", ";
        first = false;
        out += "\"" + std::string(key) + "\" : \"" + value + "\"";
    }
    return out + " }";
}
