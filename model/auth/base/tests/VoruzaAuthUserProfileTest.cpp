#include "model/auth/base/VoruzaAuthUserProfile.h"

#include "platform/foundation/objects/Value.h"

#include <gtest/gtest.h>

namespace {

TEST(VoruzaAuthUserProfileTest, FlagsAreTrueOnlyForTrueAndTheDescriptionSeparatesEveryEntry)
{
    auto profile = VoruzaAuthUserProfile::initWithVoruzaID("ABC@VoruzaID", "TRUE", "Ada Lovelace", "Ada", "Ada",
                                                           "Lovelace", "ada@example.org", "true", "GB", {"en", "fr"});
    EXPECT_FALSE(profile->isEnterpriseUser);
    EXPECT_TRUE(profile->emailVerified);
    EXPECT_EQ(profile->description(),
              "{ \"voruzaID\" : \"ABC@VoruzaID\", \"enterprise-user\" : \"false\", \"full-name\" : \"Ada Lovelace\", "
              "\"display-name\" : \"Ada\", \"first-name\" : \"Ada\", \"last-name\" : \"Lovelace\", \"email\" : "
              "\"ada@example.org\", \"email-verified\" : \"true\", \"country-code\" : \"GB\", \"languages\" : \"" +
                  ns::Value(ns::Array::create({ns::Value("en"), ns::Value("fr")})).description() + "\" }");
    auto brief = VoruzaAuthUserProfile::initWithVoruzaID("id", "d", "f", "l", "e", "false");
    EXPECT_FALSE(brief->emailVerified);
    EXPECT_TRUE(brief->fullName.empty());
}

} // namespace
