#include "platform/host/testing/HostOnXvfb.h"

#include "platform/foundation/testing/Command.h"
#include "platform/host/DesktopHost.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <SDL.h>

#include <cstdlib>

namespace desktop::testing {

HostOnXvfb::HostOnXvfb(ui::testing::ApplicationScope& scope) : scope_(scope)
{
    if (!available())
        return;
    if (const char* old = std::getenv("DISPLAY"))
        oldDisplay_ = old;
    setenv("DISPLAY", server_.display().c_str(), 1);
    host_ = DesktopHost::start(&failure_);
}

HostOnXvfb::~HostOnXvfb()
{
    host_.reset();
    if (!available())
        return;
    if (oldDisplay_)
        setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

void HostOnXvfb::pump(double seconds)
{
    for (double t = 0; t < seconds; t += 0.02) {
        SDL_WaitEventTimeout(nullptr, 1);
        scope_.advance(0.02);
        if (host_)
            host_->tick();
    }
}

bool HostOnXvfb::pumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 300 && !done(); ++i)
        pump(0.02);
    return done();
}

void HostOnXvfb::xdotool(const std::string& arguments) const
{
    ns::testing::run("DISPLAY=" + server_.display() + " xdotool " + arguments);
}

} // namespace desktop::testing
