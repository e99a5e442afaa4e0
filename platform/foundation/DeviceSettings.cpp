#include "platform/foundation/DeviceSettings.h"

#include <mutex>
#include <optional>
#include <sstream>
#include <sys/utsname.h>
#include <vector>

namespace ns {
namespace {

struct Settings {
    std::mutex mutex;
    std::optional<std::string> model;
    std::string systemName = "Linux";
    std::string systemVersion = "0";
};

Settings& settings()
{
    static Settings s;
    return s;
}

std::vector<long> components(const std::string& version)
{
    std::vector<long> out;
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) {
        long v = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                break;
            v = v * 10 + (c - '0');
            if (v > 1000000)
                break;
        }
        out.push_back(v);
    }
    return out;
}

} // namespace

std::string DeviceSettings::modelIdentifier()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    if (s.model)
        return *s.model;
    utsname name{};
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
}

void DeviceSettings::setModelIdentifier(std::string model)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.model = std::move(model);
}

std::string DeviceSettings::systemName()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.systemName;
}

void DeviceSettings::setSystemName(std::string name)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.systemName = std::move(name);
}

std::string DeviceSettings::systemVersion()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.systemVersion;
}

void DeviceSettings::setSystemVersion(std::string version)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.systemVersion = std::move(version);
}

bool DeviceSettings::isOperatingSystemAtLeastVersion(const std::string& version)
{
    auto have = components(systemVersion());
    auto want = components(version);
    for (std::size_t i = 0; i < std::max(have.size(), want.size()); ++i) {
        long a = i < have.size() ? have[i] : 0;
        long b = i < want.size() ? want[i] : 0;
        if (a != b)
            return a > b;
    }
    return true;
}

void DeviceSettings::reset()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.model.reset();
    s.systemName = "Linux";
    s.systemVersion = "0";
}

} // namespace ns
