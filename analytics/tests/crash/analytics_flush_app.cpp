// The crash test's program. "queue <bundle> <first> <count>" queues actions with the context data n = first
// .. first + count - 1, printing "QUEUED <n>" once each one's insert is done, then "READY"; "drain <bundle>"
// opts in and waits until the hit queue is empty, printing "DRAINED". The driver kills it at will. These two
// keep the lifecycle's session alive, so that only the actions are queued.
// "session <bundle> first" launches the application (a "Lifecycle" hit), starts the timed action "Edit" and
// prints "READY" once both are stored, then waits to be killed; "session <bundle> next" launches again, ends
// "Edit", waits until every hit has gone and prints "SENT".
#include "analytics/RVQMobile.h"
#include "platform/ui/kernel/Application.h"
#include "platform/foundation/files/Bundle.h"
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
        std::fprintf(stderr, "usage: %s queue|drain|session <bundle> [first count | first|next]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    ns::Bundle::setMainBundlePath(argv[2]);
    // The driver's server is on this machine: the machine's own routes do not matter.
    ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
    RVQMobile::runOnLoad();

    if (mode == "session" && argc == 4) {
        const std::string phase = argv[3];
        ui::Application::sharedApplication()->launch();
        if (phase == "first") {
            RVQMobile::trackTimedActionStart("Edit", nullptr);
            while (!RVQMobile::trackingTimedActionExists("Edit"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            (void)RVQMobile::lifetimeValue();        // the processing queue has run the start task
            (void)RVQMobile::trackingGetQueueSize(); // and the hit is stored
            std::printf("READY\n");
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        (void)RVQMobile::lifetimeValue(); // the start task has looked at the previous run
        RVQMobile::trackTimedActionEnd("Edit", nullptr);
        while (RVQMobile::trackingTimedActionExists("Edit"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        (void)RVQMobile::lifetimeValue();
        while (RVQMobile::trackingGetQueueSize() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::printf("SENT\n");
        std::fflush(stdout);
        return 0;
    }
    RVQMobile::keepLifecycleSessionAlive();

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
