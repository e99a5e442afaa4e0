#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/testing/VoruzaAuthKeychainDouble.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string pythonMD5(const std::string& text)
{
    const std::string command =
        "python3 -c \"import hashlib,sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest())\" '" + text + "'";
    std::string out = ns::testing::run(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

TEST(VoruzaAuthKeychainTest, NobodyIsSignedInUntilAStoreIsInstalled)
{
    VoruzaAuthKeychain::setSharedKeychain(nullptr);
    auto keychain = VoruzaAuthKeychain::sharedKeychain();
    ASSERT_TRUE(keychain);
    EXPECT_FALSE(keychain->voruzaID().has_value());
    EXPECT_FALSE(keychain->hashedVoruzaID().has_value());

    {
        voruza::testing::KeychainScope scope("ABCD1234@VoruzaID");
        EXPECT_EQ(VoruzaAuthKeychain::sharedKeychain()->voruzaID(), "ABCD1234@VoruzaID");
        EXPECT_EQ(VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID(), pythonMD5("ABCD1234@VoruzaID"));
        scope.signOut();
        EXPECT_FALSE(VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID().has_value());
    }
    EXPECT_FALSE(VoruzaAuthKeychain::sharedKeychain()->voruzaID().has_value());
}

} // namespace
