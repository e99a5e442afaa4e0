// The loopback app catalogue for a program under test: `catalogue_loopback_server [apps]` serves a catalogue of
// that many applications (six by default), the store's lookup of them and their icons, prints "port <n>" and
// answers until its standard input closes, then prints each request's method, path and query, one a line. Every
// few titles are long, accented or in a non-Latin script.
#include "model/assets/testing/CatalogueServer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 6;
    static const char* const categories[] = {"IDS_APPLIBRARY_CATEGORY_DRAWING", "IDS_APPLIBRARY_CATEGORY_PHOTOGRAPHY",
                                             "IDS_APPLIBRARY_CATEGORY_DESIGN", "IDS_APPLIBRARY_CATEGORY_VIDEO"};
    voruza::testing::CatalogueServer server;
    std::vector<voruza::testing::CatalogueApp> apps;
    for (int i = 0; i < count; ++i) {
        voruza::testing::CatalogueApp app;
        app.appId = std::to_string(100000 + i);
        static const char* const kinds[] = {"",
                                            " Studio — Édition Spéciale pour Tablettes et Écrans Larges",
                                            " Ñandú Crème Brûlée",
                                            " Ζωγραφική Τέχνη",
                                            " Рисование",
                                            " فنان"};
        app.title = "App " + std::to_string(i + 1) + kinds[i % 6];
        app.bundleId = "com.voruza.app" + std::to_string(i + 1);
        app.categoryId = categories[i % 4];
        app.urlScheme = "voruzaapp" + std::to_string(i + 1);
        app.artwork = server.iconURL(app.appId);
        apps.push_back(app);
    }
    server.setApps(apps);
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const auto& request : server.requests())
        std::printf("%s %s%s%s\n", request.method.c_str(), request.path.c_str(), request.query.empty() ? "" : "?",
                    request.query.c_str());
    return 0;
}
