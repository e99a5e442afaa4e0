#pragma once

// Internal to platform/net: the image download cache's pictures decoded for a view, at the pixels the view shows.

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloadCache.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ns::sized_images {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The pixels a picture of `source` (upright) takes in the box: scaled down, proportions kept, never up.
PixelSize fitted(PixelSize source, const ImagePixelBox& box);

struct Decoded {
    cg::Image image; // upright, premultiplied BGRA: what drawing takes without a conversion
    ErrorPtr error;  // kURLErrorCannotDecodeContentData when the bytes are no whole picture
    PixelSize source;
};

// What a picture was decoded from: the bytes given, or the file read.
struct Origin {
    std::shared_ptr<const Data> bytes;
    std::string path;
    // The same bytes (by content) or the same file.
    [[nodiscard]] bool sameAs(const Origin& other) const;
};

// Decodes on the calling thread (a worker's) and scales the picture into the box.
Decoded decodeIntoBox(const std::uint8_t* bytes, std::size_t size, const ImagePixelBox& box);

// Runs decodes on the global queue, on one thread fewer than the process's cores (one at least, four at most), the
// latest asked first: a decode never takes the core the interface runs on, and a grid scrolled fast gets the cells
// it shows now before those it passed.
class Workers : public std::enable_shared_from_this<Workers> {
public:
    void run(std::function<void()> work);

private:
    void drain();

    std::mutex mutex_;                           // guards pending_ and running_
    std::vector<std::function<void()>> pending_; // the newest last
    int running_ = 0;
};

// Decoded pictures by key and pixel size, the least recently used going first once their pixels (and the bytes
// they came from) pass the bound. A key remembers its picture's own size, so a box is found whatever decode of that
// key filled it, and what it was decoded from: a caller keeps bytes once they decoded, so a kept picture answers
// only for the same bytes, never for others that come under its key (an error page in place of a new version).
class Store {
public:
    explicit Store(std::size_t capacityBytes) : capacity_(capacityBytes) {}
    // The key's picture for the box, whatever it came from.
    [[nodiscard]] cg::Image find(const std::string& key, const ImagePixelBox& box);
    // The same, only when it was decoded from `origin`.
    [[nodiscard]] cg::Image find(const std::string& key, const ImagePixelBox& box, const Origin& origin);
    // A picture of another origin than the key's replaces all of the key's sizes.
    void keep(const std::string& key, PixelSize source, const cg::Image& image, Origin origin = {});
    void remove(const std::string& key);
    void clear();

private:
    struct Entry {
        std::string key;
        PixelSize size;
        cg::Image image;
    };
    using Order = std::list<Entry>;
    struct Group {
        PixelSize source;
        Origin origin;
        std::map<std::pair<int, int>, Order::iterator> sizes;
    };
    cg::Image findLocked(const std::string& key, const ImagePixelBox& box, const Origin* origin);
    void dropOldest();
    void removeLocked(std::unordered_map<std::string, Group>::iterator group);

    std::mutex mutex_; // guards everything below: views look pictures up on main, tests from anywhere
    std::size_t capacity_;
    std::size_t bytes_ = 0;
    Order order_; // most recently used first
    std::unordered_map<std::string, Group> groups_;
};

} // namespace ns::sized_images
