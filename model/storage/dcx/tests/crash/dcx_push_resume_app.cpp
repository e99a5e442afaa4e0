// The kill test's program. "serve" runs the scripted storage server on the loopback address, prints "URL <base>"
// and then answers its driver's lines: "log <file>" writes "METHOD path status" of every request since the last "clear"
// to the file, once the server has taken and closed every connection of the pushers that have ended, and prints
// "LOGGED <count>" (or "BUSY" when a connection stayed open); "clear" forgets them.
// "push <composite folder> <base>" pushes the composite there once and prints "PUSHED", or "FAILED <error>" and exits
// 1; the driver kills it at will.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/net/Reachability.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int serve()
{
    voruza::testing::ScriptedStorageServer server;
    server.setRecordsBodies(false);
    server.enableStore();
    server.storeDirectory("/assets/g");
    std::printf("URL %s\n", server.baseURL().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("log ", 0) == 0) {
            // The driver asks once the pusher has ended: a request the killed pusher finished sending is
            // recorded once the server has read it, and every one it began is read once its connection closes.
            if (!server.waitUntilQuiet(std::chrono::seconds(30))) {
                std::printf("BUSY\n");
                std::fflush(stdout);
                continue;
            }
            auto requests = server.requests();
            std::ofstream out(line.substr(4));
            for (const auto& r : requests)
                out << r.method << " " << r.path << " " << r.status << "\n";
            std::printf("LOGGED %zu\n", requests.size());
        } else if (line == "clear") {
            server.clearRequests();
            std::printf("CLEARED\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

int push(const std::string& folder, const std::string& base)
{
    ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
    ns::testing::FileRoots::use(folder + "-roots");
    voruza::testing::AuthScope auth;
    auth.signIn("user@VoruzaID", "token-1");
    auto endpoint = VoruzaCloudEndpoint::create();
    endpoint->setServiceType(4);
    for (const char* id : {"files", "archive", "assets", "libraries"})
        endpoint->addServiceSchemaId(id, ns::URL::URLWithString(base));
    auto session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
    auto composite = VoruzaDCXComposite::createWithPath(folder, nullptr, nullptr);
    if (!composite) {
        std::printf("FAILED no composite at %s\n", folder.c_str());
        return 1;
    }
    ns::ErrorPtr error;
    bool pushed = VoruzaDCXCompositeXfer::pushComposite(composite, false, session, 0, &error);
    session->stopOngoingConnectionTimer();
    if (!pushed) {
        std::printf("FAILED %s\n", error ? error->description().c_str() : "(no error)");
        return 1;
    }
    std::printf("PUSHED\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 2)
        return serve();
    if (mode == "push" && argc == 4)
        return push(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s serve | push <composite folder> <base URL>\n", argv[0]);
    return 2;
}
