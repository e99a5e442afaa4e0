// The loopback market for a program under test: `market_loopback_server [assets] [--plain]` serves that many
// assets (60 by default, titled long and non-Latin in turn unless --plain) twenty to a page, with their
// thumbnails, renditions in each asset's own colour, creators with avatars, categories with sub-categories and
// the downloaded listing. It prints "port <n>", then "request <method> <path and query>" for every request as it
// comes. Lines on its standard input switch failures: "fail-page <n>" answers that listing page 500 (0: none),
// "fail-copies on" or "fail-copies off" answers every copy 500 or not, "downloads <n>" lists that many assets as
// the user's downloads (5 until told), "pictures <n> <served|html|empty|cut>" answers every picture of asset n with
// status 200 and its picture, an HTML page, nothing or its first half; each is acknowledged by "ok <line>".
// It ends when its standard input closes.
#include "ui/market/testing/MarketServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex outputMutex; // guards stdout: requests are printed from the server's threads

void say(const std::string& line)
{
    std::lock_guard lock(outputMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 60;
    auto titles = voruza::testing::MarketServer::Titles::LongAndNonLatin;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plain") == 0)
            titles = voruza::testing::MarketServer::Titles::Plain;
        else
            count = std::atoi(argv[i]);
    }
    voruza::testing::MarketServer server;
    server.setCatalogue(count, titles);
    server.setObserver([](const voruza::testing::MarketRequest& request) {
        say("request " + request.method + " " + request.target());
    });
    say("port " + std::to_string(server.port()));
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, value;
        words >> command >> value;
        if (command == "fail-page")
            server.setFailingPage(std::atoi(value.c_str()));
        else if (command == "fail-copies")
            server.setFailingCopies(value == "on");
        else if (command == "downloads")
            server.setDownloadCount(std::atoi(value.c_str()));
        else if (command == "pictures") {
            using Body = voruza::testing::MarketAnswer::Body;
            std::string kind;
            words >> kind;
            const Body body = kind == "html"    ? Body::HTMLPage
                              : kind == "empty" ? Body::Absent
                              : kind == "cut"   ? Body::CutShort
                                                : Body::Served;
            if (kind != "served" && body == Body::Served)
                continue; // an unknown kind changes nothing, and is not acknowledged
            server.setPictureAnswer(std::atoi(value.c_str()), body);
        } else
            continue;
        say("ok " + line);
    }
    server.setObserver({});
    return 0;
}
