#include "platform/net/ImageDownloadCache.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SizedImages.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"
#include "platform/security/Digest.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ns {

struct ImageLoad::Waiter {
    // A URL's load, or a decode of given bytes into a box: the two wait in different tables.
    enum class Kind { Fetch, Decode };
    std::weak_ptr<ImageDownloadCache::State> state;
    Kind kind = Kind::Fetch;
    std::string key; // the URL's text, or the decode's key and box
    ImageDownloadProgress progress;
    ImageDownloadCompletion completion;
    bool finished = false;
};

// Named, not anonymous: the cache's state below holds these.
namespace image_download {

// One URL on its way in, and every load waiting for it.
struct Fetch {
    std::uint64_t id = 0;
    std::vector<std::shared_ptr<ImageLoad::Waiter>> waiters;
    URLSessionTaskPtr task;
};

// What a decode's worker made, once it has: its end then goes to the main thread.
class DecodeResult {
public:
    void set(const sized_images::Decoded& decoded)
    {
        std::lock_guard lock(mutex_);
        decoded_ = decoded;
    }
    [[nodiscard]] std::optional<sized_images::Decoded> get() const
    {
        std::lock_guard lock(mutex_);
        return decoded_;
    }

private:
    mutable std::mutex mutex_; // guards decoded_: the worker writes it, the main thread reads it
    std::optional<sized_images::Decoded> decoded_;
};

// One decode into a box under way, and every ask waiting for it.
struct Decode {
    std::uint64_t id = 0;
    // What it decodes: an ask of the same key and box joins it only for the same bytes or file (a cut copy read
    // from a disk and the fresh answer that replaces it share their key).
    sized_images::Origin origin;
    std::vector<std::shared_ptr<ImageLoad::Waiter>> waiters;
    // Set once every ask went: a decode not yet begun is skipped.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<DecodeResult> result = std::make_shared<DecodeResult>();
};

// What the session's delegate queue gathers for one task.
struct Body {
    std::string key;
    std::uint64_t fetch = 0;
    std::vector<std::uint8_t> bytes;
};

struct Decoded {
    cg::Image image;
    ErrorPtr error;
};

Decoded decodeBody(const std::vector<std::uint8_t>& bytes)
{
    try {
        return {cg::decodeImage(bytes), nullptr};
    } catch (const cg::ImageError&) {
        // The transfer worked but brought no picture: the load fails as undecodable.
        return {{}, Error::create(kURLErrorDomain, kURLErrorCannotDecodeContentData)};
    }
}

std::string hexDigest(const std::string& key)
{
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : sec::sha256(key)) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace image_download

using image_download::Body;
using image_download::Decode;
using image_download::decodeBody;
using image_download::Decoded;
using image_download::Fetch;
using image_download::hexDigest;

struct ImageDownloadCache::State : std::enable_shared_from_this<ImageDownloadCache::State> {
    class Transfers;

    ~State();
    std::string folder() const
    {
        if (!diskFolder.empty())
            return diskFolder;
        const std::string caches = FileManager::defaultManager()->cachesDirectory();
        return caches.empty() ? std::string() : caches + "/ImageDownloadCache";
    }
    std::string pathForKey(const std::string& key) const
    {
        const std::string dir = folder();
        return dir.empty() ? std::string() : dir + "/" + hexDigest(key);
    }

    void start(const std::string& key, const URL& url, std::uint64_t fetch);
    void startNetwork(const std::string& key, const URL& url, std::uint64_t fetch);
    void progress(const std::string& key, std::uint64_t fetch, std::uint64_t received, std::int64_t expected);
    void finish(const std::string& key, std::uint64_t fetch, const cg::Image& image, const ErrorPtr& error,
                ImageOrigin origin);
    void drop(const std::shared_ptr<ImageLoad::Waiter>& waiter);
    std::shared_ptr<ImageLoad> decode(const std::string& key, const ImagePixelBox& box,
                                      std::shared_ptr<const Data> bytes, const std::string& path,
                                      std::function<sized_images::Decoded()> work, DecodedImageCompletion completion);
    void finishDecode(const std::string& decodeKey, std::uint64_t id, const std::string& key,
                      const sized_images::Decoded& decoded);

    std::string diskFolder; // empty: the shared cache's, under the Caches root

