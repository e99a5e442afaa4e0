/*
 * Checks how TWKNetwork turns the platform's interface list and reachability flags into yes or no
 * answers. The tests swap in a fake interface source, device names or a reachability provider,
 * then ask the static queries. These hooks are shared by the whole process, so the fixture resets
 * them after each test; the last test relies on that, as it reads the host's own list.
 */
#include "kit/utils/TWKNetwork.h"

#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace {

using Family = ns::InterfaceAddress::Family;

ns::InterfaceAddress address(const char* name, Family family, bool up = true, bool loopback = false)
{
    return {name, family, up, loopback};
}

class NetworkTest : public ::testing::Test {
protected:
    // Without this reset a fake list or provider would still answer in the next test.
    void TearDown() override
    {
        ns::setInterfaceAddressSource({});
        ns::setDeviceInterfaceNames("", "");
        ns::setReachabilityProvider(nullptr);
    }
    // The lambda keeps its own copy of the list, so the source stays valid after the caller's
    // vector is gone. A nullopt plays a list that can't be read, which differs from an empty one.
    void install(std::optional<std::vector<ns::InterfaceAddress>> list)
    {
        ns::setInterfaceAddressSource([list] { return list; });
    }
};

TEST_F(NetworkTest, InterfacesStandForWiFiAndCellularByTheDeviceNames)
{
    // Wi-Fi needs an IPv4 address on an interface that is up: eth0 with only IPv6, or down, gives
    // false. Cellular needs less: wwan0 with a bare Link entry is enough.
    struct {
        const char* label;
        std::optional<std::vector<ns::InterfaceAddress>> list;
        bool wifi, cellular;
    } cases[] = {
        {"ethernet with IPv4",
         std::vector{address("lo", Family::IPv4, true, true), address("eth0", Family::Link),
                     address("eth0", Family::IPv4)},
         true, false},
        {"IPv6 only", std::vector{address("lo", Family::IPv4, true, true), address("eth0", Family::IPv6)}, false,
         false},
        {"cellular without address", std::vector{address("wwan0", Family::Link)}, false, true},
        {"cellular and wifi", std::vector{address("wwan0", Family::IPv4), address("wlan0", Family::IPv4)}, true, true},
        {"down interfaces are not Wi-Fi", std::vector{address("eth0", Family::IPv4, false)}, false, false},
        {"loopback only", std::vector{address("lo", Family::IPv4, true, true)}, false, false},
        {"list unreadable", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        install(c.list);
        EXPECT_EQ(TWKNetwork::wiFiAvailable(), c.wifi) << c.label;
        EXPECT_EQ(TWKNetwork::cellularAvailable(), c.cellular) << c.label;
    }

    // A setting picks the host interfaces explicitly.
    install(std::vector{address("eth0", Family::IPv4), address("wlan1", Family::IPv4), address("usb0", Family::Link)});
    // With these names set, wlan1 is reported as en0 and usb0 as pdp_ip0, while eth0 keeps its
    // host name.
    ns::setDeviceInterfaceNames("wlan1", "usb0");
    auto named = ns::deviceInterfaceAddresses();
    ASSERT_TRUE(named);
    EXPECT_EQ((*named)[0].name, "eth0");
    EXPECT_EQ((*named)[1].name, "en0");
    EXPECT_EQ((*named)[2].name, "pdp_ip0");
    EXPECT_TRUE(TWKNetwork::cellularAvailable());
}

TEST_F(NetworkTest, ConnectedToNetworkReadsTheReachabilityFlags)
{
    // The test keeps its own pointer so that it can change the flags after the provider is
    // installed.
    auto provider = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(provider);
    // ConnectionRequired outweighs Reachable, while IsWWAN changes nothing.
    struct {
        std::uint32_t flags;
        bool connected;
    } cases[] = {
        {ns::kReachabilityFlagsReachable, true},
        {ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsIsWWAN, true},
        {ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsConnectionRequired, false},
        {0, false},
    };
    for (const auto& c : cases) {
        provider->setFlags(c.flags);
        EXPECT_EQ(TWKNetwork::connectedToNetwork(), c.connected) << c.flags;
    }
}

TEST_F(NetworkTest, TheHostListIsReadable)
{
    auto list = ns::deviceInterfaceAddresses();
    ASSERT_TRUE(list);
    bool loopback = false;
    for (const auto& a : *list) {
        loopback = loopback || a.loopback;
    }
    EXPECT_TRUE(loopback);
}

} // namespace
