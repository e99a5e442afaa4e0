#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {

class Data;
class URL;

// Where a loaded image came from.
enum class ImageOrigin { Network, Disk, Memory };

enum class ImageDownloadOptions : unsigned {
    None = 0,
    // Ask again for a URL whose last load failed; without it such a URL is refused with its earlier error.
    RetryFailed = 1u << 0,
};
constexpr ImageDownloadOptions operator|(ImageDownloadOptions a, ImageDownloadOptions b)
{
    return ImageDownloadOptions(unsigned(a) | unsigned(b));
}
constexpr bool hasOption(ImageDownloadOptions options, ImageDownloadOptions option)
{
    return (unsigned(options) & unsigned(option)) != 0;
}

// Bytes received so far and bytes announced (0 when the server did not say).
using ImageDownloadProgress = std::function<void(std::uint64_t received, std::int64_t expected)>;
// The image (null on failure), the error (null on success) and the origin.
using ImageDownloadCompletion = std::function<void(const cg::Image&, const ErrorPtr&, ImageOrigin)>;

// The pixels a picture is decoded into for a view: scaled down, proportions kept, until it fits inside the box
// (Inside) or until it just covers it (Cover, for a view that fills itself and cuts the rest); never enlarged. A side
// of 0 leaves that side free; the box of 0 by 0 is the picture's own size.
enum class ImageBoxFit { Inside, Cover };
struct ImagePixelBox {
    int width = 0;
    int height = 0;
    ImageBoxFit fit = ImageBoxFit::Inside;
};
// The box of a view `points` large on a screen of `scale` pixels a point.
[[nodiscard]] ImagePixelBox pixelBoxForView(double pointWidth, double pointHeight, double scale, ImageBoxFit fit);

// A decoded picture (null on failure) and the error (null on success).
using DecodedImageCompletion = std::function<void(const cg::Image&, const ErrorPtr&)>;

// One caller's load. Cancelling it, or dropping the last handle, means its callbacks never run; the transfer
// stops when no other load of the same URL waits for it. Main thread only.
class ImageLoad {
public:
    ~ImageLoad();
    ImageLoad(const ImageLoad&) = delete;
    ImageLoad& operator=(const ImageLoad&) = delete;
    void cancel();
    // Completed or cancelled: no callback of this load will run any more.
    [[nodiscard]] bool isFinished() const;

    struct Waiter;

private:
    friend class ImageDownloadCache;
    ImageLoad() = default;
    std::shared_ptr<Waiter> waiter_;
};

// The one image downloader of the program: its plain fetch for the kit's image cache, and loads on the main
// thread through a memory store and a disk store (plain image files named by a digest of the URL) before the
// network. A URL loading already is never asked for twice at once: a second load of it waits for the same
// transfer. HTTP statuses of 400 and above fail with that status as the code (kURLErrorDomain); a missing
// local file fails with kURLErrorFileDoesNotExist; a body that is no image with kURLErrorCannotDecodeContentData,
// and it is never kept. A disk copy that no longer decodes is removed and the URL asked again.
class ImageDownloadCache {
public:
    // The program's cache; its disk store is the "ImageDownloadCache" folder of the Caches root at the time of
    // each access.
    static ImageDownloadCache& shared();
    // A cache of its own over that folder (made when first written), with an empty memory store.
    explicit ImageDownloadCache(std::string diskFolder);
    ~ImageDownloadCache();
    ImageDownloadCache(const ImageDownloadCache&) = delete;
    ImageDownloadCache& operator=(const ImageDownloadCache&) = delete;

    // Memory, then disk (file URLs: the file itself), then the network, one attempt. Memory hits and refused
    // URLs complete before this returns; everything else completes later on the main thread. Progress comes
    // on the main thread for network transfers.
    [[nodiscard]] std::shared_ptr<ImageLoad> loadImageWithURL(const URL& url, ImageDownloadOptions options,
                                                              ImageDownloadProgress progress,
                                                              ImageDownloadCompletion completion);
    [[nodiscard]] cg::Image memoryImageForKey(const std::string& key) const;
    void storeImageInMemoryForKey(const std::string& key, cg::Image image);
    void purgeMemory();
    // Forgets one key everywhere: its memory image, its sized pictures, its disk copy (never a file URL's own file)
    // and an earlier failure, so the next load reads it afresh. From any thread; the failure is forgotten on the main
    // thread.
    void removeImageForKey(const std::string& key);
    // Where the disk store keeps the image of that key (the URL's absolute text).
    [[nodiscard]] std::string diskPathForKey(const std::string& key) const;

    // Pictures for views of lists and grids, from bytes the caller holds (a cached rendition, an answer's body):
    // decoded on a worker queue into the box, upright and in the pixel order drawing takes, and kept by key and
    // pixel size, the least recently used going first past kSizedMemoryBytes. A picture kept for the box completes
    // before this returns; otherwise the completion runs later on the main thread, with the picture or with
    // kURLErrorCannotDecodeContentData and nothing kept. An ask for a key and box already decoding waits for that
    // decode. Main thread only.
    [[nodiscard]] std::shared_ptr<ImageLoad> decodeImageData(const std::string& key, const ImagePixelBox& box,
                                                             std::shared_ptr<const Data> bytes,
                                                             DecodedImageCompletion completion);
    // The same for a caller that keeps no handle: the decode runs to its end and the completion always runs (the
    // caller checks that its view still shows the item).
    void decodeImageDataToEnd(const std::string& key, const ImagePixelBox& box, std::shared_ptr<const Data> bytes,
                              DecodedImageCompletion completion);
    // The same for a file, read on the worker; a missing one fails with kURLErrorFileDoesNotExist.
    [[nodiscard]] std::shared_ptr<ImageLoad> decodeImageFile(const std::string& key, const ImagePixelBox& box,
                                                             const std::string& path,
                                                             DecodedImageCompletion completion);
    // The same decode on the calling thread, a worker's that holds an answer already (never the main thread): the
    // picture is kept as decodeImageData keeps it, so the list that asks for it next finds it decoded; null, and
    // nothing kept, for bytes that are no picture. From any thread.
    [[nodiscard]] cg::Image decodeAndKeepImageData(const std::string& key, const ImagePixelBox& box, const Data& bytes);
    // The picture kept for the key in the box, or null; never decodes, so a list step can ask it freely.
    [[nodiscard]] cg::Image sizedImageForKey(const std::string& key, const ImagePixelBox& box) const;
    static constexpr std::size_t kSizedMemoryBytes = std::size_t(96) << 20;

    // The waits between a caller's retries of a failed load: 0.5, 1 and 2 seconds for the first three, none
    // after that (the caller gives up).
    static constexpr int kMaximumRetries = 3;
    [[nodiscard]] static std::optional<double> delayBeforeRetry(int retry);

    // One GET of an http or https URL, waited for on the calling thread (never the session's delegate
    // queue), decoded into an image. A null image when the transfer fails (`error` set), or when the body
    // is not an image, whatever the status (`error` left empty). No retries, no cache.
    static cg::Image fetchImage(const std::string& url, ErrorPtr* error = nullptr);

    // The shared cache's memory store, from any thread: images kept by URL for the process, until a purge.
    static void storeImageInMemory(const std::string& url, cg::Image image);
    // A null image when none is kept.
    [[nodiscard]] static cg::Image imageFromMemoryCache(const std::string& url);
    static void clearMemory();
    // The shared cache's removeImageForKey.
    static void removeImage(const std::string& url);

    struct State;

private:
    ImageDownloadCache();
    std::shared_ptr<State> state_;
};

} // namespace ns
