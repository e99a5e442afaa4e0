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
    cg::Image image = ns::ImageDownloadCache::shared().sizedImageForKey(key, {});
    return image ? std::optional<cg::Image>(image) : std::nullopt;
}

void VoruzaFileBrowserThumbnails::decode(const std::string& key, const ns::Data& data,
                                         std::function<void(const std::optional<cg::Image>&)> done)
{
    ns::ImageDownloadCache::shared().decodeImageDataToEnd(
        key, {}, std::make_shared<const ns::Data>(data),
        [done = std::move(done)](const cg::Image& image, const ns::ErrorPtr&) {
            // A rendition that does not decode shows as a missing one does.
            if (done)
                done(image ? std::optional<cg::Image>(image) : std::nullopt);
        });
}
