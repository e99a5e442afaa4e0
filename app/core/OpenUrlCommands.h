#pragma once

#include "kit/TWKAnyCommand.h"

#include <string>

// Opens links in another application or in the browser.
class OpenUrlCommands : public TWKAnyCommand {
public:
    // The application's URL when some installed application handles it, else the web page.
    static void openUrlWithApp(const std::string& appUrl, const std::string& webPage);
    static void openUrlInBrowser(const std::string& url);
};
