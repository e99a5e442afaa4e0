#pragma once

#include "platform/foundation/text/Data.h"

#include <memory>
#include <optional>
#include <string>

// The password-based cipher of the earlier store's blobs. No earlier desktop release exists, so the
// installed one deciphers nothing and enciphers nothing; tests install one that does.
class VoruzaAuthDataEncryptor {
public:
    virtual ~VoruzaAuthDataEncryptor() = default;

    static std::shared_ptr<VoruzaAuthDataEncryptor> shared();
    // nullptr returns to the one that deciphers nothing.
    static void setShared(std::shared_ptr<VoruzaAuthDataEncryptor> encryptor);

    virtual std::optional<ns::Data> decrypt(const ns::Data& blob, const std::string& password);
    virtual std::optional<ns::Data> encrypt(const ns::Data& plain, const std::string& password);
};