    mutable std::mutex memoryMutex; // guards memory: the kit's image cache stores from its workers
    std::unordered_map<std::string, cg::Image> memory;
    mutable sized_images::Store sized{ImageDownloadCache::kSizedMemoryBytes}; // guarded by its own lock
    std::shared_ptr<sized_images::Workers> decodeWorkers = std::make_shared<sized_images::Workers>();

    // Main thread only.
    std::map<std::string, Fetch> fetches;
    std::map<std::string, ErrorPtr> failed;
    std::map<std::string, Decode> decodes; // by key and box
    std::uint64_t nextFetch = 1;
    std::shared_ptr<Transfers> transfers;
    std::shared_ptr<URLSession> session;
};

// The session's delegate: bodies gathered on its queue, outcomes handed to the main thread.
class ImageDownloadCache::State::Transfers : public URLSessionDelegate {
public:
    explicit Transfers(std::weak_ptr<State> state) : state_(std::move(state)) {}

    void add(std::uint64_t task, Body body)
    {
        std::lock_guard lock(mutex_);
        bodies_[task] = std::move(body);
    }

    void URLSessionDidReceiveData(URLSession&, URLSessionTask& task, const Data& data) override
    {
        std::string key;
        std::uint64_t fetch = 0, received = 0;
        {
            std::lock_guard lock(mutex_);
            auto it = bodies_.find(task.taskIdentifier());
            if (it == bodies_.end())
                return;
            it->second.bytes.insert(it->second.bytes.end(), data.bytes(), data.bytes() + data.length());
            key = it->second.key;
            fetch = it->second.fetch;
            received = it->second.bytes.size();
        }
        const std::int64_t announced = task.countOfBytesExpectedToReceive();
        const std::int64_t expected = announced < 0 ? 0 : announced;
        dispatch::async(dispatch::mainQueue(), [weak = state_, key, fetch, received, expected] {
            if (auto state = weak.lock())
                state->progress(key, fetch, received, expected);
        });
    }

    void URLSessionDidCompleteWithError(URLSession&, URLSessionTask& task, const ErrorPtr& error) override
    {
        Body body;
        {
            std::lock_guard lock(mutex_);
            auto it = bodies_.find(task.taskIdentifier());
            if (it == bodies_.end())
                return;
            body = std::move(it->second);
            bodies_.erase(it);
        }
        ErrorPtr failure = error;
        if (!failure) {
            const auto response = task.response();
            if (response && response->statusCode() >= 400)
                failure = Error::create(kURLErrorDomain, response->statusCode());
        }
        auto weak = state_;
        if (failure) {
            dispatch::async(dispatch::mainQueue(), [weak, key = body.key, fetch = body.fetch, failure] {
                if (auto state = weak.lock())
                    state->finish(key, fetch, {}, failure, ImageOrigin::Network);
            });
            return;
        }
        std::string path;
        if (auto state = weak.lock())
            path = state->pathForKey(body.key);
        // Decoding and the disk write stay off the session's one queue, so covers arrive side by side.
        dispatch::async(dispatch::globalQueue(), [weak, body = std::move(body), path] {
            Decoded decoded = decodeBody(body.bytes);
            if (decoded.image && !path.empty()) {
                auto files = FileManager::defaultManager();
                ErrorPtr writeError;
                const std::string folder = path.substr(0, path.rfind('/'));
                if (!files->createDirectoryAtPath(folder, true, &writeError) ||
                    !files->writeData(Data(body.bytes), path, true, &writeError))
                    // The image is still shown and kept in memory; it will only come from the network again.
                    log(LogLevel::Warning, "image download cache: cannot keep " + path + ": " +
                                               (writeError ? writeError->localizedDescription() : std::string()));
            }
            dispatch::async(dispatch::mainQueue(), [weak, key = body.key, fetch = body.fetch, decoded] {
                if (auto state = weak.lock())
                    state->finish(key, fetch, decoded.image, decoded.error, ImageOrigin::Network);
            });
        });
    }

private:
    std::weak_ptr<State> state_;
    std::mutex mutex_; // guards bodies_: tasks are added on main, filled on the delegate queue
    std::map<std::uint64_t, Body> bodies_;
};

ImageDownloadCache::State::~State()
{
    if (session)
        session->invalidateAndCancel();
}

void ImageDownloadCache::State::start(const std::string& key, const URL& url, std::uint64_t fetch)
{
    const bool isFile = url.isFileURL();
    const std::string path = isFile ? url.path() : pathForKey(key);
    dispatch::async(dispatch::globalQueue(), [weak = weak_from_this(), key, url, fetch, isFile, path] {
        auto files = FileManager::defaultManager();
        bool isDirectory = false;
        const bool present = !path.empty() && files->fileExistsAtPath(path, &isDirectory) && !isDirectory;
        std::optional<Data> bytes;
        if (present)
            bytes = files->contentsAtPath(path);
        Decoded decoded = bytes ? decodeBody(bytes->vector())
                                : Decoded{{}, Error::create(kURLErrorDomain, kURLErrorFileDoesNotExist)};
        if (!isFile && !decoded.image) {
            // A copy cut short or overwritten since it was kept is no answer: it goes, and the network is asked.
            if (bytes) {
                std::error_code ignored; // a copy that cannot go is written over by the next answer
                std::filesystem::remove(path, ignored);
            }
            dispatch::async(dispatch::mainQueue(), [weak, key, url, fetch] {
                if (auto state = weak.lock())
                    state->startNetwork(key, url, fetch);
            });
            return;
        }
        dispatch::async(dispatch::mainQueue(), [weak, key, fetch, decoded] {
            if (auto state = weak.lock())
                state->finish(key, fetch, decoded.image, decoded.error, ImageOrigin::Disk);
        });
    });
}

void ImageDownloadCache::State::startNetwork(const std::string& key, const URL& url, std::uint64_t fetch)
{
    auto it = fetches.find(key);
    if (it == fetches.end() || it->second.id != fetch)
        return; // every load of it was cancelled while the disk was asked
    if (!session) {
        transfers = std::make_shared<Transfers>(weak_from_this());
        session =
            URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), transfers);
    }
    auto task = session->dataTaskWithRequest(URLRequest(url));
    transfers->add(task->taskIdentifier(), Body{key, fetch, {}});
    it->second.task = task;
    task->resume();
}

