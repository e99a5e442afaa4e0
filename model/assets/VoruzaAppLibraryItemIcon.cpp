// The catalogue item's icon (cache, revalidation, download) and its button title.
#include "model/assets/VoruzaAppLibraryItem.h"

#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/network/base/VoruzaKitResources.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The icon and its headers are read and written with this same option, so that a read looks where
// the store put them.
constexpr VoruzaCommonCacheOptions kIconDiskOnly = VoruzaCommonCacheOptionDisk;

// Domain and code are the same for each failure made here; only the details text tells a bad
// address, a body that is no image and a failed store apart.
ns::ErrorPtr iconError(const std::string& details)
{
    auto info = ns::Dictionary::create({{VoruzaErrorDetailsStringKey, ns::Value(details)}});
    return ns::Error::create(VoruzaAssetErrorDomain, 2, info);
}

// The icon's entries are keyed by the id's number; ids reach items only as digits.
std::string numberKey(const std::string& appId)
{
    // Leading zeros fall away, so "00123" and "123" both give "123". A number too large for long
    // long stops at its maximum, yet two such ids stay apart in the cache, because the entry also
    // lies under the full appId.
    return std::to_string(std::strtoll(appId.c_str(), nullptr, 10));
}

std::string iconLastModified(const ns::DictionaryPtr& headers)
{
    // Missing headers give an empty text, which the comparison further down takes as a reason to
    // download.
    return headers ? headers->objectForKey("last-modified").stringOr() : std::string();
}

// The icon's address comes from the store's answer: only the web's own schemes are fetched.
bool isWebAddress(const std::string& path)
{
    // The scheme is what stands before the first colon, in any letter case: "HTTPS:" passes as
    // "https", while "file:" and a text without a colon are refused.
    const auto colon = path.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = path.substr(0, colon);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char may hold.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

// Turns absent bytes and a throwing decoder into the same empty result, so callers need a single
// check.
std::optional<cg::Image> decoded(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size == 0)
        return std::nullopt;
    try {
        return cg::decodeImage(bytes, size);
    } catch (const std::exception&) { // a body that is no image is reported by the caller
        return std::nullopt;
    }
}

double iconSide()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? VoruzaAppLibraryItem::kPadIconSide
                                                                      : VoruzaAppLibraryItem::kPhoneIconSide;
}

} // namespace

cg::Image VoruzaAppLibraryItem::imageWithImage(const cg::Image& image, cg::Size size)
{
    // The 0 stands for the screen's scale: a side of 60 points on a screen of scale 2 is drawn
    // with 120 pixels.
    ui::graphicsBeginImageContextWithOptions(size, false, 0);
    // The image fills the whole rectangle, whatever its own proportions are.
    if (auto* context = ui::graphicsGetCurrentContext())
        context->drawImage(image, {0, 0, size.width, size.height});
    // The picture must be taken before the context is ended, as ending it gives up the current
    // context.
    cg::Image scaled = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    return scaled;
}

// Works in nested steps: the cached bytes, then the cached headers, then a HEAD that compares the
// stamps, and only then either the cached icon or a download. A failed HEAD goes to onError and
// does not fall back to the cached icon.
void VoruzaAppLibraryItem::downloadThumbnailWithRequestPriority(long priority, ImageCompletion onCompletion,
                                                                ErrorBlock onError)
{
    // The item must be owned by a shared_ptr, as those from initWithData are. This reference keeps
    // it alive until the last block has run.
    auto self = shared_from_this();
    auto cache = VoruzaCommonCache::sharedCache();
    const std::string key = numberKey(appId);
    // The one way to the server from here, used for an icon that is not cached, a stale one and
    // cached bytes that do not decode. Both cache reads take it as their second block too.
    auto download = [self, priority, onCompletion, onError] {
        self->downloadThumbnailFromServerWithRequestPriority(priority, onCompletion, onError);
    };
    ns::ErrorPtr error;
    // A false answer leads to the download whether or not an error came with it; that error is not
    // passed on.
    if (!cache->containsItemWithGUID(appId, key, VoruzaAppLibrarySessionCacheID, &error)) {
        download();
        return;
    }
    const auto main = ns::OperationQueue::mainQueue();
    const bool started = cache->getDataFromGUID(
        appId, key, kIconDiskOnly, VoruzaAppLibrarySessionCacheID,
        [self, onCompletion, onError, download, main](const ns::Data& bytes, VoruzaCommonCacheHitLocation) {
            ns::ErrorPtr headerError;
            const bool headersStarted = VoruzaCommonCache::sharedCache()->getDictionaryFromGUID(
                self->appId, std::string(VoruzaAppLibraryHeaderInfoKey), kIconDiskOnly, VoruzaAppLibrarySessionCacheID,
                [self, onCompletion, onError, download, bytes](const ns::DictionaryPtr& headers,
                                                               VoruzaCommonCacheHitLocation) {
                    self->shouldDownloadAppThumbnailWithMetadataDictionary(
                        headers,
                        [self, onCompletion, download, bytes](bool shouldDownload) {
                            if (shouldDownload) {
                                // The icon and its headers lie under the same appId, so the set is
                                // removed as a whole. A failed removal is only logged, and the
                                // download goes on regardless.
                                ns::ErrorPtr removeError;
                                if (!VoruzaCommonCache::sharedCache()->removeSetWithGUID(
                                        self->appId, VoruzaAppLibrarySessionCacheID, &removeError))
                                    ns::logWarning("app catalogue: a stale icon stays in the cache: " +
                                                   (removeError ? removeError->description() : std::string()));
                                download();
                                return;
                            }
                            if (!onCompletion)
                                return;
                            // The bytes are decoded only once they are known to be current; if
                            // they are no image, the server is asked instead of reporting an
                            // error.
                            auto icon = decoded(bytes.bytes(), bytes.length());
                            if (!icon) {
                                download();
                                return;
                            }
                            self->thumbnailImage = icon->withScale(1, icon->orientation());
                            onCompletion(*self->thumbnailImage);
                        },
                        onError);
                },
                main, download, main, &headerError);
            if (!headersStarted && onError)
                onError(headerError);
        },
        main, download, main, &error);
    if (!started && onError)
        onError(error);
}

