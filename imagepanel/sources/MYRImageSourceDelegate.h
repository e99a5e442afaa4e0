/*
 * Receives the pictures that the image actions obtain, either as a finished image with an optional
 * name or as an asset with a responder.
 */
#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

class TWKCommandResponder;
class VoruzaAssetFile;
class VoruzaMarketAsset;
class VoruzaPhotoAsset;

// Where the menu's actions put the pictures they get. Sources for analytics: 0 camera roll, 1 camera,
// 2 cloud files, 3 market, 4 clipboard.
class MYRImageSourceDelegate {
public:
    virtual ~MYRImageSourceDelegate() = default;
    virtual void addImage(const cg::Image& image, const std::optional<std::string>& originalImageName) = 0;
    virtual void addImage(const std::shared_ptr<VoruzaAssetFile>& asset,
                          const std::shared_ptr<TWKCommandResponder>& responder) = 0;
    virtual void addMarketImage(const std::shared_ptr<VoruzaMarketAsset>& asset,
                                const std::shared_ptr<TWKCommandResponder>& responder) = 0;
    virtual void addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& asset,
                                const std::shared_ptr<TWKCommandResponder>& responder) = 0;
    virtual void showProgressIndicator() = 0;
    virtual void hideProgressIndicator() = 0;
    virtual void trackImageAnalytics(long source, long imageCount) = 0;
    // Typed as void so that the receiver can own the strategy without knowing its class; a caller
    // that needs the class must cast the pointer back.
    virtual std::shared_ptr<void> imageMenuStrategy() const = 0;
    // The menu sets its strategy here when it is built, and doneStrategy passes null to let go of
    // it.
    virtual void setImageMenuStrategy(std::shared_ptr<void> strategy) = 0;
};