void ImageDownloadCache::State::progress(const std::string& key, std::uint64_t fetch, std::uint64_t received,
                                         std::int64_t expected)
{
    auto it = fetches.find(key);
    if (it == fetches.end() || it->second.id != fetch)
        return;
    const auto waiters = it->second.waiters; // a callback may cancel its own load
    for (const auto& waiter : waiters)
        if (!waiter->finished && waiter->progress)
            waiter->progress(received, expected);
}

void ImageDownloadCache::State::finish(const std::string& key, std::uint64_t fetch, const cg::Image& image,
                                       const ErrorPtr& error, ImageOrigin origin)
{
    auto it = fetches.find(key);
    if (it == fetches.end() || it->second.id != fetch)
        return;
    const auto waiters = std::move(it->second.waiters);
    fetches.erase(it);
    if (error) {
        failed[key] = error;
    } else {
        failed.erase(key);
        std::lock_guard lock(memoryMutex);
        memory[key] = image;
    }
    for (const auto& waiter : waiters) {
        if (waiter->finished)
            continue;
        waiter->finished = true;
        auto completion = std::move(waiter->completion);
        waiter->progress = nullptr;
        if (completion)
            completion(image, error, origin);
    }
}

void ImageDownloadCache::State::drop(const std::shared_ptr<ImageLoad::Waiter>& waiter)
{
    if (waiter->kind == ImageLoad::Waiter::Kind::Decode) {
        auto it = decodes.find(waiter->key);
        if (it == decodes.end())
            return;
        std::erase(it->second.waiters, waiter);
        if (!it->second.waiters.empty())
            return;
        it->second.abandoned->store(true);
        decodes.erase(it);
        return;
    }
    auto it = fetches.find(waiter->key);
    if (it == fetches.end())
        return;
    auto& waiters = it->second.waiters;
    std::erase(waiters, waiter);
    if (!waiters.empty())
        return;
    if (it->second.task)
        it->second.task->cancel();
    fetches.erase(it);
}

