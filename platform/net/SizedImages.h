#pragma once

// Internal to platform/net: the image download cache's pictures decoded for a view, at the pixels the view shows.

#include "platform/foundation/Error.h"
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

// Decoded pictures by key and pixel size, the least recently used going first once their pixels pass the bound.
// A key remembers its picture's own size, so a box is found whatever decode of that key filled it.
class Store {
public:
    explicit Store(std::size_t capacityBytes) : capacity_(capacityBytes) {}
    [[nodiscard]] cg::Image find(const std::string& key, const ImagePixelBox& box);
    void keep(const std::string& key, PixelSize source, const cg::Image& image);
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
        std::map<std::pair<int, int>, Order::iterator> sizes;
    };
    void dropOldest();

    std::mutex mutex_; // guards everything below: views look pictures up on main, tests from anywhere
    std::size_t capacity_;
    std::size_t bytes_ = 0;
    Order order_; // most recently used first
    std::unordered_map<std::string, Group> groups_;
};

} // namespace ns::sized_images
