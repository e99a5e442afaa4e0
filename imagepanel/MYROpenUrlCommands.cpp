/*
 * Hands addresses to the shared application, trying another application's address first and the
 * web page second, and logs a warning when neither string forms an address.
 */
#include "imagepanel/MYROpenUrlCommands.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/kernel/Application.h"

void MYROpenUrlCommands::openUrlWithApp(const std::string& appUrl, const std::string& webPage)
{
    auto app = ui::Application::sharedApplication();
    // Once canOpenURL agrees, the web page is no longer tried, whatever openURL returns.
    if (auto url = ns::URL::URLWithString(appUrl); url && app->canOpenURL(url->absoluteString())) {
        app->openURL(url->absoluteString());
        return;
    }
    auto web = ns::URL::URLWithString(webPage);
    if (!web) {
        ns::logWarning("A link was not opened: neither its application address nor its web page forms an address");
        return;
    }
    openUrlInBrowser(*web);
}

void MYROpenUrlCommands::openUrlInBrowser(const ns::URL& url)
{
    if (!ui::Application::sharedApplication()->openURL(url.absoluteString()))
        ns::logWarning("A link was not opened: nothing here opens its kind of address");
}
