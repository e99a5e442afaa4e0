#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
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
class VoruzaAppLibraryItem : public std::enable_shared_from_this<VoruzaAppLibraryItem> {
public:
    using Ptr = std::shared_ptr<VoruzaAppLibraryItem>;
    using ItemsCompletion = std::function<void(const std::vector<Ptr>& items, const std::string& description)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using ImageCompletion = std::function<void(const cg::Image& icon)>;
    using FlagCompletion = std::function<void(bool shouldDownload)>;

    // The icon's side in points: a tablet's tile, else a phone's row.
    static constexpr double kPadIconSide = 90, kPhoneIconSide = 60;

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

    // The icon, from the catalogue cache while the server's "last-modified" holds, else downloaded, scaled to the
    // device's side and cached; kept in thumbnailImage. Every block runs on the main queue; either may be absent.
    void downloadThumbnailWithRequestPriority(long priority, ImageCompletion onCompletion, ErrorBlock onError);
    // Whether the cached icon is stale: a HEAD of the icon whose "last-modified" differs from the cached one, or
    // either is missing.
    void shouldDownloadAppThumbnailWithMetadataDictionary(const ns::DictionaryPtr& cachedHeaders,
                                                          FlagCompletion onCompletion, ErrorBlock onError);
    // Only an http or https icon is fetched, and only an image body is kept: anything else is an error and leaves
    // the cache as it was, so the next load asks again.
    void downloadThumbnailFromServerWithRequestPriority(long priority, ImageCompletion onCompletion,
                                                        ErrorBlock onError);
    // The image redrawn, not opaque, at that size in points at the screen's scale.
    static cg::Image imageWithImage(const cg::Image& image, cg::Size size);

    // "<scheme>://", the address the installed application answers to.
    std::string openURLString() const;
    // Whether the platform can open that address (the application is installed).
    bool canOpenApplication() const;
    // "Open" when the application is installed, else "Learn More".
    std::string downloadOpenButtonTitleLabel() const;
    // The button text of an application that is not installed.
    static std::string learnMoreTitle();
};
