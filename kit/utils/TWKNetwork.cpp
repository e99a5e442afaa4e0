#include "kit/utils/TWKNetwork.h"

#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"

bool TWKNetwork::wiFiAvailable()
{
    auto list = ns::deviceInterfaceAddresses();
    if (!list) {
        return false;
    }
    for (const auto& a : *list) {
        if (a.name == "en0" && a.family == ns::InterfaceAddress::Family::IPv4 && !a.loopback) {
            return true;
        }
    }
    return false;
}

bool TWKNetwork::cellularAvailable()
{
    auto list = ns::deviceInterfaceAddresses();
    if (!list) {
        return false;
    }
    for (const auto& a : *list) {
        if (a.name == "pdp_ip0") {
            return true;
        }
    }
    return false;
}

bool TWKNetwork::connectedToNetwork()
{
    // 0.0.0.0 is the default route: the internet at large.
    auto provider = ns::reachabilityProvider();
    if (!provider) {
        return false;
    }
    std::uint32_t flags = provider->flagsForHost("");
    return (flags & ns::kReachabilityFlagsReachable) && !(flags & ns::kReachabilityFlagsConnectionRequired);
}
