#pragma once

#include "app/model/AnyCommand.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaAssetFile;
class VoruzaMarketAsset;
class VoruzaPhotoAsset;
namespace artwork {
class Layer;
}
namespace cg {
class Image;
}
namespace graphics {
class ImageGraphic;
}

// The commands of placed images. Each changing command opens and closes an edit of the image's layer
// (undo off) within the call and presents its failure; only the gesture transform keeps its edit open
// from begin to end. Main thread.
class ImageCommands : public AnyCommand {
public:
    static void selectImage(graphics::ImageGraphic* image);

    // `transform` maps canvas view points to page units; the drop point is in view points.
    static void insertImage(const cg::Image& image, const std::optional<std::string>& originalImageName,
                            cg::Size viewSize, const cg::AffineTransform& transform, cg::Point atViewLocation);
    static void insertImage(const std::shared_ptr<VoruzaAssetFile>& asset, cg::Size viewSize,
                            const cg::AffineTransform& transform, cg::Point atViewLocation,
                            const TWKCommandResponderPtr& responder);
    static void insertMarketImage(const std::shared_ptr<VoruzaMarketAsset>& asset, cg::Size viewSize,
                                  const cg::AffineTransform& transform, cg::Point atViewLocation,
                                  const TWKCommandResponderPtr& responder);
    static void insertLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& asset, cg::Size viewSize,
                                  const cg::AffineTransform& transform, cg::Point atViewLocation,
                                  const TWKCommandResponderPtr& responder);
    static void finishCloudFileInsert(const TWKCommandResponderPtr& responder, const ns::ErrorPtr& error);
    // The destination is in page units and used as it is.
    static void addImage(const cg::Image& image, const std::optional<std::string>& originalImageName,
                         artwork::Layer* toLayer, const cg::Rect& andDestination,
                         const cg::AffineTransform& withTransform);

    static void setImageOpacity(double opacity);
    static void deleteImage();
    static void sendImageToBackground();
    static void sendImageToForeground();

    static void beginTransformImage();
    static void continueTransformImage(cg::Point center, cg::Point offset, double scale, double angle);
    static void endTransformImage();

    static void extractColorsForImage(const cg::Image& image, const std::string& withImageName,
                                      const std::optional<std::string>& originalImageName, bool async);
};
