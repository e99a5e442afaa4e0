#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ns {

// Reachability flags, as the platform's network configuration reports them.
enum ReachabilityFlags : std::uint32_t {
    kReachabilityFlagsTransientConnection = 1 << 0,
    kReachabilityFlagsReachable = 1 << 1,
    kReachabilityFlagsConnectionRequired = 1 << 2,
    kReachabilityFlagsIsLocalAddress = 1 << 16,
    kReachabilityFlagsIsDirect = 1 << 17,
    kReachabilityFlagsIsWWAN = 1 << 18,
};

// Whoever watches reachability hears here when the flags may have changed, whichever provider is installed.
int addReachabilityChangeHandler(std::function<void()> handler);
void removeReachabilityChangeHandler(int handle);
// Providers call this, on any thread, when their state may have changed.
void reachabilityMayHaveChanged();

// Where reachability comes from: the system's interfaces and routes, or a test's settings.
class ReachabilityProvider {
public:
    virtual ~ReachabilityProvider() = default;
    // The flags for reaching the internet at large (`host` empty) or a named host.
    virtual std::uint32_t flagsForHost(const std::string& host) = 0;
};

// The provider every monitor reads; the system one unless a test installed another. Installing one
// counts as a change.
std::shared_ptr<ReachabilityProvider> reachabilityProvider();
void setReachabilityProvider(std::shared_ptr<ReachabilityProvider> provider);

// The system's state: reachable when a default route uses an interface that is up and not loopback;
// cellular for wwan* interfaces.
std::shared_ptr<ReachabilityProvider> systemReachabilityProvider();

// A provider that tests set by hand and that fires changes when told.
class SettableReachabilityProvider : public ReachabilityProvider {
public:
    std::uint32_t flagsForHost(const std::string& host) override;
    void setFlags(std::uint32_t flags);
    void fireChange() { reachabilityMayHaveChanged(); }

private:
    std::atomic<std::uint32_t> flags_{kReachabilityFlagsReachable};
};

} // namespace ns
