#pragma once

// The completion step's fixture: the facade's, with both social networks on the loopback address, the device's
// accounts as the test scripts them and a keyring of the test's own, emptied of preferred accounts.
#include "FacadeTest.h"

#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/security/testing/SecretServiceSession.h"
#include "platform/ui/testing/AccountStoreDouble.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/testing/SocialPostServer.h"

namespace sharing_testing {

class SharingTest : public facade_testing::FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        const std::string settings = server.writeSettings();
        ASSERT_TRUE(social.pointSettingsAt(settings));
        ns::testing::ConfigurationFile::use(settings);
        accounts = std::make_shared<ui::testing::AccountStoreDouble>();
        VoruzaPublishAccountStore::sharedAccountStore().setDeviceAccountStore(accounts);
        VoruzaPublish::removePreferredAccountWithType(1);
    }
    void TearDown() override
    {
        VoruzaPublish::removePreferredAccountWithType(1);
        VoruzaPublishAccountStore::sharedAccountStore().setDeviceAccountStore(std::make_shared<ui::AccountStore>());
        FacadeTest::TearDown();
    }
    // The accounts double's answers have all come back.
    bool answered() const
    {
        return until([&] { return accounts->pending() == 0; });
    }

    publish_testing::SocialPostServer social;
    std::shared_ptr<ui::testing::AccountStoreDouble> accounts;
};

} // namespace sharing_testing