void VoruzaAppLibraryItem::shouldDownloadAppThumbnailWithMetadataDictionary(const ns::DictionaryPtr& cachedHeaders,
                                                                            FlagCompletion onCompletion,
                                                                            ErrorBlock onError)
{
    // Tested before the HEAD, so that no request leaves for another scheme. The download tests
    // again, because it is also reached without passing here.
    if (!isWebAddress(thumbnailPath)) {
        if (onError)
            onError(iconError("Not a web address for an icon: " + thumbnailPath));
        return;
    }
    const std::string cachedStamp = iconLastModified(cachedHeaders);
    (void)VoruzaAppLibrarySession::sharedSession()->headerInfoFromPath( // a HEAD is not cancelled; no handle kept
        thumbnailPath, 0,
        [cachedStamp, onCompletion = std::move(onCompletion)](const ns::DictionaryPtr& headers) {
            // The stamps are compared as texts, not as times, so an older one from the server
            // counts as a change too. Equal stamps give false; if either side has none, the answer
            // is true.
            const std::string stamp = iconLastModified(headers);
            if (onCompletion)
                onCompletion(stamp.empty() || cachedStamp.empty() || stamp != cachedStamp);
        },
        std::move(onError));
}

void VoruzaAppLibraryItem::downloadThumbnailFromServerWithRequestPriority(long priority, ImageCompletion onCompletion,
                                                                          ErrorBlock onError)
{
    if (!isWebAddress(thumbnailPath)) {
        if (onError)
            onError(iconError("Not a web address for an icon: " + thumbnailPath));
        return;
    }
    auto self = shared_from_this();
    (void)VoruzaAppLibrarySession::sharedSession()->downloadThumbnailFromPath( // the icon is not cancelled
        thumbnailPath, priority,
        [self, onCompletion, onError](const std::optional<ns::Data>& data, const ns::DictionaryPtr& headers) {
            // An answer without a body and a body that does not decode end the same way, as no
            // image.
            auto image = data ? decoded(data->bytes(), data->length()) : std::nullopt;
            if (!image) {
                // Nothing is kept, so the next load of the list asks again.
                if (onError)
                    onError(iconError("The icon of " + self->title + " is not an image"));
                return;
            }
            const double side = iconSide();
            cg::Image scaled = imageWithImage(*image, {side, side});
            // Set before anything is stored, so the item has its icon even when the cache refuses
            // it.
            self->thumbnailImage = scaled;
            auto cache = VoruzaCommonCache::sharedCache();
            ns::ErrorPtr error;
            std::vector<std::uint8_t> png;
            try {
                png = cg::encodeImage(scaled, cg::ImageType::PNG);
            } catch (const cg::ImageError&) { // reported below as a failed store
                png.clear();
            }
            // Empty PNG bytes skip addData, which leaves error null; that is why a text of its own
            // stands in below. The load goes on after a failed store, so one call can run onError
            // and still complete with the icon.
            if (png.empty() || !cache->addData(ns::Data(std::move(png)), self->appId, numberKey(self->appId),
                                               kIconDiskOnly, VoruzaAppLibrarySessionCacheID, &error)) {
                if (onError)
                    onError(error ? error : iconError("The icon could not be stored"));
            }
            // These headers carry the "last-modified" that the next load compares with the
            // server's.
            ns::ErrorPtr headerError;
            if (!cache->addDictionary(headers, self->appId, std::string(VoruzaAppLibraryHeaderInfoKey), kIconDiskOnly,
                                      VoruzaAppLibrarySessionCacheID, &headerError))
                if (onError)
                    onError(headerError);
            if (onCompletion)
                onCompletion(scaled);
        },
        onError); // copied: the completion above keeps its own
}

std::string VoruzaAppLibraryItem::openURLString() const
{
    return urlScheme + "://";
}

bool VoruzaAppLibraryItem::canOpenApplication() const
{
    auto application = ui::Application::sharedApplicationIfMade();
    // An empty scheme is ruled out first, since openURLString would then be "://" alone, which
    // names no application. With no application object the answer is false.
    return application && !urlScheme.empty() && application->canOpenURL(openURLString());
}

std::string VoruzaAppLibraryItem::learnMoreTitle()
{
    auto bundle = VoruzaKitResources::appLibraryBundle();
    return bundle ? bundle->localizedString("IDS_APPLIBRARY_BTN_LEARN_MORE", "") : std::string();
}

std::string VoruzaAppLibraryItem::downloadOpenButtonTitleLabel() const
{
    // Asked anew on each call, so the label follows an application being installed or removed. The
    // two labels come from different bundles, and a missing bundle gives an empty label.
    if (!canOpenApplication())
        return learnMoreTitle();
    auto bundle = VoruzaKitResources::assetBrowserBundle();
    return bundle ? bundle->localizedString("IDS_CAPTION_OPEN", "") : std::string();
}
