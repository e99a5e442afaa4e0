#pragma once

#include "CompositeTestSupport.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

namespace dcxtest {

// A signed-in storage session whose every service is the scripted store on the loopback address, with the
// sync group "assets/g"; the clock is manual.
class StorageLoopbackTest : public ::testing::Test {
protected:
    StorageLoopbackTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        ns::testing::FileRoots::use(roots.path());
        auth.signIn("user@VoruzaID", "token-1");
        server.enableStore();
        server.storeDirectory("/assets/g");
        auto e = VoruzaCloudEndpoint::create();
        e->setServiceType(4);
        for (const char* id : {"files", "archive", "assets", "libraries"})
            e->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
        session = VoruzaStorageSession::sessionForCloudEndpoint(e);
        for (const auto& [id, service] : session->httpServices())
            service->setRetryOn5xxDelays({});
    }
    ~StorageLoopbackTest() override
    {
        session->stopOngoingConnectionTimer();
        session.reset();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // "METHOD path" of every request the store saw, in order of arrival.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> lines;
        for (const auto& r : server.requests())
            lines.push_back(r.method + " " + r.path);
        return lines;
    }

    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    TempDir roots;
    TempDir dir;
    voruza::testing::ScriptedStorageServer server;
    std::shared_ptr<VoruzaStorageSession> session;
};

inline std::string describe(const ns::ErrorPtr& error)
{
    return error ? error->description() : "(no error)";
}

} // namespace dcxtest
