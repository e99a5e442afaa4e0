/*
 * Drives the shared network object through a settable reachability provider and checks the state
 * it takes and how often observers are told. A case sets the provider's flags and then posts the
 * change notification itself, since the flags alone do not move the state. The sender of the
 * notification matters: the object listens to its own monitor.
 */
#include "sharedui/base/OGQNetwork.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/testing/FreshProcess.h"
#include "platform/net/Reachability.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OGQNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { ns::setReachabilityProvider(reachability); }
    void TearDown() override
    {
        // The observing block holds this fixture and writes to its list, while the instance may
        // outlive the case, so the observer must go first.
        classObject->removeObserver(this);
        ns::setReachabilityProvider(nullptr);
    }
    // What the monitor posts on the main thread after each change it hears.
    static void report(const void* monitor)
    {
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityChangedNotification,
                                                                     monitor);
    }
    void observe()
    {
        classObject->addObserver(this, "instance.networkState", [this](const std::string&, ns::Object&) {
            // Records the state read back from the instance at the time of the notice, not a value
            // carried by the notice.
            told.push_back(OGQNetwork::instance()->networkState());
        });
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<ns::ClassObject> classObject = ns::ClassObject::named("OGQNetwork");
    std::vector<std::int64_t> told;
};

// The instance lives as long as its process: the case runs in a process of its own, where the observation is what
// makes it, whatever ran before it in this one.
TEST_F(OGQNetworkTest, ObservingTheClassPathMakesTheInstanceAndHearsEveryReport)
{
    ns::testing::inFreshProcess([this] {
        // The flags come before observing, because the new instance takes its first state from
        // them: WiFi is expected below before anything is reported.
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        observe();
        auto network = OGQNetwork::instance();
        ASSERT_TRUE(network->internetReach());
        EXPECT_EQ(network->networkState(), OGQNetwork::WiFi);

        // Drops whatever was heard while the instance was being made, so that just the two reports
        // count.
        told.clear();
        report(network->internetReach().get());
        report(network->internetReach().get());
        EXPECT_EQ(told, (std::vector<std::int64_t>{1, 1})) << "an unchanged state is told again";
    });
}

TEST_F(OGQNetworkTest, TheMonitorsStatusSetsTheState)
{
    auto network = OGQNetwork::instance();
    const void* monitor = network->internetReach().get();
    observe();
    const struct {
        std::uint32_t flags;
        std::int64_t state;
    } cases[] = {
        {ns::kReachabilityFlagsReachable, OGQNetwork::WiFi},
        {ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsIsWWAN, OGQNetwork::Cellular},
        {0, OGQNetwork::None},
        {ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsConnectionRequired, OGQNetwork::None},
    };
    for (const auto& c : cases) {
        reachability->setFlags(c.flags);
        report(monitor);
        EXPECT_EQ(network->networkState(), c.state) << c.flags;
    }
    // One notice for each report, although the last two cases both end in None.
    EXPECT_EQ(told.size(), 4u);

    told.clear();
    // These flags would give WiFi, so a notice wrongly accepted would show as a change from the
    // None left by the last case.
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    auto other = VoruzaNetworkReachability::reachabilityForInternetConnection();
    report(other.get());
    report(nullptr);
    EXPECT_EQ(network->networkState(), OGQNetwork::None) << "another monitor's notice is not ours";
    EXPECT_TRUE(told.empty());
}

} // namespace
