#pragma once

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "ui/market/VoruzaMarketSession.h"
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

} // namespace markettest
