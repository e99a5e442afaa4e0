#pragma once

#include <string>

namespace ns {
class URL;
}

// Opens links in other applications. Main thread.
class OGQOpenUrl {
public:
    // The application's address when an installed application takes it, else the web page.
    static void openUrlWithApp(const std::string& appUrl, const std::string& webPage);
    static void openUrlInBrowser(const ns::URL& url);
};
