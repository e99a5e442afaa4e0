/*
 * Stands in for a market asset in tests: a download call copies its arguments into the public
 * fields, then hands the scripted outcome and the caller's blocks to deliverLater, so a test can
 * compare what was asked with what came back.
 */
#pragma once

#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "ui/market/browser/VoruzaMarketAsset.h"

#include <optional>

namespace voruza::testing {

// A market asset whose rendition downloads end as scripted, never from the cache, recording what was asked.
class ScriptedMarketAsset : public VoruzaMarketAsset {
public:
    ScriptedMarketAsset(std::string title, cg::Size preview, DownloadOutcome outcome)
        : title_(std::move(title)), preview_(preview), outcome_(std::move(outcome))
    {
    }

    std::string title() const override { return title_; }
    cg::Size previewDimensions() const override { return preview_; }
    AsyncRequestPtr downloadRenditionWithDimension(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                                   VoruzaMarketRenditionType type, long priority,
                                                   ProgressBlock progressBlock, RenditionCompletion completionBlock,
                                                   CancellationBlock cancellationBlock, ErrorBlock errorBlock) override
    {
        // Each call overwrites the last record, so after two downloads just the second one's
        // arguments remain.
        requestedDimension = int(dimension);
        requestedSize = double(size);
        requestedType = int(type);
        requestedPriority = int(priority);
        // Notes only whether a block was given; it is not passed on, so no progress is reported.
        askedForProgress = bool(progressBlock);
        // outcome_ is not moved from, so a repeated download is given it too.
        deliverLater(
            outcome_, [completionBlock](const ns::Data& data) { completionBlock(data, false); },
            std::move(cancellationBlock), std::move(errorBlock));
        // Made from nullptr, with no tie to the delivery above.
        return VoruzaAssetAsyncRequest::initWithRequest(nullptr);
    }

    // Empty until the first download, which tells "not asked" from a dimension of value 0.
    std::optional<int> requestedDimension;
    double requestedSize = 0;
    int requestedType = -1;
    int requestedPriority = -1;
    bool askedForProgress = false;

private:
    std::string title_;
    cg::Size preview_;
    DownloadOutcome outcome_;
};

} // namespace voruza::testing
