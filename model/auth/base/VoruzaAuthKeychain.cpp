/*
 * Keeps one process-wide account store behind a mutex and hands out shared ownership of it, so a
 * store in use stays alive after another is installed. With none installed it hands out a single
 * object that reports no account.
 */
#include "model/auth/base/VoruzaAuthKeychain.h"

#include "platform/security/Digest.h"

#include <mutex>

namespace {

class SignedOutKeychain : public VoruzaAuthKeychain {
public:
    std::optional<std::string> voruzaID() override { return std::nullopt; }
    std::optional<std::string> hashedVoruzaID() override { return std::nullopt; }
};

struct Slot {
    std::mutex mutex;
    std::shared_ptr<VoruzaAuthKeychain> installed;
};

Slot& slot()
{
    static auto* s = new Slot; // read by workers that may outlive main()
    return *s;
}

} // namespace

std::shared_ptr<VoruzaAuthKeychain> VoruzaAuthKeychain::sharedKeychain()
{
    static auto* signedOut = new std::shared_ptr<VoruzaAuthKeychain>(std::make_shared<SignedOutKeychain>());
    std::lock_guard lock(slot().mutex);
    // Test and copy happen under the same lock, so a concurrent install cannot change the pointer
    // between them.
    return slot().installed ? slot().installed : *signedOut;
}

void VoruzaAuthKeychain::setSharedKeychain(std::shared_ptr<VoruzaAuthKeychain> keychain)
{
    std::lock_guard lock(slot().mutex);
    slot().installed = std::move(keychain);
}

std::string VoruzaAuthKeychain::hashOfVoruzaID(const std::string& voruzaID)
{
    const sec::MD5Digest digest = sec::md5(voruzaID);
    return sec::hexString(digest);
}
