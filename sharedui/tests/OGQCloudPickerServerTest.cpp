#include "sharedui/cloudpicker/OGQCloudPickerTableViewController.h"
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/base/OGQNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// The profile service's answer with the clouds b (private), z (public, whose etag is the answer's number) and a
// (private), and one more when asked.
std::string profileWithClouds(bool withC, int answer)
{
    std::string endpoints = R"({"id":"guid-b","etag":"1","name":"b","status":"ONLINE","private":true},)"
                            R"({"id":"guid-z","etag":")" +
                            std::to_string(answer) +
                            R"(","name":"z","status":"ONLINE","private":false},)"
                            R"({"id":"guid-a","etag":"1","name":"a","status":"ONLINE","private":true})";
    if (withC)
        endpoints += R"(,{"id":"guid-c","etag":"1","name":"c","status":"ONLINE","private":true})";
    return R"({"userId":"u1","email":"a@b.invalid","endpoints":[)" + endpoints + "]}";
}

// The cloud picker over the real cloud manager and profile session, refreshed from the profile service on the
// loopback address.
class OGQCloudPickerServerTest : public ::testing::Test {
protected:
    OGQCloudPickerServerTest()
    {
        char pattern[] = "/tmp/pelloc-picker-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // An earlier test's network service may have left the shared monitor running: stopped first, installing
        // this test's provider is no change it tells later, as an online notice that refreshes the profile again.
        VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
        // The network state the menus and the tour read keeps a monitor of its own running for the rest of the
        // program, which an earlier test may have started: it does tell the new provider, and its online notice,
        // landing once the session is up, would ask for the profile once more. It is made here if it was not, and
        // its notice is in before anything listens for it (the online notice goes to the main queue first).
        (void)OGQNetwork::instance();
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        bool told = false;
        ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaNetworkReachabilityChangedNotification, nullptr,
                                                            [&told](const ns::Notification&) {
                                                                told = true;
                                                                ns::testing::wakeMain();
                                                            });
        ns::setReachabilityProvider(reachability);
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return told; })) << "the network state's monitor told nothing";
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        server.server.Get("/api/v2/profile", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++profileRequests;
            res.set_content(profileWithClouds(withC, profileRequests), "application/json");
        });
        server.start();
        auto config =
            ns::Dictionary::create({{"ProfileServiceProductionURL", ns::Value(server.url("/"))},
                                    {"FallbackStorageProductionURL", ns::Value("https://fallback.invalid/")},
                                    {"FallbackImageServiceProductionURL", ns::Value("https://img.invalid/")}});
        (void)ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                               ns::PropertyListFormat::XML);
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        auth.signIn("ABC@VoruzaID", "token-1");
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    ~OGQCloudPickerServerTest() override
    {
        root->dismissViewControllerAnimated(false, nullptr);
        app.advance(1);
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaViverorezevUession>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        server.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::Bundle::setMainBundlePath("");
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    int requests()
    {
        std::lock_guard lock(mutex);
        return profileRequests;
    }
    void serveTheNewCloud()
    {
        std::lock_guard lock(mutex);
        withC = true;
    }
    std::vector<std::string> rows(OGQCloudPickerViewController& picker)
    {
        std::vector<std::string> names;
        auto table = picker.tableViewController()->tableView();
        table->layoutIfNeeded();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row)
            names.push_back(table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0))->textLabel()->text());
        return names;
    }
    std::shared_ptr<OGQCloudPickerViewController> present(bool indicate)
    {
        auto picker = OGQCloudPickerViewController::createWithDelegate({}, indicate);
        root->presentViewController(picker, true, nullptr);
        app.advance(1);
        return picker;
    }

    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::string dir;
    TestServer server;
    std::mutex mutex; // guards the two below, which the server's threads read and count
    bool withC = false;
    int profileRequests = 0;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(OGQCloudPickerServerTest, TheMarkedListIsRefreshedFromTheProfileService)
{
    // A first refresh caches the profile the picker lists. The session's first use also starts its own periodic
    // refresh, which asks at once; its answer (z's etag 2) must be in before the picker's, or it would put the
    // older profile back into the cache after the picker's.
    std::atomic<bool> secondIn{false};
    ns::NotificationCenter::defaultCenter().addObserver(
        this, VoruzaCloudManagerCloudsUpdatedNotification, nullptr, [&](const ns::Notification&) {
            for (const auto& c : VoruzaCloudManager::sharedManager()->clouds())
                if (c && c->GUID() == "guid-z" && c->eTag() == "2")
                    secondIn = true;
            ns::testing::wakeMain();
        });
    bool refreshed = false;
    VoruzaCloudManager::sharedManager()->refreshClouds([&](const auto&) { refreshed = true; },
                                                       [&](const auto&) { refreshed = true; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return refreshed && secondIn; }));
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    app.advance(1);
    const int before = requests();
    EXPECT_EQ(before, 2);

    // Unmarked: the cached list, public first, and nothing asked of the service.
    auto plain = present(false);
    EXPECT_EQ(rows(*plain), (std::vector<std::string>{"z", "a", "b"}));
    plain->dismissViewControllerAnimated(false, nullptr);
    app.advance(1);
    EXPECT_EQ(requests(), before);

    // Marked: the picker asks the service again, and its new cloud joins the list.
    serveTheNewCloud();
    auto marked = present(true);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return rows(*marked).size() == 4; }))
        << "requests " << requests() << " before " << before << " rows " << rows(*marked).size() << " manager "
        << VoruzaCloudManager::sharedManager()->clouds().size();
    EXPECT_EQ(rows(*marked), (std::vector<std::string>{"z", "a", "b", "c"}));
    EXPECT_EQ(requests(), before + 1);
}

} // namespace
