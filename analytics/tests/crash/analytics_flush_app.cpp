// The crash test's program. "queue <bundle> <first> <count>" queues actions with the context data n = first
// .. first + count - 1, printing "QUEUED <n>" once each one's insert is done, then "READY"; "drain <bundle>"
// opts in and waits until the hit queue is empty, printing "DRAINED". The driver kills it at will.
#include "analytics/RVQMobile.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/Reachability.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void waitUntilQueueSize(unsigned long size)
{
    while (RVQMobile::trackingGetQueueSize() < size)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s queue|drain <bundle> [first count]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    ns::Bundle::setMainBundlePath(argv[2]);
    // The driver's server is on this machine: the machine's own routes do not matter.
    ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
    RVQMobile::runOnLoad();

    if (mode == "queue" && argc == 5) {
        long first = std::atol(argv[3]), count = std::atol(argv[4]);
        RVQMobile::setPrivacyStatus(RVQMobilePrivacyStatusUnknown);
        unsigned long queued = RVQMobile::trackingGetQueueSize();
        for (long n = first; n < first + count; ++n) {
            RVQMobile::trackAction("flush", ns::Dictionary::create({{"n", std::to_string(n)}}));
            waitUntilQueueSize(++queued);
            std::printf("QUEUED %ld\n", n);
            std::fflush(stdout);
        }
        std::printf("READY\n");
        std::fflush(stdout);
        return 0;
    }
    if (mode == "drain") {
        RVQMobile::setPrivacyStatus(RVQMobilePrivacyStatusOptIn);
        while (RVQMobile::trackingGetQueueSize() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::printf("DRAINED\n");
        std::fflush(stdout);
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
