/*
 * Checks an address against a short list of schemes before handing it to xdg-open, and registers
 * the same list with the application.
 */
#include "platform/host/URLOpener.h"

#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/system/DesktopApplications.h"

#include <algorithm>
#include <cctype>

namespace desktop {

namespace {

// Entries must be lower case, since the check lowers an address's scheme before comparing.
const char* const kSchemes[] = {"http", "https", "mailto"};

bool allowedScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(std::begin(kSchemes), std::end(kSchemes), scheme) != std::end(kSchemes);
}

} // namespace

bool openURLInSystem(const std::string& url)
{
    // An address is one argument; one that could pass for an option or holds control characters is refused.
    if (!allowedScheme(url) || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20; })) {
        ns::logWarning("not opened: the address is not an http, https or mailto address");
        return false;
    }
    ns::ErrorPtr error;
    if (!ui::desktopapps::spawnDetached("xdg-open", {url}, &error)) {
        ns::logWarning("the desktop opener could not be started");
        return false;
    }
    // True means the opener was started, not that the address was opened.
    return true;
}

void installURLOpener(ui::Application& application)
{
    for (const char* scheme : kSchemes)
        application.registerURLScheme(scheme);
    application.setURLOpener([](const std::string& url) { return openURLInSystem(url); });
}

} // namespace desktop
