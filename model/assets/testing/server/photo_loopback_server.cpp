// The loopback photo service for a program under test: `photo_loopback_server` serves the photo product's catalog
// with the browser's albums (30 with long and non-Latin names and their covers, "Everything" holding 150 photos of
// mixed sizes, "Nothing" holding none), every photo's renditions drawn in its own colour, and prints "port <n>"
// once it listens. Each line read from its standard input has it print the requests so far, one a line as
// "<method> <target>", then "end"; it stops when its standard input closes.
#include "model/assets/testing/PhotoServiceServer.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    voruza::testing::PhotoServiceServer server;
    const std::string catalog = "0123456789abcdef0123456789abcdef";
    server.addCatalog(catalog, "Lumaro", "lumaro");
    server.seedBrowserCatalog(catalog);
    const std::string url = server.url("/");
    const auto port = url.substr(url.rfind(':') + 1);
    std::printf("port %s\n", port.substr(0, port.find('/')).c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        for (const auto& request : server.requests())
            std::printf("%s %s\n", request.method.c_str(), request.target().c_str());
        std::printf("end\n");
        std::fflush(stdout);
    }
    return 0;
}
