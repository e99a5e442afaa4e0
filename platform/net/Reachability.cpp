/*
 * Works out reachability flags from the kernel's route tables and interface flags, and holds two
 * pieces of process-wide state, the installed provider and the change handlers, each behind its
 * own mutex. Installing a provider fills the slot first and notifies second, so a handler that
 * asks for the provider finds the new one. Handlers run on the thread that reports the change,
 * after the locks taken here are released.
 */
#include "platform/net/Reachability.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace ns {

namespace {

// These outlive static destruction on purpose: a worker queue may still ask for the provider, or run
// a change handler, while the process exits.
std::mutex& providerMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<ReachabilityProvider>& providerSlot()
{
    static auto* provider = new std::shared_ptr<ReachabilityProvider>;
    return *provider;
}

bool interfaceIsUp(const std::string& name)
{
    // The socket is only a handle for the ioctl; nothing is sent through it.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    // At most IFNAMSIZ - 1 bytes go into a zeroed struct, so the name stays terminated whatever
    // its length.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    bool up =
        ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) && !(request.ifr_flags & IFF_LOOPBACK);
    close(fd);
    return up;
}

// Interfaces that carry a default route, IPv4 then IPv6.
std::vector<std::string> defaultRouteInterfaces()
{
    std::vector<std::string> names;
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line); // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refs, use, metric, mask;
        fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask;
        if (destination == "00000000" && mask == "00000000")
            names.push_back(name);
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, next, metric, refs, use, flags, name;
        fields >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> refs >> use >> flags >> name;
        if (destination == std::string(32, '0') && prefix == "00" && name != "lo")
            names.push_back(name);
    }
    return names;
}

class SystemReachabilityProvider : public ReachabilityProvider {
public:
    std::uint32_t flagsForHost(const std::string& host) override
    {
        // The machine itself is reached without any route.
        if (host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]")
            return kReachabilityFlagsReachable | kReachabilityFlagsIsLocalAddress | kReachabilityFlagsIsDirect;
        // Other hosts are not looked up, so they get the same flags as an empty name. Zero means
        // that no default route is usable.
        std::uint32_t flags = 0;
        for (const auto& name : defaultRouteInterfaces()) {
            if (!interfaceIsUp(name))
                continue;
            // Flags add up over the routes: with eth0 and wwan0 both up the result is Reachable |
            // IsWWAN. An interface listed twice changes nothing.
            flags |= kReachabilityFlagsReachable;
            if (name.rfind("wwan", 0) == 0)
                flags |= kReachabilityFlagsIsWWAN;
        }
        return flags;
    }
};

} // namespace

std::shared_ptr<ReachabilityProvider> systemReachabilityProvider()
{
    static auto* provider = new std::shared_ptr<ReachabilityProvider>(std::make_shared<SystemReachabilityProvider>());
    return *provider;
}

std::shared_ptr<ReachabilityProvider> reachabilityProvider()
{
    std::lock_guard lock(providerMutex());
    // The slot is filled on first use, so installing a null provider brings the system one back at
    // the next call.
    if (!providerSlot())
        providerSlot() = systemReachabilityProvider();
    return providerSlot();
}

void setReachabilityProvider(std::shared_ptr<ReachabilityProvider> provider)
{
    {
        // The lock ends before the handlers run, because one that calls reachabilityProvider()
        // takes this same non-recursive mutex.
        std::lock_guard lock(providerMutex());
        providerSlot() = std::move(provider);
    }
    reachabilityMayHaveChanged();
}

std::uint32_t SettableReachabilityProvider::flagsForHost(const std::string&)
{
    return flags_;
}

namespace {

struct Handlers {
    std::mutex mutex;
    // Handles count up from 1, and a removed one is not handed out again.
    int next = 1;
    std::map<int, std::function<void()>> handlers;
};

Handlers& handlers()
{
    static auto* instance = new Handlers;
    return *instance;
}

} // namespace

int addReachabilityChangeHandler(std::function<void()> handler)
{
    std::lock_guard lock(handlers().mutex);
    handlers().handlers[handlers().next] = std::move(handler);
    return handlers().next++;
}

void removeReachabilityChangeHandler(int handle)
{
    std::lock_guard lock(handlers().mutex);
    handlers().handlers.erase(handle);
}

void reachabilityMayHaveChanged()
{
    // Handlers are called from a copy, in the order they were added, so they can add or remove
    // handlers without deadlock. One removed after the copy was made still runs in this round.
    std::vector<std::function<void()>> current;
    {
        std::lock_guard lock(handlers().mutex);
        for (auto& [handle, handler] : handlers().handlers)
            current.push_back(handler);
    }
    for (auto& handler : current)
        handler();
}

void SettableReachabilityProvider::setFlags(std::uint32_t flags)
{
    // Storing does not notify; fireChange does that, so a test can set flags several times and
    // report one change.
    flags_ = flags;
}

} // namespace ns
