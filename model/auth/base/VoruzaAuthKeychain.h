#pragma once

#include <memory>
#include <optional>
#include <string>

// The signed-in user's account as the cloud sessions, the shared cache and the browsers read it. Callers use only
// this abstract class; start-up installs the identity client, which holds the account it keeps in the keychain
// store. With none installed, nobody is signed in.
class VoruzaAuthKeychain {
public:
    virtual ~VoruzaAuthKeychain() = default;

    // The installed store, or one in which nobody is signed in; never null.
    static std::shared_ptr<VoruzaAuthKeychain> sharedKeychain();
    // Start-up (and tests) install the store; nullptr returns to nobody signed in.
    static void setSharedKeychain(std::shared_ptr<VoruzaAuthKeychain> keychain);

    // The signed-in user's account id; nullopt when none is stored.
    virtual std::optional<std::string> voruzaID() = 0;
    // The MD5 of the UTF-8 account id as 32 lower-case hex digits; nullopt while no account id is stored.
    virtual std::optional<std::string> hashedVoruzaID() = 0;

    // The hash `hashedVoruzaID` gives for an account id.
    static std::string hashOfVoruzaID(const std::string& voruzaID);
};
