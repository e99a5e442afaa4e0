/*
 * Plays a photo in tests: a download request is recorded in public fields, then the scripted
 * outcome and the three ending handlers go to deliverLater.
 */
#pragma once

#include "model/assets/testing/ScriptedAssetFile.h"
#include "ui/photo/VoruzaPhotoAsset.h"

namespace voruza::testing {

// A photo with one 2048 rendition whose download ends as scripted.
class ScriptedPhotoAsset : public VoruzaPhotoAsset {
public:
    ScriptedPhotoAsset(std::string name, DownloadOutcome outcome) : name_(std::move(name)), outcome_(std::move(outcome))
    {
        // renditions() copies the map but shares this pointer, so a test can compare
        // requestedRendition with it by identity.
        renditions_[VoruzaPhotoAssetRenditionImage2048] = std::make_shared<VoruzaPhotoAssetRendition>();
    }

    std::string name() const override { return name_; }
    Renditions renditions() const override { return renditions_; }
    void downloadRendition(const std::shared_ptr<VoruzaPhotoAssetRendition>& rendition, int withPriority,
                           ProgressBlock onProgress, CompletionBlock onCompletion, CancellationBlock onCancellation,
                           ErrorBlock onError) override
    {
        // Recorded before delivery is arranged, so a handler finds the fields filled; a second
        // request overwrites them.
        requestedRendition = rendition;
        requestedPriority = withPriority;
        // Only the handler's presence is kept; no progress is reported.
        askedForProgress = bool(onProgress);
        deliverLater(outcome_, std::move(onCompletion), std::move(onCancellation), std::move(onError));
    }

    std::shared_ptr<VoruzaPhotoAssetRendition> requestedRendition;
    // Starts at -1 to tell no request from one at priority 0.
    int requestedPriority = -1;
    bool askedForProgress = false;

private:
    std::string name_;
    DownloadOutcome outcome_;
    Renditions renditions_;
};

} // namespace voruza::testing
