/*
 * Turns a photo or a design-library element into a view for a screen, and hands the item back to
 * the browser's caller on request. A load either answers through its completion before returning,
 * from colours or a cached picture, or starts a request whose callbacks answer later. Those
 * callbacks capture the caller's blocks and never the adapter. For library elements, setAsset must
 * come first: it picks the file that loading, download priority, href and MIME type then rely on.
 */
#include "ui/assets/VoruzaAssetViewAdapters.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"

#include <algorithm>

namespace {

constexpr int kAdapterPNG = 1;
constexpr int kAdapterNormalPriority = 0;
// Loads are requested at 0; escalating or de-escalating then moves the asset's request to 4 or -4.
constexpr long kAdapterHighPriority = 4;
constexpr long kAdapterLowPriority = -4;
const cg::Size kAdapterFullSize{1024, 1024};
const cg::Size kAdapterSmallThumbnail{250, 250};

// Null stands for "no picture" to the callers, which also derive the full-size flag from it, so an
// absent image and a null one must both end here.
std::shared_ptr<ui::View> adapterImageView(const std::optional<cg::Image>& image)
{
    if (!image || image->isNull())
        return nullptr;
    return ui::ImageView::create(*image);
}

} // namespace

// Photos.

void VoruzaAssetPhotoViewAdapter::escalateDownload()
{
    if (asset_)
        asset_->changeDownloadRequestPriority(kAdapterHighPriority);
}

void VoruzaAssetPhotoViewAdapter::deEscalateDownload()
{
    if (asset_)
        asset_->changeDownloadRequestPriority(kAdapterLowPriority);
}

std::optional<std::string> VoruzaAssetPhotoViewAdapter::name()
{
    return asset_ ? asset_->name() : std::nullopt;
}

std::optional<std::string> VoruzaAssetPhotoViewAdapter::GUID()
{
    return asset_ ? asset_->GUID() : std::nullopt;
}

std::shared_ptr<ui::View> VoruzaAssetPhotoViewAdapter::loadAssetIntoView(LoadCompletion completion,
                                                                         LoadError errorBlock)
{
    if (!asset_)
        return nullptr;
    auto rendition = asset_->renditionNamed(VoruzaPhotoAssetRenditionImage2048);
    if (!rendition)
        rendition = asset_->renditionNamed(VoruzaPhotoAssetRenditionImage1024);
    if (!rendition) {
        if (completion)
            completion(nullptr, true, false);
        return nullptr;
    }
    asset_->downloadRendition(
        rendition, kAdapterNormalPriority, nullptr,
        [completion, key = asset_->renditionImageKey(*rendition)](const std::optional<ns::Data>& data, bool fromCache) {
            if (!completion)
                return;
            // Decoded on its way from the photo cache or the service: found under its key, not decoded again.
            VoruzaAssetFile::decodeRenditionPicture(key, data,
                                                    [completion, fromCache](const std::optional<cg::Image>& image) {
                                                        auto view = adapterImageView(image);
                                                        // A picture that fails to decode still reaches the
                                                        // completion, as a null view with full size false;
                                                        // the error block is kept for a failed download.
                                                        const bool zoomable = view != nullptr;
                                                        completion(view, fromCache, zoomable);
                                                    });
        },
        nullptr,
        [errorBlock](const ns::ErrorPtr& error) {
            if (errorBlock)
                errorBlock(error, false);
        });
    return nullptr;
}

void VoruzaAssetPhotoViewAdapter::openAsset()
{
    VoruzaAssetReturnObject returned;
    returned.photo = asset_;
    returned.post(VoruzaAssetReturnAssetNotification);
}

// Design-library elements.

void VoruzaAssetLibraryItemViewAdapter::setAsset(std::shared_ptr<VoruzaAssetLibraryItem> asset)
{
    assetFile_.reset();
    if (auto image = std::dynamic_pointer_cast<VoruzaAssetLibraryItemImage>(asset)) {
        // A shape is shown by its rendition, other images by the image file itself. An image with
        // no primary type compares unequal and takes the second way.
        const bool shape = image->primaryComponentType() == std::optional<std::string>(kVoruzaMimeTypeShape);
        assetFile_ = shape ? image->rendition() : image->image();
    } else if (std::dynamic_pointer_cast<VoruzaAssetLibraryItemBrush>(asset) ||
               std::dynamic_pointer_cast<VoruzaAssetLibraryItemCharacterStyle>(asset) ||
               std::dynamic_pointer_cast<VoruzaAssetLibraryItemLayoutStyle>(asset)) {
        // The static cast is sound only because the three kinds tested above all derive from the
        // rendered element; a kind added to the condition must do so too.
        assetFile_ = std::static_pointer_cast<VoruzaAssetLibraryItemRendered>(asset)->rendition();
    }
    asset_ = std::move(asset);
}

// Goes by the connection alone: a picture already in the cache does not make this true while
// offline.
bool VoruzaAssetLibraryItemViewAdapter::isAvailable()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

void VoruzaAssetLibraryItemViewAdapter::escalateDownload()
{
    if (assetFile_)
        assetFile_->changeRenditionRequestPriority(kAdapterHighPriority);
}

void VoruzaAssetLibraryItemViewAdapter::deEscalateDownload()
{
    if (assetFile_)
        assetFile_->changeRenditionRequestPriority(kAdapterLowPriority);
}

