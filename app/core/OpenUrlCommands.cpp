/*
 * Forwards links to MYROpenUrlCommands. Application links go on as plain strings, while a browser
 * link must first parse as a URL and is otherwise only logged.
 */
#include "app/core/OpenUrlCommands.h"

#include "imagepanel/MYROpenUrlCommands.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"

void OpenUrlCommands::openUrlWithApp(const std::string& appUrl, const std::string& webPage)
{
    MYROpenUrlCommands::openUrlWithApp(appUrl, webPage);
}

void OpenUrlCommands::openUrlInBrowser(const std::string& url)
{
    if (auto parsed = ns::URL::URLWithString(url))
        MYROpenUrlCommands::openUrlInBrowser(*parsed);
    else
        ns::logWarning("A link was not opened: it does not form an address");
}
