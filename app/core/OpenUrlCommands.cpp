#include "app/core/OpenUrlCommands.h"

#include "platform/ui/Application.h"

void OpenUrlCommands::openUrlWithApp(const std::string& appUrl, const std::string& webPage)
{
    auto app = ui::Application::sharedApplication();
    if (app->canOpenURL(appUrl))
        app->openURL(appUrl);
    else
        app->openURL(webPage);
}

void OpenUrlCommands::openUrlInBrowser(const std::string& url)
{
    ui::Application::sharedApplication()->openURL(url);
}