std::optional<std::string> VoruzaAssetLibraryItemViewAdapter::name()
{
    return asset_ ? asset_->name() : std::nullopt;
}

std::optional<std::string> VoruzaAssetLibraryItemViewAdapter::GUID()
{
    return asset_ ? asset_->itemID() : std::nullopt;
}

// Comes from the chosen file, not the element, so colours and themes have none; the same holds for
// the MIME type.
std::optional<std::string> VoruzaAssetLibraryItemViewAdapter::href()
{
    return assetFile_ ? assetFile_->hlsHref() : std::nullopt;
}

std::optional<std::string> VoruzaAssetLibraryItemViewAdapter::mimeType()
{
    return assetFile_ ? assetFile_->type() : std::nullopt;
}

std::shared_ptr<ui::View> VoruzaAssetLibraryItemViewAdapter::swatchView(const cg::Color& color)
{
    auto swatch = ui::View::create({0, 0, kSwatchSide, kSwatchSide});
    swatch->setBackgroundColor(color);
    return swatch;
}

std::shared_ptr<ui::View> VoruzaAssetLibraryItemViewAdapter::themeStripView(const std::vector<cg::Color>& colors)
{
    auto strip = ui::View::create({0, 0, kThemeSwatchSide * kThemeSwatches, kThemeSwatchSide});
    // A theme of fewer colours leaves the rest of the strip empty rather than reading past its colours.
    const std::size_t count = std::min(kThemeSwatches, colors.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Swatches sit edge to edge from the left: the third, i = 2, starts at twice the swatch
        // side.
        auto swatch = ui::View::create({kThemeSwatchSide * double(i), 0, kThemeSwatchSide, kThemeSwatchSide});
        swatch->setBackgroundColor(colors[i]);
        strip->addSubview(swatch);
    }
    return strip;
}

// Colours and themes are drawn on the spot and complete before this returns, as cached but not
// full size. Rendered elements try the cached 1024 picture first, then request it and return the
// cached 250 thumbnail, or null, to show meanwhile.
std::shared_ptr<ui::View> VoruzaAssetLibraryItemViewAdapter::loadAssetIntoView(LoadCompletion completion,
                                                                               LoadError errorBlock)
{
    if (auto colour = std::dynamic_pointer_cast<VoruzaAssetLibraryItemColor>(asset_)) {
        // An element without a colour value shows as opaque white.
        if (completion)
            completion(swatchView(colour->color().value_or(cg::Color{1, 1, 1, 1})), true, false);
        return nullptr;
    }
    if (auto theme = std::dynamic_pointer_cast<VoruzaAssetLibraryItemColorTheme>(asset_)) {
        if (completion)
            completion(themeStripView(theme->getRGBColors()), true, false);
        return nullptr;
    }
    // A null asset fails all three casts and ends here, with neither block called.
    if (!std::dynamic_pointer_cast<VoruzaAssetLibraryItemRendered>(asset_))
        return nullptr;
    if (!assetFile_) {
        // An element the library gave no file has nothing to show; the page says so rather than waiting.
        if (completion)
            completion(nullptr, true, false);
        return nullptr;
    }
    if (auto full = assetFile_->getRenditionFromCacheWithType(kAdapterPNG, kAdapterFullSize)) {
        // A cached entry holding a null image gives no view and falls through to the request
        // below.
        if (auto view = adapterImageView(full)) {
            if (completion)
                completion(view, true, true);
            return nullptr;
        }
    }
    auto placeholder = assetFile_->getRenditionFromCacheWithType(kAdapterPNG, kAdapterSmallThumbnail);
    // Held weakly so a pending request's error block does not keep the file alive; once the file
    // is gone, the block reports no thumbnail.
    std::weak_ptr<VoruzaAssetFile> weak = assetFile_;
    assetFile_->getRenditionPictureWithType(
        kAdapterPNG, kAdapterFullSize, kAdapterNormalPriority,
        [completion](const std::optional<cg::Image>& image, bool fromCache) {
            if (!completion)
                return;
            auto view = adapterImageView(image);
            const bool zoomable = view != nullptr;
            completion(view, fromCache, zoomable);
        },
        [weak, errorBlock](const ns::ErrorPtr& error) {
            if (!errorBlock)
                return;
            auto file = weak.lock();
            // Asked when the error arrives, not when the load began, so a thumbnail cached in
            // between counts.
            errorBlock(error, file && file->isCached(kAdapterPNG, kAdapterSmallThumbnail, 0));
        });
    return adapterImageView(placeholder);
}

void VoruzaAssetLibraryItemViewAdapter::openAsset()
{
    if (!asset_)
        return;
    auto library = asset_->library();
    if (!library) {
        // The caller would get an element without the library it belongs to, which it cannot place.
        ns::logWarning("design-library element " + asset_->nameOrIdForDisplay() +
                       " not opened: its library is no longer loaded");
        return;
    }
    VoruzaAssetReturnObject returned;
    VoruzaAssetReturnObject::Dictionary dictionary;
    dictionary.element = asset_;
    dictionary.library = std::move(library);
    returned.dictionary = std::move(dictionary);
    returned.post(VoruzaAssetReturnAssetNotification);
}
