#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>

// A running rendition download of the market; the caller may let it go.
class VoruzaMarketAssetRequest {
public:
    virtual ~VoruzaMarketAssetRequest() = default;
};

// An asset of the market. Blocks are called on the main queue; exactly one of completion, cancellation and
// error ends a download.
class VoruzaMarketAsset {
public:
    using ProgressBlock = std::function<void(double fraction)>;
    using CompletionBlock = std::function<void(const ns::Data& data)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    virtual ~VoruzaMarketAsset() = default;

    virtual std::string title() const = 0;
    virtual cg::Size previewDimensions() const = 0;
    // Dimension 0 is the width, 1 the height; the asset holds the size to at most 1024. Type 1 is PNG,
    // any other JPEG.
    virtual std::shared_ptr<VoruzaMarketAssetRequest>
    downloadRenditionWithDimension(int dimension, double size, int type, int priority, ProgressBlock progressBlock,
                                   CompletionBlock completionBlock, CancellationBlock cancellationBlock,
                                   ErrorBlock errorBlock) = 0;
};
