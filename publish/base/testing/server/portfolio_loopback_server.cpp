// The loopback portfolio network for a program under test: `portfolio_loopback_server [pages] [per-page]`
// serves that many search pages of projects (covers and owners included), prints "port <n>" and answers until
// its standard input closes, then prints each request's path and query, one a line.
#include "publish/base/testing/PortfolioServer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const int pages = argc > 1 ? std::atoi(argv[1]) : 3;
    const int perPage = argc > 2 ? std::atoi(argv[2]) : 12;
    publish_testing::PortfolioServer server;
    for (int p = 1; p <= pages; ++p) {
        server.setProjectsPage(p, (p - 1) * perPage + 1, perPage);
        for (int i = 0; i < perPage; ++i) {
            const int id = (p - 1) * perPage + 1 + i;
            server.setUser("owner" + std::to_string(id), "Artist " + std::to_string(id));
        }
    }
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const auto& request : server.requests()) {
        std::string query;
        for (const auto& [key, value] : request.query)
            query += (query.empty() ? "?" : "&") + key + "=" + value;
        std::printf("%s%s\n", request.path.c_str(), query.c_str());
    }
    return 0;
}
