#include "publish/VoruzaPublishAccountStore.h"

VoruzaPublishAccountStore& VoruzaPublishAccountStore::sharedAccountStore()
{
    static VoruzaPublishAccountStore store;
    return store;
}

std::shared_ptr<VoruzaPublishSocialAccount>
VoruzaPublishAccountStore::preferredAccountWithTypeIdentifier(const std::string&) const
{
    // The desktop has no system social accounts to prefer.
    return nullptr;
}
