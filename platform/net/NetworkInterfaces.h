#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ns {

// One address of a network interface, as getifaddrs lists it.
struct InterfaceAddress {
    enum class Family { IPv4, IPv6, Link, Other };
    std::string name;
    Family family = Family::Other;
    bool up = false;
    bool loopback = false;
};

// The host's interface addresses under the device's names: the host interface that stands for Wi-Fi is
// called "en0", the cellular one "pdp_ip0"; others keep their host names. Empty when the list cannot be read.
std::optional<std::vector<InterfaceAddress>> deviceInterfaceAddresses();

// Which host interfaces stand for "en0" and "pdp_ip0". Empty names select the default rule: a wwan*
// interface is "pdp_ip0", and the first other interface that is up and not loopback is "en0".
void setDeviceInterfaceNames(std::string wifiInterface, std::string cellularInterface);

// Where the host list comes from (getifaddrs unless a test installs its own); an empty function restores it.
using InterfaceAddressSource = std::function<std::optional<std::vector<InterfaceAddress>>()>;
void setInterfaceAddressSource(InterfaceAddressSource source);

} // namespace ns
