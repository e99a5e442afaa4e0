#include "analytics/RVQDeviceInfo.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/ui/kernel/Screen.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>

namespace {

std::string machine()
{
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    return names.machine;
}

std::string replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

} // namespace

const RVQDeviceInfo::Values& RVQDeviceInfo::values() const
{
    std::call_once(once_, [this] {
        auto bundle = ns::Bundle::mainBundle();
        Values& v = values_;
        v.name = bundle->infoValue("CFBundleName").stringOr();
        v.version = bundle->infoValue("CFBundleVersion").stringOr();
        v.shortVersion = bundle->infoValue("CFBundleShortVersionString").stringOr();
        v.pageName = v.name + (v.version.empty() ? "" : "/" + v.version);
        v.applicationID = v.name + (v.shortVersion.empty() ? "" : " " + v.shortVersion) +
                          (v.version.empty() ? "" : " (" + v.version + ")");
        v.userAgent = ns::format("Mozilla/5.0 (%@; CPU OS %@ like Mac OS X; %@)",
                                 {ns::Device::modelIdentifier(), replaced(ns::Device::systemVersion(), '.', '_'),
                                  replaced(ns::Locale::currentLocaleIdentifier(), '_', '-')});
        v.platform = machine();
        auto screen = ui::Screen::mainScreen();
        v.resolution = ns::format("%.0fx%.0f", {screen->bounds().size.width * screen->scale(),
                                                screen->bounds().size.height * screen->scale()});
        auto carrier = ns::Device::carrierName();
        v.carrier = carrier && !carrier->empty() ? *carrier : "Unknown";
        v.operatingSystem = ns::format("iOS %@", {ns::Device::systemVersion()});
    });
    return values_;
}

std::int64_t RVQGetTimeSince1970()
{
    return std::int64_t(std::floor(ns::clockDate().timeIntervalSince1970()));
}