std::shared_ptr<ImageLoad> ImageDownloadCache::State::decode(const std::string& key, const ImagePixelBox& box,
                                                             std::shared_ptr<const Data> bytes, const std::string& path,
                                                             std::function<sized_images::Decoded()> work,
                                                             DecodedImageCompletion completion)
{
    static const std::shared_ptr<ImageLoad> finished(new ImageLoad());
    sized_images::Origin origin{std::move(bytes), path};
    // Kept from these very bytes or this file only: other bytes under the key may be no picture at all.
    if (cg::Image kept = sized.find(key, box, origin)) {
        if (completion)
            completion(kept, nullptr);
        return finished;
    }
    // "<key>\n<w>x<h><c|i>", written into one buffer: a grid asks it for every tile it shows.
    std::string decodeKey;
    decodeKey.reserve(key.size() + 24);
    decodeKey.append(key).append(1, '\n');
    char number[16];
    decodeKey.append(number, std::size_t(std::to_chars(number, number + sizeof number, box.width).ptr - number));
    decodeKey.append(1, 'x');
    decodeKey.append(number, std::size_t(std::to_chars(number, number + sizeof number, box.height).ptr - number));
    decodeKey.append(1, box.fit == ImageBoxFit::Cover ? 'c' : 'i');
    auto running = decodes.find(decodeKey);
    const bool joins = running != decodes.end() && running->second.origin.sameAs(origin);
    auto load = std::shared_ptr<ImageLoad>(new ImageLoad());
    auto waiter = std::make_shared<ImageLoad::Waiter>();
    waiter->state = weak_from_this();
    waiter->kind = ImageLoad::Waiter::Kind::Decode;
    waiter->key = decodeKey;
    if (completion)
        waiter->completion = [completion = std::move(completion)](const cg::Image& image, const ErrorPtr& error,
                                                                  ImageOrigin) { completion(image, error); };
    load->waiter_ = waiter;
    // A decode whose worker is done answers this ask by a post of its own: the decode's end may still be on its
    // way to the main thread, or never come there (a run loop emptied meanwhile), and a later ask must not wait on
    // it.
    if (std::optional<sized_images::Decoded> done = joins ? running->second.result->get() : std::nullopt) {
        dispatch::async(dispatch::mainQueue(), [waiter, done = std::move(*done)] {
            if (waiter->finished)
                return;
            waiter->finished = true;
            auto told = std::move(waiter->completion);
            if (told)
                told(done.image, done.error, ImageOrigin::Disk);
        });
        return load;
    }
    if (joins) {
        running->second.waiters.push_back(waiter);
        return load;
    }
    const std::uint64_t id = nextFetch++;
    // Other bytes under a key decoding already run on their own; the one that ends last is kept.
    if (running != decodes.end())
        decodeKey += '#' + std::to_string(id);
    waiter->key = decodeKey;
    Decode& started = decodes[decodeKey];
    started.id = id;
    started.origin = std::move(origin);
    started.waiters.push_back(waiter);
    decodeWorkers->run([weak = weak_from_this(), decodeKey, key, id = started.id, abandoned = started.abandoned,
                        result = started.result, work = std::move(work)] {
        if (abandoned->load())
            return;
        sized_images::Decoded decoded = work();
        result->set(decoded);
        dispatch::async(dispatch::mainQueue(), [weak, decodeKey, key, id, decoded = std::move(decoded)] {
            if (auto state = weak.lock())
                state->finishDecode(decodeKey, id, key, decoded);
        });
    });
    return load;
}

void ImageDownloadCache::State::finishDecode(const std::string& decodeKey, std::uint64_t id, const std::string& key,
                                             const sized_images::Decoded& decoded)
{
    auto it = decodes.find(decodeKey);
    if (it == decodes.end() || it->second.id != id)
        return;
    const auto waiters = std::move(it->second.waiters);
    sized_images::Origin origin = std::move(it->second.origin);
    decodes.erase(it);
    if (decoded.image)
        sized.keep(key, decoded.source, decoded.image, std::move(origin));
    for (const auto& waiter : waiters) {
        if (waiter->finished)
            continue;
        waiter->finished = true;
        auto completion = std::move(waiter->completion);
        if (completion)
            completion(decoded.image, decoded.error, ImageOrigin::Disk);
    }
}

ImageLoad::~ImageLoad()
{
    cancel();
}

