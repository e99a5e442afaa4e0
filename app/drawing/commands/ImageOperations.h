#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "platform/foundation/objects/Error.h"
#include "platform/graphics/Geometry.h"

#include <string>

namespace artwork {
class Layer;
}
namespace cg {
class Image;
}
namespace graphics {
class ImageGraphic;
}

// Placed photographs as image graphics of the page's two image layers: adding them as PNG components,
// placing and sizing them, stacking, opacity, deleting, hit tests and the gesture transform. No interface
// and no presentation: whatever can fail returns an error object, nil on success. Main thread only.
class ImageOperations {
public:
    static cg::Size maxImageSizePixels();
    static cg::Size maxImageSizePoints();

    // The caller has opened an edit of the layer. The rectangle is in page units.
    [[nodiscard]] static ns::ErrorPtr addImage(const cg::Image& image, artwork::Layer* layer, const cg::Rect& position,
                                               const cg::AffineTransform& transform, const std::string& imageName);
    static geom::Affinity<float> getImageTransform(const cg::Image& image, const geom::Box<float>& position,
                                                   const geom::Affinity<float>& fromTransform,
                                                   const geom::Box<float>& shapeRect);

    // `transform` maps canvas view points to page units; the result is in page units.
    static cg::Rect getConstrainedTargetFrame(const cg::Rect& frame, const cg::AffineTransform& transform);
    static cg::Size getFitSize(const cg::AffineTransform& transform, cg::Size imageTargetSize, double scale);
    static cg::Rect canvasViewBounds(const cg::AffineTransform& transform);
    static cg::Rect makeRectWithCenter(cg::Point center, cg::Size andSize);

    [[nodiscard]] static ns::ErrorPtr moveImage(graphics::ImageGraphic* image, artwork::Layer* fromLayer,
                                                artwork::Layer* toLayer);
    [[nodiscard]] static ns::ErrorPtr sendImageToBackground(graphics::ImageGraphic* image);
    [[nodiscard]] static ns::ErrorPtr sendImageToForeground(graphics::ImageGraphic* image);
    [[nodiscard]] static ns::ErrorPtr setOpacity(double opacity, graphics::ImageGraphic* image);
    [[nodiscard]] static ns::ErrorPtr deleteImage(graphics::ImageGraphic* image, artwork::Layer* layer);
    static std::string getImageComponentUrl(const graphics::ImageGraphic& image);
    // Empty for an image whose file is not one of the page's components.
    static std::string getImageComponentName(const graphics::ImageGraphic& image);
    static void removeImageComponentFromPage(const std::string& url);
    [[nodiscard]] static ns::ErrorPtr saveImageToPNGFile(const cg::Image& image, const std::string& filePath);

    static graphics::ImageGraphic* findTopImageOnLayer(artwork::Layer* layer);
    // Points and outset in page units.
    static graphics::ImageGraphic* findTopImageAtTouchPoint(cg::Point point, double withOutset, artwork::Layer* layer);
    static graphics::ImageGraphic* findTopImageAtTouchPoints(cg::Point point0, cg::Point andPoint1, double withOutset,
                                                             artwork::Layer* layer);

    // One gesture: a begin, any number of continue steps (each replacing the last) and an end.
    [[nodiscard]] static ns::ErrorPtr beginTransformImage(graphics::ImageGraphic* image, artwork::Layer* onLayer);
    [[nodiscard]] static ns::ErrorPtr continueTransformImage(cg::Point center, cg::Point offset, double scale,
                                                             double angle);
    [[nodiscard]] static ns::ErrorPtr endTransformImage();
    static geom::Affinity<float> getTransform(cg::Point center, cg::Point offset, double scale, double angle,
                                              graphics::ImageGraphic* image);
    static float constrainTransformScale(float scale, const geom::Box<float>& bounds,
                                         const geom::Affinity<float>& transform);
    static bool isValidTransform(const geom::Affinity<float>& transform);
    // Angles in radians, the step and tolerance in degrees.
    static double snapAngle(double angle, double initialAngle, double snapAngle, double epsilon);
};
