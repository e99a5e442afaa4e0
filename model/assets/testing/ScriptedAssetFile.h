#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/KeyedArchive.h"

#include <optional>
#include <variant>

namespace voruza::testing {

// What a scripted download ends with.
struct Cancelled {};
using DownloadOutcome = std::variant<ns::Data, ns::ErrorPtr, Cancelled>;

// Ends a download later, on the main queue, the way a real asset does: never inside the request.
inline void deliverLater(DownloadOutcome outcome, std::function<void(const ns::Data&)> completion,
                         std::function<void()> cancellation, std::function<void(const ns::ErrorPtr&)> error)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), [=] {
        if (auto* data = std::get_if<ns::Data>(&outcome))
            completion(*data);
        else if (auto* failure = std::get_if<ns::ErrorPtr>(&outcome))
            error(*failure);
        else
            cancellation();
    });
}

// A cloud file whose renditions end as scripted, recording what was asked.
class ScriptedAssetFile : public VoruzaAssetFile {
public:
    ScriptedAssetFile(std::string name, DownloadOutcome outcome) : name_(std::move(name)), outcome_(std::move(outcome))
    {
    }

    std::string name() const override { return name_; }
    // A test names the file's kind, as a listing would.
    using VoruzaAssetFile::setType;
    // Gives the file the streaming address a video answer would have brought, through the record's archive form
    // (the only other way in). It resets the record's other archived fields, so call it first.
    void setStreamingAddress(const std::string& address)
    {
        ns::KeyedUnarchiver coder(ns::Dictionary::create({{"hls-href", address}}), 0);
        decodeFileKeys(coder);
    }
    void getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                              CompletionBlock onCompletion, CancellationBlock onCancellation,
                              ErrorBlock onError) override
    {
        requestedType = type;
        requestedSize = withSize;
        requestedPriority = withPriority;
        askedForProgress = bool(onProgress);
        deliverLater(
            outcome_, [onCompletion](const ns::Data& data) { onCompletion(data, false); }, std::move(onCancellation),
            std::move(onError));
    }

    std::optional<int> requestedType;
    cg::Size requestedSize;
    int requestedPriority = -1;
    bool askedForProgress = false;

private:
    std::string name_;
    DownloadOutcome outcome_;
};

// Puts a PNG of the picture into the storage cache as the file's page-0 rendition of that size, as a fetch would
// have left it; registers the cache (usable signed out) when nobody has. The cache lives under the test's roots.
inline void cacheRendition(VoruzaAssetFile& file, cg::Size size, const cg::Image& picture, int type = 1)
{
    auto cache = VoruzaCommonCache::sharedCache();
    if (!cache->doesCacheExist(VoruzaStorageSessionCacheID)) {
        ns::ErrorPtr error;
        if (!cache->configureCache(VoruzaStorageSessionCacheID, 1 << 24, 1 << 26, 8, &error))
            throw std::runtime_error("the storage cache could not be registered");
    }
    const auto bytes = cg::encodeImage(picture, cg::ImageType::PNG);
    if (!cache->addData(ns::Data(bytes.data(), bytes.size()), file.cacheGUID(),
                        VoruzaAssetFile::cacheKey(type, size, 0), VoruzaCommonCacheOptionMemory,
                        VoruzaStorageSessionCacheID))
        throw std::runtime_error("the rendition could not be cached");
}

} // namespace voruza::testing
