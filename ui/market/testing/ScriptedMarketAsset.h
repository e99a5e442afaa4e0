#pragma once

#include "model/assets/testing/ScriptedAssetFile.h"
#include "ui/market/VoruzaMarketAsset.h"

#include <optional>

namespace voruza::testing {

// A market asset whose downloads end as scripted, recording what was asked.
class ScriptedMarketAsset : public VoruzaMarketAsset {
public:
    ScriptedMarketAsset(std::string title, cg::Size preview, DownloadOutcome outcome)
        : title_(std::move(title)), preview_(preview), outcome_(std::move(outcome))
    {
    }

    std::string title() const override { return title_; }
    cg::Size previewDimensions() const override { return preview_; }
    std::shared_ptr<VoruzaMarketAssetRequest> downloadRenditionWithDimension(int dimension, double size, int type,
                                                                             int priority, ProgressBlock progressBlock,
                                                                             CompletionBlock completionBlock,
                                                                             CancellationBlock cancellationBlock,
                                                                             ErrorBlock errorBlock) override
    {
        requestedDimension = dimension;
        requestedSize = size;
        requestedType = type;
        requestedPriority = priority;
        askedForProgress = bool(progressBlock);
        deliverLater(outcome_, std::move(completionBlock), std::move(cancellationBlock), std::move(errorBlock));
        return std::make_shared<VoruzaMarketAssetRequest>();
    }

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
