#include "model/auth/keychain/VoruzaAuthDataEncryptor.h"

#include <mutex>

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<VoruzaAuthDataEncryptor> installed;
};

Slot& slot()
{
    static auto* s = new Slot;
    return *s;
}

} // namespace

std::shared_ptr<VoruzaAuthDataEncryptor> VoruzaAuthDataEncryptor::shared()
{
    static auto* none = new std::shared_ptr<VoruzaAuthDataEncryptor>(std::make_shared<VoruzaAuthDataEncryptor>());
    std::lock_guard lock(slot().mutex);
    return slot().installed ? slot().installed : *none;
}

void VoruzaAuthDataEncryptor::setShared(std::shared_ptr<VoruzaAuthDataEncryptor> encryptor)
{
    std::lock_guard lock(slot().mutex);
    slot().installed = std::move(encryptor);
}

std::optional<ns::Data> VoruzaAuthDataEncryptor::decrypt(const ns::Data&, const std::string&)
{
    return std::nullopt;
}

std::optional<ns::Data> VoruzaAuthDataEncryptor::encrypt(const ns::Data&, const std::string&)
{
    return std::nullopt;
}
