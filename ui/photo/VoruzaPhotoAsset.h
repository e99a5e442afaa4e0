#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// One rendition of a photo, as the photo service hands it out.
class VoruzaPhotoAssetRendition {
public:
    virtual ~VoruzaPhotoAssetRendition() = default;
};

inline constexpr const char VoruzaPhotoAssetRenditionImage2048[] = "2048";

// A photo of the photo service. Blocks are called on the main queue; exactly one of completion,
// cancellation and error ends a download.
class VoruzaPhotoAsset {
public:
    using Renditions = std::map<std::string, std::shared_ptr<VoruzaPhotoAssetRendition>>;
    using ProgressBlock = std::function<void(double fraction)>;
    using CompletionBlock = std::function<void(const ns::Data& data)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    virtual ~VoruzaPhotoAsset() = default;

    virtual std::string name() const = 0;
    virtual Renditions renditions() const = 0;
    virtual void downloadRendition(const std::shared_ptr<VoruzaPhotoAssetRendition>& rendition, int withPriority,
                                   ProgressBlock onProgress, CompletionBlock onCompletion,
                                   CancellationBlock onCancellation, ErrorBlock onError) = 0;
};
