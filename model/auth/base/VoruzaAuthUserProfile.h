#pragma once

#include <memory>
#include <string>
#include <vector>

// The signed-in user's profile as the authentication manager hands it out. Only the kit makes them.
class VoruzaAuthUserProfile {
public:
    // A flag is true only when its text is exactly "true".
    static std::shared_ptr<VoruzaAuthUserProfile>
    initWithVoruzaID(std::string voruzaID, const std::string& isEnterprise, std::string fullName,
                     std::string displayName, std::string firstName, std::string lastName, std::string email,
                     const std::string& emailVerified, std::string countryCode, std::vector<std::string> languages);
    static std::shared_ptr<VoruzaAuthUserProfile> initWithVoruzaID(std::string voruzaID, std::string displayName,
                                                                   std::string firstName, std::string lastName,
                                                                   std::string email, const std::string& emailVerified);

    // One line in the form of a JSON object.
    std::string description() const;

    std::string voruzaID;
    std::string countryCode;
    std::string displayName;
    std::string email;
    bool emailVerified = false;
    std::string firstName;
    std::string fullName;
    bool isEnterpriseUser = false;
    std::string lastName;
    std::vector<std::string> preferredLanguages;
};
