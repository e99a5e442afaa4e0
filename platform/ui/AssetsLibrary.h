#pragma once

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

// One picture of the device's photo library (ALAsset).
class PhotoAsset {
public:
    PhotoAsset(cg::Image thumbnail, cg::Image fullScreen)
        : thumbnail_(std::move(thumbnail)), fullScreen_(std::move(fullScreen))
    {
    }
    const cg::Image& aspectRatioThumbnail() const { return thumbnail_; }
    // Of its default representation.
    const cg::Image& fullScreenImage() const { return fullScreen_; }

private:
    cg::Image thumbnail_;
    cg::Image fullScreen_;
};

// The photo library (ALAssetsLibrary). There is none here: every lookup fails at once, unless a test
// installs a library that answers with an asset, nothing, or never.
class AssetsLibrary {
public:
    using ResultBlock = std::function<void(std::shared_ptr<PhotoAsset>)>;
    using FailureBlock = std::function<void(const ns::ErrorPtr&)>;
    using Lookup = std::function<void(const std::string& url, ResultBlock result, FailureBlock failure)>;

    static void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure);
    // Null restores the library that is not there.
    static void setLookupForTesting(Lookup lookup);
};

} // namespace ui
