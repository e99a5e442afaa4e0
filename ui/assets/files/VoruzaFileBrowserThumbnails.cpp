/*
 * Looks up and decodes file thumbnails through the shared image cache, under a key made from the
 * file and size. Both decode paths wrap the caller's callback in the same teller, which holds the
 * file weakly, records the picture's size on it and then passes the result on.
 */
#include "ui/assets/files/VoruzaFileBrowserThumbnails.h"

#include "model/assets/VoruzaAssetFile.h"
#include "platform/net/ImageDownloadCache.h"

#include <memory>

std::string VoruzaFileBrowserThumbnails::imageKey(VoruzaAssetFile& file, cg::Size size)
{
    return file.renditionImageKey(VoruzaAssetFileRenditionTypePNG, size, 0);
}

std::optional<cg::Image> VoruzaFileBrowserThumbnails::kept(const std::string& key)
{
    // The cache's empty image becomes nullopt, so callers test for a picture in one way only.
    cg::Image image = ns::ImageDownloadCache::shared().sizedImageForKey(key, {});
    return image ? std::optional<cg::Image>(image) : std::nullopt;
}

namespace {

using ThumbnailShown = std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&)>;

// What a decode's end tells: the file learns its picture's size, then the caller hears, while the file lives.
auto tellerFor(const std::weak_ptr<VoruzaAssetFile>& file, ThumbnailShown done)
{
    return [file, done = std::move(done)](const std::optional<cg::Image>& image) {
        auto shown = file.lock();
        // With the file gone the callback is skipped altogether, so callers must not count on
        // hearing back.
        if (!shown)
            return;
        // Set before the callback runs, so it can already read the new size; without a picture the
        // former size stays.
        if (image)
            shown->setThumbnailDimensions({double(image->width()), double(image->height())});
        if (done)
            done(shown, image);
    };
}

} // namespace

// Without data the callback runs before this returns, and the result is null; otherwise the caller
// receives the load.
std::shared_ptr<ns::ImageLoad> VoruzaFileBrowserThumbnails::showWhileHeld(const std::weak_ptr<VoruzaAssetFile>& file,
                                                                          const std::string& key,
                                                                          const std::optional<ns::Data>& data,
                                                                          ThumbnailShown done)
{
    auto tell = tellerFor(file, std::move(done));
    if (!data) {
        tell(std::nullopt);
        return nullptr;
    }
    // The bytes are copied into shared ownership, since the caller's reference may end before the
    // decode does.
    return ns::ImageDownloadCache::shared().decodeImageData(
        key, {}, std::make_shared<const ns::Data>(*data),
        [tell = std::move(tell)](const cg::Image& image, const ns::ErrorPtr&) {
            // A rendition that does not decode shows as a missing one does.
            tell(image ? std::optional<cg::Image>(image) : std::nullopt);
        });
}

// Differs from showWhileHeld in handing back no load, so the caller has nothing to keep.
void VoruzaFileBrowserThumbnails::show(
    const std::weak_ptr<VoruzaAssetFile>& file, const std::string& key, const std::optional<ns::Data>& data,
    std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&)> done)
{
    auto tell = tellerFor(file, std::move(done));
    if (!data)
        return tell(std::nullopt);
    ns::ImageDownloadCache::shared().decodeImageDataToEnd(
        key, {}, std::make_shared<const ns::Data>(*data),
        [tell = std::move(tell)](const cg::Image& image, const ns::ErrorPtr&) {
            // A rendition that does not decode shows as a missing one does.
            tell(image ? std::optional<cg::Image>(image) : std::nullopt);
        });
}
