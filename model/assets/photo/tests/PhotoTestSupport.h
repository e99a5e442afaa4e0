#pragma once

#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/testing/PhotoServiceServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace phototest {

// What one completion received, from whichever thread called it.
template <class T> struct Outcome {
    std::mutex mutex; // guards everything below
    int calls = 0;
    T result{};
    ns::ErrorPtr error;
    std::thread::id thread;

    std::function<void(const T&, const ns::ErrorPtr&)> handler()
    {
        return [this](const T& value, const ns::ErrorPtr& failure) {
            {
                std::lock_guard lock(mutex);
                ++calls;
                thread = std::this_thread::get_id();
                result = value;
                error = failure;
            }
            ns::testing::wakeMain(); // the global queue posts nothing to the main loop
        };
    }
    int callCount()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Waits for the first call, then lets the main loop run what else was posted, so a second call shows.
    [[nodiscard]] bool settle()
    {
        const bool arrived = ns::testing::runMainUntil([this] { return callCount() > 0; });
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        return arrived;
    }
};

// The class and the sorted field names of an archive's root, as python3's plistlib reads it.
inline std::string archivedKeys(const ns::Archivable& root, const std::string& name)
{
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(root);
    EXPECT_TRUE(data);
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/" + name + ".archive", script = dir + "/" + name + ".py";
    std::ofstream(path, std::ios::binary) << (data ? data->toString() : std::string());
    std::ofstream(script) << R"(
import plistlib, sys
top = plistlib.load(open(sys.argv[1], 'rb'))['$top']
print(top['$class'], ' '.join(sorted(top.get('$fields', {}))))
)";
    return ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(path) + " 2>&1");
}

inline ns::Value infoOf(const ns::ErrorPtr& error, const std::string& key)
{
    return error ? error->userInfo()->objectForKey(key) : ns::Value();
}

inline std::string detailsOf(const ns::ErrorPtr& error)
{
    return infoOf(error, "VoruzaErrorDetailsStringKey").stringOr();
}

// What python3's json reads of a request body: its items, sorted.
inline std::string pythonJSON(const std::string& body)
{
    // One file per process: the suite runs many of these programs at once.
    const std::string path = ::testing::TempDir() + "/catalog-body-" + std::to_string(::getpid()) + ".json";
    std::ofstream(path, std::ios::binary) << body;
    return ns::testing::run(
        ns::testing::python3() + " -c " +
        ns::testing::shellQuoted("import json,sys; print(sorted(json.load(open(sys.argv[1])).items()))") + " " +
        ns::testing::shellQuoted(path) + " 2>&1");
}

using ns::testing::lastRequestOf;

inline ns::ErrorPtr underlyingOf(const ns::ErrorPtr& error)
{
    return error ? error->underlyingError() : nullptr;
}

// A photo server, its settings and a signed-in user in a fresh folder, on the manual clock.
class PhotoTest : public ::testing::Test {
protected:
    PhotoTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        char pattern[] = "/tmp/pelloc-photo-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::setReachabilityProvider(reachability);
        auto config = ns::Dictionary::create(
            {{VoruzaPhotoSession::kProductionURLSetting, ns::Value(server.url("/"))},
             {VoruzaPhotoSession::kStagingURLSetting, ns::Value("https://photos-stage.invalid/")},
             {VoruzaPhotoSession::kDevelopmentURLSetting, ns::Value("https://photos-dev.invalid/")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        // A 401 reaches the session as it came, and the service is not retried.
        auth.auth().setReauthenticateAnswer(false);
    }
    ~PhotoTest() override
    {
        server.release();
        ns::testing::SharedInstance<VoruzaPhotoSession>::drop();
        // Whether a test configured it or not, the next one starts without it.
        (void)VoruzaCommonCache::sharedCache()->removeCache(VoruzaPhotoSessionCacheID);
        // Pictures decoded for one test are kept by their photo's key for the process: the next test's photo of
        // the same name would find them.
        ns::ImageDownloadCache::clearMemory();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }

    // A GET of the server's path through the session, its answer handed back as it came.
    VoruzaPhotoSession::ResponsePtr get(VoruzaPhotoSession& session, const std::string& path)
    {
        auto url = ns::URL::URLWithString(server.url(path));
        EXPECT_TRUE(url);
        ns::URLRequest request(*url);
        request.setHTTPMethod("GET");
        std::mutex mutex; // guards response
        VoruzaPhotoSession::ResponsePtr response;
        (void)session.responseFor(request, std::nullopt, std::nullopt, 0,
                                  [&](const VoruzaPhotoSession::ResponsePtr& answer) {
                                      {
                                          std::lock_guard lock(mutex);
                                          response = answer;
                                      }
                                      ns::testing::wakeMain();
                                  });
        EXPECT_TRUE(ns::testing::runMainUntil([&] {
            std::lock_guard lock(mutex);
            return response != nullptr;
        }));
        std::lock_guard lock(mutex);
        return response;
    }

    ns::testing::ManualClockScope clock;
    std::string dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::PhotoServiceServer server;
};

} // namespace phototest
