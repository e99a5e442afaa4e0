#include "platform/foundation/Device.h"

#include <sys/utsname.h>

#include <cctype>
#include <mutex>
#include <optional>

namespace ns {

namespace {

struct Settings {
    std::mutex mutex;
    std::optional<std::string> model;
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<Device::Idiom> idiom;
    std::optional<std::string> carrier;
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

std::string machine()
{
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    return names.machine;
}

} // namespace

std::string Device::modelIdentifier()
{
    std::lock_guard lock(settings().mutex);
    return settings().model.value_or(machine());
}

void Device::setModelIdentifier(std::string identifier)
{
    std::lock_guard lock(settings().mutex);
    settings().model = std::move(identifier);
}

Device::Idiom Device::userInterfaceIdiom()
{
    std::lock_guard lock(settings().mutex);
    return settings().idiom.value_or(Idiom::Pad);
}

void Device::setUserInterfaceIdiom(Idiom idiom)
{
    std::lock_guard lock(settings().mutex);
    settings().idiom = idiom;
}

std::string Device::systemName()
{
    std::lock_guard lock(settings().mutex);
    return settings().name.value_or("Linux");
}

void Device::setSystemName(std::string name)
{
    std::lock_guard lock(settings().mutex);
    settings().name = std::move(name);
}

std::string Device::systemVersion()
{
    std::lock_guard lock(settings().mutex);
    // The newest system the program checks for is 9.0; a desktop counts as at least that.
    return settings().version.value_or("9.0");
}

void Device::setSystemVersion(std::string version)
{
    std::lock_guard lock(settings().mutex);
    settings().version = std::move(version);
}

std::optional<std::string> Device::carrierName()
{
    std::lock_guard lock(settings().mutex);
    return settings().carrier;
}

void Device::setCarrierName(std::optional<std::string> name)
{
    std::lock_guard lock(settings().mutex);
    settings().carrier = std::move(name);
}

int Device::compareVersions(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
            x = x * 10 + (std::isdigit(static_cast<unsigned char>(a[i])) ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.')
            y = y * 10 + (std::isdigit(static_cast<unsigned char>(b[j])) ? b[j] - '0' : 0), ++j;
        if (x != y)
            return x < y ? -1 : 1;
        ++i, ++j;
    }
    return 0;
}

void Device::reset()
{
    std::lock_guard lock(settings().mutex);
    settings().model.reset();
    settings().name.reset();
    settings().version.reset();
    settings().idiom.reset();
    settings().carrier.reset();
    resetOrientation();
}

} // namespace ns
