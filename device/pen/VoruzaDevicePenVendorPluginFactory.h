#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ns {
class Object;
}

// Where plug-ins are found: named entries registered by explicit calls at start-up (a static library's
// link may drop static initialisers). The pen manager calls every entry whose name begins with
// kEntryPrefix and keeps what is a plug-in; the plug-in's name is kPluginPrefix plus the entry's tag.
class VoruzaDevicePenVendorPluginFactory {
public:
    static constexpr const char* kEntryPrefix = "createPenPlugin_";
    static constexpr const char* kPluginPrefix = "VoruzaDevicePenVendorPlugin_";

    // Returns a new plug-in that is not started, or any other object.
    using Entry = std::function<std::shared_ptr<ns::Object>()>;

    // Replaces an entry of the same name.
    static void registerEntry(const std::string& name, Entry entry);
    static void unregisterEntry(const std::string& name);
    // Every entry, in name order.
    static std::vector<std::pair<std::string, Entry>> entries();
    // The plug-in name an entry makes: none for a name without the prefix or without a tag.
    static std::string pluginNameForEntry(const std::string& name);
};
