#pragma once

#include "publish/comments/VoruzaPublishImageAssetProtocol.h"

#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <mutex>
#include <string>

// The comment widgets' image loader: fetches a picture over the network or from the photo library in the calling
// thread, caps previews at `maxPreviewSize`, and delivers on the main thread, waiting there until the receiver has
// run.
class VoruzaPublishImageUtil {
public:
    // Bodies past this are stopped, and pictures wider or taller than this many points give no image.
    static constexpr std::size_t kMaxBodyBytes = std::size_t(32) << 20;
    static constexpr double kMaxImageSide = 8192;

    static VoruzaPublishImageUtil& instance();

    // By the asset's type; any type but 0, 1 and 2 loads nothing and calls nobody.
    void loadImage(const VoruzaPublishImageParmsPtr& parms);
    // The asset's preview, else its thumbnail, loaded here outside any cache.
    void loadPreviewImage(const VoruzaPublishImageAssetPtr& asset, VoruzaPublishImageResult imageResult);
    // One GET of an absolute http or https address; any other address loads nothing and calls nobody.
    void loadRemoteImage(const VoruzaPublishImageParmsPtr& parms);
    // The photo library's picture at the asset's thumbnail address; nothing is delivered when it has none.
    void loadLocalImage(const VoruzaPublishImageParmsPtr& parms);
    void loadImageCompleteWithImageParms(const VoruzaPublishImageParmsPtr& parms);
    void callImageResult(const VoruzaPublishImageParmsPtr& parms);
    [[nodiscard]] cg::Image ensureCorrectPreviewSize(const cg::Image& image) const;
    // Scaled to fit `size`, at one pixel a point, the aspect kept.
    [[nodiscard]] static cg::Image fitImage(const cg::Image& image, cg::Size size);
    // Logs the process's resident memory under `label`.
    static void reportMemory(const std::string& label);

    // 0 x 0 (never scale) until the image cache sets it.
    [[nodiscard]] cg::Size maxPreviewSize() const;
    void setMaxPreviewSize(cg::Size size);

private:
    VoruzaPublishImageUtil() = default;

    mutable std::mutex mutex_; // guards maxPreviewSize_, read by every loading thread
    cg::Size maxPreviewSize_{0, 0};
};
