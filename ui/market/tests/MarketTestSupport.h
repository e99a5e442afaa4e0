#pragma once

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/archives/JSON.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketSession.h"
#include "ui/market/testing/MarketServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace markettest {

inline const std::optional<std::int64_t> none;
inline const std::optional<std::string> noText;

// What one operation's blocks received, from whichever thread called them.
struct Outcome {
    std::mutex mutex; // guards everything below
    int calls = 0;
    bool completed = false;
    ns::DictionaryPtr dictionary;
    std::optional<ns::Data> data;
    ns::ErrorPtr error;
    std::thread::id thread;

    void record(std::function<void(Outcome&)> fill)
    {
        {
            std::lock_guard lock(mutex);
            ++calls;
            thread = std::this_thread::get_id();
            fill(*this);
        }
        ns::testing::wakeMain(); // a block on the answer's thread posts nothing to the main loop
    }
    int callCount()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    VoruzaMarketSession::DictionaryCompletion onDictionary()
    {
        return [this](const ns::DictionaryPtr& value) {
            record([&](Outcome& o) {
                o.completed = true;
                o.dictionary = value;
            });
        };
    }
    VoruzaMarketSession::DataCompletion onData()
    {
        return [this](const ns::Data& value) {
            record([&](Outcome& o) {
                o.completed = true;
                o.data = value;
            });
        };
    }
    VoruzaMarketSession::Completion onDone()
    {
        return [this] { record([](Outcome& o) { o.completed = true; }); };
    }
    VoruzaMarketSession::ErrorBlock onError()
    {
        return [this](const ns::ErrorPtr& value) { record([&](Outcome& o) { o.error = value; }); };
    }
    // Waits for the first block, then lets the main loop run what else was posted, so a second call shows.
    [[nodiscard]] bool settle()
    {
        const bool arrived = ns::testing::runMainUntil([this] { return callCount() > 0; });
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        return arrived;
    }
};

inline std::string detailsOf(const ns::ErrorPtr& error)
{
    return error && error->userInfo() ? error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr() : "";
}

inline ns::ErrorPtr underlyingOf(const ns::ErrorPtr& error)
{
    return error && error->userInfo() ? error->userInfo()->objectForKey("NSUnderlyingError").error() : nullptr;
}

// A market server, its settings and a signed-in user in a fresh folder, on the manual clock.
class MarketTest : public ::testing::Test {
protected:
    MarketTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        char pattern[] = "/tmp/pelloc-market-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // An earlier test's network service may have left the shared monitor running: stopped first, installing
        // this test's provider is no change it tells later, as an online notice on which an open browser loads its
        // categories and its grid again.
        VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
        ns::setReachabilityProvider(reachability);
        auto config = ns::Dictionary::create(
            {{VoruzaMarketSession::kProductionURLSetting, ns::Value(server.url("/"))},
             {VoruzaMarketSession::kStagingURLSetting, ns::Value("https://market-stage.invalid/")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        // A 401 reaches the session as it came, and the service is not retried.
        auth.auth().setReauthenticateAnswer(false);
    }
    ~MarketTest() override
    {
        ns::testing::SharedInstance<VoruzaMarketSession>::drop();
        // Whether a test configured it or not, the next one starts without it.
        (void)VoruzaCommonCache::sharedCache()->removeCache(VoruzaMarketSessionCacheID);
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }

    ns::testing::ManualClockScope clock;
    std::string dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::MarketServer server;
};

// What a record's blocks heard, on the main thread.
struct Heard {
    int completions = 0;
    int cancellations = 0;
    int errors = 0;
    int progressReports = 0;
    bool progressOffMain = false;
    std::optional<ns::Data> data;
    cg::Image image;
    bool fromCache = false;
    ns::ErrorPtr error;

    int calls() const { return completions + cancellations + errors; }
    VoruzaMarketAsset::ProgressBlock onProgress()
    {
        return [this](double fraction) {
            ++progressReports;
            progressOffMain = progressOffMain || !ns::RunLoop::isMainThread() || fraction < 0 || fraction > 1;
        };
    }
    VoruzaMarketAsset::DataCompletion onData()
    {
        return [this](const ns::Data& value) {
            ++completions;
            data = value;
        };
    }
    VoruzaMarketAsset::RenditionCompletion onRendition()
    {
        return [this](const ns::Data& value, bool cached) {
            ++completions;
            data = value;
            fromCache = cached;
        };
    }
    std::function<void(const cg::Image&, bool)> onImage()
    {
        return [this](const cg::Image& value, bool cached) {
            ++completions;
            image = value;
            fromCache = cached;
        };
    }
    VoruzaMarketAsset::CancellationBlock onCancel()
    {
        return [this] { ++cancellations; };
    }
    VoruzaMarketAsset::ErrorBlock onError()
    {
        return [this](const ns::ErrorPtr& value) {
            ++errors;
            error = value;
        };
    }
    // Waits for the first block, then lets the main loop run what else was posted, so a second call shows.
    [[nodiscard]] bool settle()
    {
        const bool arrived = ns::testing::runMainUntil([this] { return calls() > 0; });
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        return arrived;
    }
};

// The market fixture with a default cloud whose market session is the server's, and the market cache configured.
class MarketRecordTest : public MarketTest {
protected:
    MarketRecordTest()
    {
        VoruzaMarketSession::registerSessionClass();
        manager->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
        EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(
            VoruzaMarketSessionCacheID, VoruzaMarketSession::kMemoryCacheSize, VoruzaMarketSession::kDiskCacheSize,
            VoruzaCommonCacheEvictionLRU));
    }
    ~MarketRecordTest() override
    {
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(VoruzaMarketSession::kServiceType);
    }

    std::shared_ptr<VoruzaMarketSession> session()
    {
        return std::dynamic_pointer_cast<VoruzaMarketSession>(
            cloud->sessionForService(VoruzaMarketSession::kServiceType));
    }
    // An asset of the server's catalogue, 1 to 45.
    VoruzaMarketAsset::Ptr servedAsset(int index) { return assetFrom(server.assetJSON(index)); }
    VoruzaMarketAsset::Ptr assetFrom(const std::string& json)
    {
        auto parsed = ns::JSONSerialization::JSONObjectWithData(json);
        EXPECT_TRUE(parsed && parsed->dictionary()) << json;
        return VoruzaMarketAsset::initWithData(parsed ? parsed->dictionary() : nullptr, cloud);
    }
    bool cached(const std::string& guid, const std::string& key)
    {
        return VoruzaCommonCache::sharedCache()->containsItemWithGUID(guid, key, VoruzaMarketSessionCacheID);
    }

    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    std::shared_ptr<kittest::VoruzaCloudManagerDouble> manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
};

} // namespace markettest
