#pragma once

#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

// Turns each picture the image-source menu picks into an image command placed at the centre of the canvas
// as it is now, and reports the insertion. Main thread.
class ImageSourceDelegate : public MYRImageSourceDelegate {
public:
    static std::shared_ptr<ImageSourceDelegate> create() { return std::make_shared<ImageSourceDelegate>(); }

    void addImage(const cg::Image& image, const std::optional<std::string>& originalImageName) override;
    void addImage(const std::shared_ptr<VoruzaAssetFile>& asset,
                  const std::shared_ptr<TWKCommandResponder>& responder) override;
    void addMarketImage(const std::shared_ptr<VoruzaMarketAsset>& asset,
                        const std::shared_ptr<TWKCommandResponder>& responder) override;
    void addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& asset,
                        const std::shared_ptr<TWKCommandResponder>& responder) override;
    void showProgressIndicator() override;
    void hideProgressIndicator() override;
    void trackImageAnalytics(long source, long imageCount) override;
    std::shared_ptr<void> imageMenuStrategy() const override { return imageMenuStrategy_; }
    void setImageMenuStrategy(std::shared_ptr<void> strategy) override { imageMenuStrategy_ = std::move(strategy); }

    cg::Size viewSize() const;
    // All zeros without a canvas.
    cg::AffineTransform transform() const;
    cg::Point location() const;
    // The analytics area of a source; empty for an unknown one.
    static std::string mapToAnalyticsId(long source);

private:
    std::shared_ptr<void> imageMenuStrategy_;
};
