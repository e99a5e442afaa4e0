#include "ui/assets/files/VoruzaFileBrowserThumbnails.h"

#include "model/assets/VoruzaAssetFile.h"
#include "platform/net/ImageDownloadCache.h"

#include <chrono>
#include <memory>

std::string VoruzaFileBrowserThumbnails::imageKey(const VoruzaAssetFile& file, cg::Size size)
{
    // A new version of the file is a new picture: its tag, digest and time are part of the key. Made for every tile
    // a scroll shows, so in one string.
    const auto modified = file.modificationDate();
    const long long stamp =
        modified ? std::chrono::duration_cast<std::chrono::milliseconds>(modified->time_since_epoch()).count() : 0;
    const std::string& guid = file.GUID() ? *file.GUID() : std::string();
    const std::string& etag = file.etag() ? *file.etag() : std::string();
    const std::string& md5 = file.md5Hash() ? *file.md5Hash() : std::string();
    std::string key;
    key.reserve(guid.size() + etag.size() + md5.size() + 48);
    key.append(guid).append(1, ':').append(etag).append(1, ':').append(md5).append(1, ':');
    key.append(std::to_string(stamp)).append(1, ':').append(std::to_string(int(size.width))).append(1, 'x');
    key.append(std::to_string(int(size.height)));
    return key;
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
