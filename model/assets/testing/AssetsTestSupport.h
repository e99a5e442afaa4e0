/*
 * Gives asset tests a signed-in cloud session that talks to a scripted server, and a recorder for
 * how asynchronous calls end. A test hands the callbacks of an Outcome to an asset call, turns the
 * main loop with settle until ends() moves, and then reads the counts and, through requestsWith,
 * what reached the server. The fixture replaces process-wide state such as the cloud manager, the
 * cache, the file roots and the user defaults, so its constructor clears what an earlier test left
 * and its destructor undoes those replacements.
 */
#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/Reachability.h"
#include "platform/ui/kernel/Screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace assetstest {

using kittest::TempDir;
using voruza::testing::RecordedRequest;
using voruza::testing::ScriptedStorageServer;

// Gives the domain and code, as in "Some.Domain 7", followed by a colon and the details if the
// error carries a string under that key. A null error gives "no error", so a failed assertion can
// print the result without a check first.
inline std::string detailsOf(const ns::ErrorPtr& error)
{
    if (!error)
        return "no error";
    const std::string* details =
        error->userInfo() ? error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").string() : nullptr;
    return error->domain() + " " + std::to_string(error->code()) + (details ? ": " + *details : std::string());
}

// What one asynchronous asset call ended with, and on which thread.
struct Outcome {
    // These are counts rather than flags, so that a call that ends twice, or in two ways, gives
    // ends() of 2 instead of passing for one end.
    int completions = 0, cancellations = 0, errors = 0;
    ns::ErrorPtr error;
    std::optional<ns::Data> data;
    bool fromCache = false;
    bool onMain = true;
    // The thread that creates the Outcome is taken as the main one, so create it on the thread
    // that runs the main loop.
    std::thread::id main = std::this_thread::get_id();

    int ends() const { return completions + cancellations + errors; }
    // Once a callback has run on another thread, onMain stays false.
    void note() { onMain = onMain && std::this_thread::get_id() == main; }
    // The callbacks hold a pointer to this Outcome, so it must stay in place and outlive the calls
    // they were given to.
    VoruzaAssetFile::FileCompletion file()
    {
        return [this](const VoruzaAssetFile::Ptr&) {
            note();
            ++completions;
        };
    }
    VoruzaAssetFile::CompletionBlock bytes()
    {
        return [this](const std::optional<ns::Data>& d, bool cached) {
            note();
            data = d;
            fromCache = cached;
            ++completions;
        };
    }
    std::function<void()> cancelled()
    {
        return [this] {
            note();
            ++cancellations;
        };
    }
    VoruzaAsset::ErrorBlock failed()
    {
        return [this](const ns::ErrorPtr& e) {
            note();
            error = e;
            ++errors;
        };
    }
};

// A signed-in user whose default cloud's storage is the scripted server with its store ("/files" exists), on
// the manual clock, with the records' archive classes registered.
class CloudAssetsTest : public ::testing::Test {
protected:
    CloudAssetsTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        // A cache made before this test (under other roots) must not serve it, nor pictures decoded for it.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::ImageDownloadCache::clearMemory();
        ns::testing::FileRoots::use(roots.path());
        // The defaults an earlier test opened elsewhere are opened again here.
        ns::UserDefaults::resetStandardUserDefaults();
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        ui::Screen::mainScreen()->setScale(2);
        storage.enableStore();
        storage.storeDirectory("/files");
        endpoint = VoruzaCloudEndpoint::create();
        // The same 4 serves as service type, as key in endpoints() and as argument to
        // sessionForService below, so the three change together.
        endpoint->setServiceType(4);
        // The four service ids share one base URL, so their requests arrive at the same scripted
        // server.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
        VoruzaStorageSession::registerSessionClass();
        cloud->setGUID(std::string("cloud-1"));
        cloud->endpoints()[4] = endpoint;
        // The test's manager: the real one would replace the default cloud with the profile's once it has read it.
        manager->list = {cloud};
        manager->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
        session = std::dynamic_pointer_cast<VoruzaStorageSession>(cloud->sessionForService(4));
        for (const auto& [id, service] : session->httpServices())
            service->setRetryOn5xxDelays({});
        VoruzaAssetFile::registerArchiveClass();
        VoruzaAssetFolder::registerArchiveClass();
    }
    ~CloudAssetsTest() override
    {
        // Held answers are let go first, since the server cannot fall quiet while it still keeps
        // one back.
        storage.releaseHeld();
        // Answers still on their way land before the shared objects go.
        EXPECT_TRUE(storage.waitUntilQuiet(std::chrono::seconds(20)));
        ns::RunLoop::main().runUntilIdle();
        if (session)
            session->stopOngoingConnectionTimer();
        session.reset();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // Turns the main loop until `done`; real time only bounds a failure.
    static bool settle(const std::function<bool()>& done) { return ns::testing::runMainUntil(done); }

    // Matches the method name exactly, including case, and keeps the order in which the server
    // lists its requests.
    std::vector<RecordedRequest> requestsWith(const std::string& method) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& r : storage.requests())
            if (r.method == method)
                found.push_back(r);
        return found;
    }

    // Members are built in this order, before the constructor body runs, and destroyed in reverse,
    // after the destructor body. The clock is therefore the first in place and the last to go.
    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    // Backs FileRoots during the test; the destructor body sets the roots back to empty before
    // this member goes.
    TempDir roots;
    TempDir dir;
    VoruzaCloudEndpointPtr endpoint;
    ScriptedStorageServer storage;
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    std::shared_ptr<kittest::VoruzaCloudManagerDouble> manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    std::shared_ptr<VoruzaStorageSession> session;
};

} // namespace assetstest
