#include "platform/host/URLOpener.h"

#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

extern char** environ;

namespace desktop {

namespace {

const char* const kSchemes[] = {"http", "https", "mailto"};

bool allowedScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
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
    std::string program = "xdg-open";
    std::string argument = url;
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        ns::logWarning("the desktop opener could not be started");
        return false;
    }
    // Reaped when it ends, which the program does not wait for.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void installURLOpener(ui::Application& application)
{
    for (const char* scheme : kSchemes)
        application.registerURLScheme(scheme);
    application.setURLOpener([](const std::string& url) { return openURLInSystem(url); });
}

} // namespace desktop
