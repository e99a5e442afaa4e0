#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <optional>
#include <string>

class VoruzaAssetFile;

// The file browser's thumbnails, decoded off the main thread through the image download cache.
struct VoruzaFileBrowserThumbnails {
    // The key under which a file's PNG rendition of that size is kept decoded: the one its cache read decodes it
    // under (VoruzaAssetFile::renditionImageKey), so a rendition read from the cache is decoded once.
    static std::string imageKey(VoruzaAssetFile& file, cg::Size size);
    // The rendition of that key decoded already, or none: a tile or row shows it without asking again.
    static std::optional<cg::Image> kept(const std::string& key);
    // The rendition's bytes decoded on a worker at their own size (the rendition is asked at the size its tile or
    // row shows) and kept under the key; `done` gets the picture on the main thread, or none when the bytes are no
    // picture.
    static void decode(const std::string& key, const ns::Data& data,
                       std::function<void(const std::optional<cg::Image>&)> done);
};