void ImageLoad::cancel()
{
    if (!waiter_ || waiter_->finished)
        return;
    waiter_->finished = true;
    waiter_->progress = nullptr;
    waiter_->completion = nullptr;
    if (auto state = waiter_->state.lock())
        state->drop(waiter_);
}

bool ImageLoad::isFinished() const
{
    return !waiter_ || waiter_->finished;
}

ImageDownloadCache::ImageDownloadCache() : state_(std::make_shared<State>()) {}

ImageDownloadCache::ImageDownloadCache(std::string diskFolder) : ImageDownloadCache()
{
    state_->diskFolder = std::move(diskFolder);
}

ImageDownloadCache::~ImageDownloadCache() = default;

ImageDownloadCache& ImageDownloadCache::shared()
{
    // Lives for the process: transfers may still be reporting while it exits.
    static ImageDownloadCache* instance = new ImageDownloadCache();
    return *instance;
}

std::shared_ptr<ImageLoad> ImageDownloadCache::loadImageWithURL(const URL& url, ImageDownloadOptions options,
                                                                ImageDownloadProgress progress,
                                                                ImageDownloadCompletion completion)
{
    // Loads that complete here share one finished handle: a screen of memory hits allocates nothing for them.
    static const std::shared_ptr<ImageLoad> finished(new ImageLoad());
    const std::string& key = url.absoluteString();
    if (!hasOption(options, ImageDownloadOptions::RetryFailed)) {
        auto refused = state_->failed.find(key);
        if (refused != state_->failed.end()) {
            const ErrorPtr error = refused->second;
            if (completion)
                completion({}, error, ImageOrigin::Network);
            return finished;
        }
    }
    if (cg::Image kept = memoryImageForKey(key)) {
        if (completion)
            completion(kept, nullptr, ImageOrigin::Memory);
        return finished;
    }
    auto load = std::shared_ptr<ImageLoad>(new ImageLoad());
    auto waiter = std::make_shared<ImageLoad::Waiter>();
    waiter->state = state_;
    waiter->key = key;
    waiter->progress = std::move(progress);
    waiter->completion = std::move(completion);
    load->waiter_ = waiter;
    auto running = state_->fetches.find(key);
    if (running != state_->fetches.end()) {
        running->second.waiters.push_back(waiter);
        return load;
    }
    Fetch& fetch = state_->fetches[key];
    fetch.id = state_->nextFetch++;
    fetch.waiters.push_back(waiter);
    state_->start(key, url, fetch.id);
    return load;
}

ImagePixelBox pixelBoxForView(double pointWidth, double pointHeight, double scale, ImageBoxFit fit)
{
    const auto pixels = [scale](double points) {
        return points > 0 && scale > 0 && std::isfinite(points * scale) ? int(std::ceil(points * scale)) : 0;
    };
    return {pixels(pointWidth), pixels(pointHeight), fit};
}

std::shared_ptr<ImageLoad> ImageDownloadCache::decodeImageData(const std::string& key, const ImagePixelBox& box,
                                                               std::shared_ptr<const Data> bytes,
                                                               DecodedImageCompletion completion)
{
    return state_->decode(
        key, box, bytes, std::string(),
        [box, bytes] {
            return bytes ? sized_images::decodeIntoBox(bytes->bytes(), bytes->length(), box)
                         : sized_images::decodeIntoBox(nullptr, 0, box);
        },
        std::move(completion));
}

void ImageDownloadCache::decodeImageDataToEnd(const std::string& key, const ImagePixelBox& box,
                                              std::shared_ptr<const Data> bytes, DecodedImageCompletion completion)
{
    // The load holds itself until its completion has run: nobody else holds it.
    auto held = std::make_shared<std::shared_ptr<ImageLoad>>();
    auto load =
        decodeImageData(key, box, std::move(bytes),
                        [held, completion = std::move(completion)](const cg::Image& image, const ErrorPtr& error) {
                            if (completion)
                                completion(image, error);
                            held->reset();
                        });
    if (!load->isFinished())
        *held = std::move(load);
}

