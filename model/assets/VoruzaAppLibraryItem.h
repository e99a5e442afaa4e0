#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Which devices an application of the catalogue runs on.
enum class VoruzaAppLibraryDeviceType : std::uint64_t { PadOnly = 0, PhoneOnly = 1, Both = 2 };

// One application of the app catalogue, built from a merged catalogue entry.
class VoruzaAppLibraryItem {
public:
    using Ptr = std::shared_ptr<VoruzaAppLibraryItem>;
    using ItemsCompletion = std::function<void(const std::vector<Ptr>& items, const std::string& description)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    static Ptr initWithData(const ns::Dictionary& entry);
    // The shared session's catalogue as items, one per merged entry in order; either block may be absent.
    static void appLibraryItemsFromPath(const std::string& path, long priority, ItemsCompletion onCompletion,
                                        ErrorBlock onError);
    // The device type of a "supportedDevices" list: pad names alone 0, phone and pod names alone 1, else 2.
    static VoruzaAppLibraryDeviceType deviceTypeForSupportedDevices(const ns::ArrayPtr& devices);

    std::string appId;
    std::string title;
    std::string artistName;
    std::string category;   // the category's display text
    std::string categoryId; // the category's key
    std::string urlScheme;  // without "://"
    std::string thumbnailPath;
    std::optional<cg::Image> thumbnailImage;
    std::string bundleIdentifier;
    VoruzaAppLibraryDeviceType supportedDeviceType = VoruzaAppLibraryDeviceType::Both;

    // "Title: %@, App ID: %@, Device: %li".
    std::string description() const;
};
