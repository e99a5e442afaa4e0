#pragma once

#include "kit/TWKAnyCommand.h"

#include <string>

namespace ns {
class URL;
}

// Opens links outside the program: another application's address when something here handles its scheme,
// else the web page.
class MYROpenUrlCommands : public TWKAnyCommand {
public:
    // A string that does not form an address opens nothing (the log says so); an application address that
    // does not form one falls back to the web page.
    static void openUrlWithApp(const std::string& appUrl, const std::string& webPage);
    static void openUrlInBrowser(const ns::URL& url);
};
