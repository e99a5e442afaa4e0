#include "sharedui/content/OGQOpenUrl.h"

#include "imagepanel/MYROpenUrlCommands.h"

// The image panel's commands already make this choice over the application's canOpenURL and openURL.
void OGQOpenUrl::openUrlWithApp(const std::string& appUrl, const std::string& webPage)
{
    MYROpenUrlCommands::openUrlWithApp(appUrl, webPage);
}

void OGQOpenUrl::openUrlInBrowser(const ns::URL& url)
{
    MYROpenUrlCommands::openUrlInBrowser(url);
}
