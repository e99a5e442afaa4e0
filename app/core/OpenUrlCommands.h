#pragma once

#include "app/model/AnyCommand.h"

#include <string>

// Opens links in another application or in the browser.
class OpenUrlCommands : public AnyCommand {
public:
    // The application's URL when some installed application handles it, else the web page.
    static void openUrlWithApp(const std::string& appUrl, const std::string& webPage);
    static void openUrlInBrowser(const std::string& url);
};
