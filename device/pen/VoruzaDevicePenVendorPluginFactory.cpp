/*
 * Keeps one process-wide map from entry name to plug-in maker. No maker runs here: entries()
 * copies the map under the lock, so a caller runs the makers after the lock is released, and they
 * may register or unregister without a deadlock.
 */
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"

#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex mutex; // guards entries
    std::map<std::string, VoruzaDevicePenVendorPluginFactory::Entry> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

void VoruzaDevicePenVendorPluginFactory::registerEntry(const std::string& name, Entry entry)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries[name] = std::move(entry);
}

void VoruzaDevicePenVendorPluginFactory::unregisterEntry(const std::string& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.erase(name);
}

std::vector<std::pair<std::string, VoruzaDevicePenVendorPluginFactory::Entry>>
VoruzaDevicePenVendorPluginFactory::entries()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return {r.entries.begin(), r.entries.end()};
}

std::string VoruzaDevicePenVendorPluginFactory::pluginNameForEntry(const std::string& name)
{
    const std::string prefix = kEntryPrefix;
    // The tag must not be empty: "createPenPlugin_ab" gives "VoruzaDevicePenVendorPlugin_ab",
    // while "createPenPlugin_" alone gives an empty string.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return {};
    return kPluginPrefix + name.substr(prefix.size());
}