std::shared_ptr<ImageLoad> ImageDownloadCache::decodeImageFile(const std::string& key, const ImagePixelBox& box,
                                                               const std::string& path,
                                                               DecodedImageCompletion completion)
{
    return state_->decode(
        key, box, nullptr, path,
        [box, path] {
            std::vector<std::uint8_t> bytes;
            try {
                bytes = cg::readFileBytes(path);
            } catch (const cg::ImageError&) {
                // Gone, unreadable or larger than any picture: the asker shows its failed state.
                return sized_images::Decoded{{}, Error::create(kURLErrorDomain, kURLErrorFileDoesNotExist), {}};
            }
            return sized_images::decodeIntoBox(bytes.data(), bytes.size(), box);
        },
        std::move(completion));
}

cg::Image ImageDownloadCache::decodeAndKeepImageData(const std::string& key, const ImagePixelBox& box,
                                                     const Data& bytes)
{
    sized_images::Decoded decoded = sized_images::decodeIntoBox(bytes.bytes(), bytes.length(), box);
    // Kept with a copy of its bytes, so the list's ask with the same bytes finds it and other bytes are decoded.
    if (decoded.image)
        state_->sized.keep(key, decoded.source, decoded.image, {std::make_shared<const Data>(bytes), {}});
    return decoded.image;
}

cg::Image ImageDownloadCache::sizedImageForKey(const std::string& key, const ImagePixelBox& box) const
{
    return state_->sized.find(key, box);
}

cg::Image ImageDownloadCache::memoryImageForKey(const std::string& key) const
{
    std::lock_guard lock(state_->memoryMutex);
    auto it = state_->memory.find(key);
    return it == state_->memory.end() ? cg::Image() : it->second;
}

void ImageDownloadCache::storeImageInMemoryForKey(const std::string& key, cg::Image image)
{
    std::lock_guard lock(state_->memoryMutex);
    state_->memory[key] = std::move(image);
}

void ImageDownloadCache::purgeMemory()
{
    {
        std::lock_guard lock(state_->memoryMutex);
        state_->memory.clear();
    }
    state_->sized.clear();
}

void ImageDownloadCache::removeImageForKey(const std::string& key)
{
    {
        std::lock_guard lock(state_->memoryMutex);
        state_->memory.erase(key);
    }
    state_->sized.remove(key);
    if (key.rfind("file:", 0) != 0) {
        const std::string path = state_->pathForKey(key);
        std::error_code ignored; // no copy on disk is what was asked for
        if (!path.empty())
            std::filesystem::remove(path, ignored);
    }
    std::weak_ptr<State> weak = state_;
    auto forget = [weak, key] {
        if (auto state = weak.lock())
            state->failed.erase(key);
    };
    if (RunLoop::isMainThread())
        forget();
    else
        dispatch::async(dispatch::mainQueue(), forget);
}

std::string ImageDownloadCache::diskPathForKey(const std::string& key) const
{
    return state_->pathForKey(key);
}

std::optional<double> ImageDownloadCache::delayBeforeRetry(int retry)
{
    static constexpr std::array<double, kMaximumRetries> delays{0.5, 1.0, 2.0};
    if (retry < 1 || retry > kMaximumRetries)
        return std::nullopt;
    return delays[std::size_t(retry - 1)];
}

void ImageDownloadCache::storeImageInMemory(const std::string& url, cg::Image image)
{
    shared().storeImageInMemoryForKey(url, std::move(image));
}

cg::Image ImageDownloadCache::imageFromMemoryCache(const std::string& url)
{
    return shared().memoryImageForKey(url);
}

void ImageDownloadCache::removeImage(const std::string& url)
{
    shared().removeImageForKey(url);
}

void ImageDownloadCache::clearMemory()
{
    shared().purgeMemory();
}

cg::Image ImageDownloadCache::fetchImage(const std::string& url, ErrorPtr* error)
{
    if (error)
        *error = nullptr;
    auto parsed = URL::URLWithString(url);
    std::string scheme = parsed ? lowercaseString(parsed->scheme()) : "";
    if (scheme != "http" && scheme != "https") {
        if (error)
            *error = Error::create(kURLErrorDomain, kURLErrorUnsupportedURL);
        return {};
    }
    SynchronousResponse answer = sendSynchronousRequest(URLRequest(*parsed));
    if (answer.error) {
        if (error)
            *error = answer.error;
        return {};
    }
    try {
        return cg::decodeImage(answer.body.vector());
    } catch (const cg::ImageError&) {
        // A body that is no image is a null image with no error, as the header says: the transfer worked.
        return {};
    }
}

} // namespace ns
