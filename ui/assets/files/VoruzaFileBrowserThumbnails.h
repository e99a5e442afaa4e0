#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaAssetFile;

namespace ns {
class ImageLoad;
}

// The file browser's thumbnails, decoded off the main thread through the image download cache.
struct VoruzaFileBrowserThumbnails {
    // The key under which a file's PNG rendition of that size is kept decoded: the one its cache read decodes it
    // under (VoruzaAssetFile::renditionImageKey), so a rendition read from the cache is decoded once.
    static std::string imageKey(VoruzaAssetFile& file, cg::Size size);
    // The rendition of that key decoded already, or none: a tile or row shows it without asking again.
    static std::optional<cg::Image> kept(const std::string& key);
    // The rendition's picture for the file: its bytes decoded on a worker at their own size (the rendition is asked
    // at the size its tile or row shows) and kept under the key, or none without bytes or for bytes that are no
    // picture. While the file lives, it learns the picture's size and `done` gets both on the main thread.
    static void
    show(const std::weak_ptr<VoruzaAssetFile>& file, const std::string& key, const std::optional<ns::Data>& data,
         std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&)> done);
    // The same for a tile that may go before its picture comes: the decode lasts while the load is held, and one
    // let go that no worker has begun is never decoded (none without bytes: `done` has been told already).
    [[nodiscard]] static std::shared_ptr<ns::ImageLoad>
    showWhileHeld(const std::weak_ptr<VoruzaAssetFile>& file, const std::string& key,
                  const std::optional<ns::Data>& data,
                  std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&)> done);
};
