/*
 * Lists the machine's network interfaces under fixed device names: the Wi-Fi one becomes "en0" and
 * the cellular one "pdp_ip0", other names staying as they are. The names to match and an optional
 * replacement source for the list sit in one mutex-guarded settings object, written by the setters
 * and copied at each listing.
 */
#include "platform/net/NetworkInterfaces.h"

#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ns {

namespace {

struct Settings {
    std::mutex mutex;
    std::string wifi;
    std::string cellular;
    InterfaceAddressSource source;
};

Settings& settings()
{
    // Never destroyed, so it stays usable while other static objects are torn down at exit.
    static auto* s = new Settings;
    return *s;
}

std::optional<std::vector<InterfaceAddress>> hostInterfaceAddresses()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::vector<InterfaceAddress> out;
    // The system gives one entry per address, so an interface can appear several times under the
    // same name.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        InterfaceAddress entry;
        entry.name = a->ifa_name ? a->ifa_name : "";
        entry.up = (a->ifa_flags & IFF_UP) != 0;
        entry.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // An interface entry may have no address at all.
        int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
        entry.family = family == AF_INET     ? InterfaceAddress::Family::IPv4
                       : family == AF_INET6  ? InterfaceAddress::Family::IPv6
                       : family == AF_PACKET ? InterfaceAddress::Family::Link
                                             : InterfaceAddress::Family::Other;
        out.push_back(std::move(entry));
    }
    freeifaddrs(list);
    return out;
}

} // namespace

void setDeviceInterfaceNames(std::string wifiInterface, std::string cellularInterface)
{
    std::lock_guard lock(settings().mutex);
    settings().wifi = std::move(wifiInterface);
    settings().cellular = std::move(cellularInterface);
}

void setInterfaceAddressSource(InterfaceAddressSource source)
{
    std::lock_guard lock(settings().mutex);
    settings().source = std::move(source);
}

std::optional<std::vector<InterfaceAddress>> deviceInterfaceAddresses()
{
    std::string wifi, cellular;
    InterfaceAddressSource source;
    {
        // The lock covers only the copying, so a source may itself call the setters without
        // deadlock.
        std::lock_guard lock(settings().mutex);
        wifi = settings().wifi;
        cellular = settings().cellular;
        source = settings().source;
    }
    auto list = source ? source() : hostInterfaceAddresses();
    if (!list) {
        return std::nullopt;
    }
    auto isCellular = [&](const std::string& name) {
        // With no name configured, any name starting with "wwan" counts, such as "wwan0"; a
        // configured name must match exactly.
        return cellular.empty() ? name.rfind("wwan", 0) == 0 : name == cellular;
    };
    // With no name configured, the first suitable entry in list order wins: of lo, eth0 and wlan0,
    // all up, eth0 is taken.
    if (wifi.empty()) {
        for (const InterfaceAddress& a : *list) {
            if (a.up && !a.loopback && !isCellular(a.name)) {
                wifi = a.name;
                break;
            }
        }
    }
    for (InterfaceAddress& a : *list) {
        // Cellular is tested first, so an interface configured as both becomes "pdp_ip0".
        if (isCellular(a.name)) {
            a.name = "pdp_ip0";
        } else if (!wifi.empty() && a.name == wifi) {
            a.name = "en0";
        }
    }
    return list;
}

} // namespace ns
