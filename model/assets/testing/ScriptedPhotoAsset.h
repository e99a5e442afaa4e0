/*
 * Notes a download request's rendition, priority and whether a progress callback came with it in
 * public fields, then hands the scripted outcome and the caller's callbacks to deliverLater, so a
 * test can read the fields once it has asked.
 */
#pragma once

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/testing/ScriptedAssetFile.h"

namespace voruza::testing {

// A photo with one "2048" rendition whose download ends as scripted, recording what was asked.
class ScriptedPhotoAsset : public VoruzaPhotoAsset {
public:
    ScriptedPhotoAsset(std::string name, DownloadOutcome outcome) : outcome_(std::move(outcome))
    {
        setName(std::move(name));
        setRenditions(
            {{VoruzaPhotoAssetRenditionImage2048,
              VoruzaPhotoAssetRendition::initWithGUID("r2048", nullptr, VoruzaPhotoAssetRenditionType::Image2048)}});
    }

    void downloadRendition(const RenditionPtr& rendition, int withPriority, ProgressBlock onProgress,
                           CompletionBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError) override
    {
        requestedRendition = rendition;
        requestedPriority = withPriority;
        askedForProgress = bool(onProgress);
        // The outcome yields data alone, so the lambda supplies the false that onCompletion takes
        // second; it holds its own copy of onCompletion, which outlives this call.
        deliverLater(
            outcome_, [onCompletion](const ns::Data& data) { onCompletion(data, false); }, std::move(onCancellation),
            std::move(onError));
    }

    RenditionPtr requestedRendition;
    // Stays -1 until a download is requested.
    int requestedPriority = -1;
    bool askedForProgress = false;

private:
    DownloadOutcome outcome_;
};

} // namespace voruza::testing
