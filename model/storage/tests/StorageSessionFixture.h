#pragma once

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace storagetest {

using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

// Responses handed over from worker threads; the test thread waits for them.
class Responses {
public:
    VoruzaStorageSession::ResponseHandler add()
    {
        return [this](const ResponsePtr& response) {
            std::lock_guard lock(mutex_);
            responses_.push_back(response);
            changed_.notify_all();
        };
    }
    ResponsePtr waitFor(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return responses_.size() > index; }))
            return nullptr;
        return responses_[index];
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return responses_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ResponsePtr> responses_;
};

inline VoruzaCloudEndpointPtr endpoint(const std::vector<std::pair<std::string, std::string>>& urls)
{
    auto e = VoruzaCloudEndpoint::create();
    e->setServiceType(4);
    for (const auto& [id, url] : urls)
        e->addServiceSchemaId(id, ns::URL::URLWithString(url));
    return e;
}

// Every schema id on one URL, as the default endpoint has it.
inline VoruzaCloudEndpointPtr endpoint(const std::string& url)
{
    return endpoint({{"files", url}, {"archive", url}, {"assets", url}, {"libraries", url}});
}

// The names of a collection's children, run together.
inline std::string names(const VoruzaStorageSession::CollectionPtr& collection)
{
    std::string out;
    if (auto children = collection ? collection->children() : nullptr)
        for (const auto& child : *children)
            out += child->name().value_or("?");
    return out;
}

inline std::string details(const ns::ErrorPtr& error)
{
    return error ? error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr() : std::string();
}

class StorageSessionTest : public ::testing::Test {
protected:
    StorageSessionTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        char pattern[] = "/tmp/pelloc-storage-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.signIn("user@VoruzaID", "token-1");
    }
    ~StorageSessionTest() override
    {
        for (auto& s : sessions)
            s->stopOngoingConnectionTimer();
        sessions.clear();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }
    VoruzaStorageSessionPtr makeSession(const VoruzaCloudEndpointPtr& e)
    {
        auto session = VoruzaStorageSession::sessionForCloudEndpoint(e);
        for (const auto& [id, service] : session->httpServices())
            service->setRetryOn5xxDelays({});
        sessions.push_back(session);
        return session;
    }
    VoruzaStorageSessionPtr sessionOnServer() { return makeSession(endpoint(server.baseURL())); }

    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::string dir;
    voruza::testing::ScriptedStorageServer server;
    std::vector<VoruzaStorageSessionPtr> sessions;
};

} // namespace storagetest
