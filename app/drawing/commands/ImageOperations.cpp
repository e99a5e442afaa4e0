/*
 * Does the work behind the image commands: stores a picture as a component of the page, places it
 * in a layer, and moves, fades, deletes, finds and transforms placed images. Work that can throw
 * runs through guarded, so callers get an error value and null means success or nothing to do.
 * Most changes expect the caller to have an edit open; the gesture functions open and close their
 * own. Between gesture calls the start transform, the last accepted transform and the page bounds
 * live in the shared ImageTransformState, and each step is computed from the start.
 */
#include "app/drawing/commands/ImageOperations.h"

#include "app/drawing/state/ImageTransformState.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/Fault.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/operators/GeometricQuery.h"
#include "engine/shapes/AppleImageProvider.h"
#include "engine/shapes/ImageProvider.h"
#include "kit/Paths.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/utils/TWKImagePixelData.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <new>

namespace {

// Largest and smallest share of the visible canvas that a newly dropped image is fitted to.
constexpr double kLargeFitFraction = 0.8;
constexpr double kSmallFitFraction = 0.2;
// This cap and the floor below are in page units and bind both a dropped image's frame and the
// scale of a gesture.
constexpr double kLongestSideCap = 2048;
constexpr double kShortestSideFloor = 40;
constexpr double kSnapStepDegrees = 45;
constexpr double kSnapToleranceDegrees = 3;
// Page units of an image that must stay within the widened page, in each direction, for a
// transform to be accepted.
constexpr float kMinimumOverlap = 5;
constexpr double kAngleRounding = 1e-9;

std::shared_ptr<PageContents> pageContents()
{
    auto model = Model::instance();
    return model ? model->pageContents() : nullptr;
}

std::shared_ptr<PageEditState> pageEditState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

// Null when the model, its page contents or the page is absent.
std::shared_ptr<TWKDocumentAsset> page()
{
    auto contents = pageContents();
    return contents ? contents->page() : nullptr;
}

cg::Rect drawingBounds()
{
    return PageContents::drawingBounds();
}

cg::Rect boundingRect(const cg::Rect& rect, const cg::AffineTransform& t)
{
    // All four corners are mapped because a rotation or flip can make any of them the outermost. A
    // quarter turn of a 100 by 50 rectangle gives bounds of 50 by 100.
    const cg::Point corners[] = {t.apply({rect.minX(), rect.minY()}), t.apply({rect.maxX(), rect.minY()}),
                                 t.apply({rect.minX(), rect.maxY()}), t.apply({rect.maxX(), rect.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const cg::Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool narrowerOrShorter(cg::Size a, cg::Size b)
{
    // One smaller side is enough. The sizes compared here share the image's proportions, so both
    // sides normally agree.
    return a.width < b.width || a.height < b.height;
}
bool widerOrTaller(cg::Size a, cg::Size b)
{
    return a.width > b.width || a.height > b.height;
}

geom::Affinity<float> translation(float x, float y)
{
    // An Affinity lists its matrix row by row and then the shift, so its second number is the
    // weight of y in the new x.
    return {1, 0, 0, 1, x, y};
}
geom::Affinity<float> uniformScale(float s)
{
    return {s, 0, 0, s, 0, 0};
}

geom::Vector<2, float> centre(const geom::Box<float>& box)
{
    return {(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
}

// The callable reports failure by throwing; a plain return from it, even an early one, counts as
// success.
template <class F> [[nodiscard]] ns::ErrorPtr guarded(F&& f)
{
    try {
        f();
        return nullptr;
    } catch (const std::exception& exception) {
        return base::NSErrorWithException(exception);
    }
}

// Redrawn so that the pixels stand as the picture is seen; the PNG keeps no orientation.
cg::Image uprightImage(const cg::Image& image)
{
    // An upright picture is passed through without being redrawn.
    if (image.orientation() == cg::ImageOrientation::Up)
        return image;
    const cg::Size size = image.size();
    // The context is not opaque, which keeps transparency, and it takes the picture's own scale,
    // so the resolution stays the same.
    ui::graphicsBeginImageContextWithOptions(size, false, image.scale());
    ui::graphicsGetCurrentContext()->drawImage(image, {0, 0, size.width, size.height});
    cg::Image drawn = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    return drawn;
}

} // namespace

cg::Size ImageOperations::maxImageSizePixels()
{
    // The point limit times the screen scale: at a scale of 2 each side may have 2048 pixels.
    const double side = 1024 * twk::UIScreenMainScreenScale();
    return {side, side};
}

cg::Size ImageOperations::maxImageSizePoints()
{
    return {1024, 1024};
}

ns::ErrorPtr ImageOperations::addImage(const cg::Image& image, artwork::Layer* layer, const cg::Rect& position,
                                       const cg::AffineTransform& transform, const std::string& imageName)
{
    // Kept outside the lambda so that the cleanup below still knows the path after a throw.
    std::string temporaryPath;
    ns::ErrorPtr error = guarded([&] {
        auto document = page();
        if (!document || !layer)
            throw base::Fault(BaseFault::PlatformError);
        temporaryPath = twk::NSTemporaryFilePath(std::string("png"));
        // From here on only the upright copy is used. Passing the original to getImageTransform
        // would apply its orientation a second time.
        const cg::Image upright = uprightImage(image);
        if (ns::ErrorPtr saveError = saveImageToPNGFile(upright, temporaryPath))
            throw base::Fault(saveError);
        auto component = document->addComponentWithFile(temporaryPath, "image/png", imageName);
        if (!component || !component->filePath())
            throw base::Fault(BaseFault::PlatformError);
        // The engine reads the component's own file, not the temporary one. The URL is the prefix
        // plus the component name, and getImageComponentName takes it apart again to find the
        // component.
        shapes::Image engineImage =
            shapes::Image::createFromFile(*component->filePath(), artwork::kZintelImageComponentPrefix + imageName);

        // The two middle numbers are swapped because cg::AffineTransform keeps its matrix in the
        // other order. The shift is dropped, as getImageTransform centres the image itself.
        const geom::Affinity<float> start{
            float(transform.a), float(transform.c), float(transform.b), float(transform.d), 0, 0};
        // A box is given as xmin, xmax, ymin, ymax, unlike cg::Rect with its origin and size.
        const geom::Box<float> shape{0, engineImage.width(), 0, engineImage.height()};
        const geom::Box<float> target{float(position.minX()), float(position.maxX()), float(position.minY()),
                                      float(position.maxY())};
        layer->addLayerImage(engineImage, getImageTransform(upright, target, start, shape), 1);
        // An image added to a hidden layer would not be seen.
        layer->setVisible(true);
    });
    // The page moves the file into its own folder; whatever is left here was never taken.
    if (!temporaryPath.empty()) {
        // The overload with an error code does not throw, so a file that has already been moved
        // away is no failure.
        std::error_code ignored;
        std::filesystem::remove(temporaryPath, ignored);
    }
    return error;
}

geom::Affinity<float> ImageOperations::getImageTransform(const cg::Image& image, const geom::Box<float>& position,
                                                         const geom::Affinity<float>& fromTransform,
                                                         const geom::Box<float>& shapeRect)
{
    // The rightmost factor acts first: fromTransform, then the picture's orientation, then the
    // scale and the shift.
    geom::Affinity<float> a = shapes::AppleImageProvider::orientationTransform(image) * fromTransform;
    const geom::Box<float> mapped = a.transform(shapeRect);
    // Only the width sets the scale, so proportions are kept and the height may differ from the
    // target's. A 200 by 100 shape for a target 100 wide is scaled by 0.5.
    a = uniformScale(position.width() / mapped.width()) * a;
    // Measured after scaling, since scaling about the origin moves the centre. A centre now at
    // (50, 25) and a target centre at (100, 75) give a shift of (50, 50).
    const geom::Vector<2, float> from = centre(a.transform(shapeRect));
    const geom::Vector<2, float> to = centre(position);
    return translation(to.c[0] - from.c[0], to.c[1] - from.c[1]) * a;
}

cg::Rect ImageOperations::canvasViewBounds(const cg::AffineTransform& transform)
{
    // The transform leads from view to page, so its inverse gives the page's extent in view
    // points.
    const cg::Rect mapped = boundingRect(drawingBounds(), transform.inverted());
    const cg::Rect view = AppDataConstants::drawingViewBounds();
    // A page smaller than the view on either side limits the canvas itself; otherwise the whole
    // view counts.
    if (mapped.width() < view.width() || mapped.height() < view.height())
        return mapped;
    return view;
}

cg::Size ImageOperations::getFitSize(const cg::AffineTransform& transform, cg::Size imageTargetSize, double scale)
{
    // The canvas is scaled in view points first and then mapped to page units. A canvas of 1000 by
    // 700 at 0.8 is 800 by 560, and a transform that doubles makes it 1600 by 1120. Only the size
    // is used, so the moved origin does not matter.
    const cg::Rect fit =
        boundingRect(canvasViewBounds(transform), cg::AffineTransform::scale(scale, scale).concat(transform));
    return twk::UIImageFitSize(imageTargetSize, fit.size);
}

cg::Rect ImageOperations::makeRectWithCenter(cg::Point center, cg::Size andSize)
{
    return {center.x - andSize.width / 2, center.y - andSize.height / 2, andSize.width, andSize.height};
}

// Shrinks a frame that is too big, enlarges one that is too small, and otherwise returns the
// mapped frame unchanged. The centre and the proportions are kept. Both sides of the frame must be
// above zero, because the limits are found by dividing by them.
cg::Rect ImageOperations::getConstrainedTargetFrame(const cg::Rect& frame, const cg::AffineTransform& transform)
{
    const cg::Rect r = boundingRect(frame, transform);
    const cg::Size size{r.width(), r.height()};
    const cg::Point c{r.minX() + r.width() / 2, r.minY() + r.height() / 2};

    // The upper limit is the stricter of the canvas share and the cap on the longest side. For a
    // canvas of 1000 by 1000 page units, a 1600 by 800 image fits 800 by 400, which is below its
    // cap of 2048 by 1024, so it becomes 800 by 400.
    cg::Size big = getFitSize(transform, size, kLargeFitFraction);
    const double longest = std::max(size.width, size.height);
    const cg::Size cap{size.width * kLongestSideCap / longest, size.height * kLongestSideCap / longest};
    if (widerOrTaller(big, cap))
        big = cap;
    if (narrowerOrShorter(big, size))
        return makeRectWithCenter(c, big);

    cg::Size small = getFitSize(transform, size, kSmallFitFraction);
    const double shortest = std::min(size.width, size.height);
    const cg::Size floor{size.width * kShortestSideFloor / shortest, size.height * kShortestSideFloor / shortest};
    // Here the larger of the two limits wins, so a small canvas cannot push the shortest side
    // below the floor. For a 50 by 20 image the floor is 100 by 40.
    if (narrowerOrShorter(small, floor))
        small = floor;
    if (widerOrTaller(small, size))
        return makeRectWithCenter(c, small);
    return r;
}

ns::ErrorPtr ImageOperations::moveImage(graphics::ImageGraphic* image, artwork::Layer* fromLayer,
                                        artwork::Layer* toLayer)
{
    // A missing image or layer means there is nothing to move, which is not reported as an error.
    if (!image || !fromLayer || !toLayer)
        return nullptr;
    return guarded([&] {
        // The layer's reference goes with the removal; this one carries the image across.
        std::shared_ptr<graphics::Graphic> keep = image->shared_from_this();
        // An image that is not on the source layer stays where it is, since the removal below
        // needs it to be a child of that layer.
        if (image->parent() != fromLayer)
            return;
        // Already on top of its own layer, so removing and adding it again would change nothing.
        if (fromLayer == toLayer && &fromLayer->getLastChild() == image)
            return;
        // Adding comes after removal and puts the image last, so it arrives on top of the target
        // layer.
        fromLayer->removeChild(fromLayer->find(*image));
        toLayer->addChild(*image);
    });
}

ns::ErrorPtr ImageOperations::sendImageToBackground(graphics::ImageGraphic* image)
{
    auto editState = pageEditState();
    if (!editState)
        return nullptr;
    return moveImage(image, editState->foregroundImageLayer(), editState->backgroundImageLayer());
}

ns::ErrorPtr ImageOperations::sendImageToForeground(graphics::ImageGraphic* image)
{
    auto editState = pageEditState();
    if (!editState)
        return nullptr;
    return moveImage(image, editState->backgroundImageLayer(), editState->foregroundImageLayer());
}

ns::ErrorPtr ImageOperations::setOpacity(double opacity, graphics::ImageGraphic* image)
{
    if (!image)
        return nullptr;
    return guarded([&] { image->setOpacity(float(opacity)); });
}

ns::ErrorPtr ImageOperations::deleteImage(graphics::ImageGraphic* image, artwork::Layer* layer)
{
    // An image that is not on this layer is left alone, and its component stays on the page.
    if (!image || !layer || image->parent() != layer)
        return nullptr;
    return guarded([&] {
        // The URL is read while the image is sure to exist, as removing it may drop the last
        // reference. The component goes last, once the layer no longer holds the image.
        const std::string url = getImageComponentUrl(*image);
        layer->removeChild(layer->find(*image));
        removeImageComponentFromPage(url);
    });
}

std::string ImageOperations::getImageComponentUrl(const graphics::ImageGraphic& image)
{
    const shapes::ImageProvider* provider = image.image().provider();
    return provider ? provider->url() : std::string();
}

// Undoes the naming done in addImage: the prefix followed by "image3" gives "image3". A URL
// without the prefix gives an empty name.
std::string ImageOperations::getImageComponentName(const graphics::ImageGraphic& image)
{
    const std::string url = getImageComponentUrl(image);
    const std::string prefix = artwork::kZintelImageComponentPrefix;
    if (url.compare(0, prefix.size(), prefix) != 0)
        return {};
    return url.substr(prefix.size());
}

void ImageOperations::removeImageComponentFromPage(const std::string& url)
{
    auto document = page();
    if (!document)
        return;
    const std::string prefix = artwork::kZintelImageComponentPrefix;
    if (url.compare(0, prefix.size(), prefix) == 0) {
        // The URL comes from the page document, which a synced page may have written: it must not reach the
        // artwork, the raster states or anything outside the placed images.
        const std::string name = url.substr(prefix.size());
        // "image7" passes, while "artwork" and "image/7" are left in place without an error.
        if (name.rfind("image", 0) == 0 && name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
            document->removeComponentWithName(name);
        // A prefixed URL ends here whether or not it was removed, so it is not tried as a file
        // path below.
        return;
    }
    auto contents = pageContents();
    // Any other URL is taken as a file path and compared with that of each image component; the
    // first match is removed.
    for (const std::string& name : contents->getImageComponentNames()) {
        auto component = document->getComponent(name);
        if (component && component->filePath() == url) {
            document->removeComponentWithName(name);
            return;
        }
    }
}

ns::ErrorPtr ImageOperations::saveImageToPNGFile(const cg::Image& image, const std::string& filePath)
{
    return guarded([&] {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = cg::encodeImage(image, cg::ImageType::PNG);
        } catch (const cg::ImageError& e) {
            // An encoding error is only logged here; the bytes stay empty and the test below turns
            // that into the failure.
            ns::logDebug(std::string("Image not encoded as PNG: ") + e.what());
        }
        if (bytes.empty())
            throw std::bad_alloc();
        ns::ErrorPtr writeError;
        // A write that fails without giving a reason still ends in an error, so the caller cannot
        // take it for success.
        if (!ns::Data(std::move(bytes)).writeToFile(filePath, false, &writeError))
            throw base::Fault(writeError ? writeError : ns::Error::create("NSCocoaErrorDomain", 512));
    });
}

graphics::ImageGraphic* ImageOperations::findTopImageOnLayer(artwork::Layer* layer)
{
    // The type test comes before the static_cast below, which relies on a layer of this kind
    // holding image graphics as its last child.
    if (!layer || layer->numChildren() == 0 || !layer->isMultiImageLayer())
        return nullptr;
    return static_cast<graphics::ImageGraphic*>(&layer->getLastChild());
}

graphics::ImageGraphic* ImageOperations::findTopImageAtTouchPoint(cg::Point point, double withOutset,
                                                                  artwork::Layer* layer)
{
    if (!layer)
        return nullptr;
    // A square reaching the outset to each side of the point: (100, 50) with an outset of 10
    // covers 90 to 110 by 40 to 60. An outset of 0 tests the point alone.
    const geom::Box<float> box{float(point.x - withOutset), float(point.x + withOutset), float(point.y - withOutset),
                               float(point.y + withOutset)};
    return operators::GeometricQuery::findImageIntersectingBox(*layer, box);
}

graphics::ImageGraphic* ImageOperations::findTopImageAtTouchPoints(cg::Point point0, cg::Point andPoint1,
                                                                   double withOutset, artwork::Layer* layer)
{
    graphics::ImageGraphic* first = findTopImageAtTouchPoint(point0, withOutset, layer);
    graphics::ImageGraphic* second = findTopImageAtTouchPoint(andPoint1, withOutset, layer);
    // Both fingers must find an image even with the outset, or there is no image to transform.
    if (!first || !second)
        return nullptr;
    if (first == second)
        return first;
    // The widened boxes may each have caught a different neighbour, so the exact points decide.
    // They must agree on one image.
    first = findTopImageAtTouchPoint(point0, 0, layer);
    second = findTopImageAtTouchPoint(andPoint1, 0, layer);
    return first && first == second ? first : nullptr;
}

ns::ErrorPtr ImageOperations::beginTransformImage(graphics::ImageGraphic* image, artwork::Layer* onLayer)
{
    auto editState = pageEditState();
    if (!editState || !editState->editingIsAllowed() || !image)
        return nullptr;
    // Opened before the shared state is written, so a refused edit leaves that state as it was.
    if (ns::ErrorPtr error = editState->beginEditing(onLayer, false))
        return error;
    ImageTransformState& state = ImageTransformState::instance();
    const geom::Affinity<float>& m = image->transform();
    state.setImage(image);
    state.setTransform(m);
    // Starting with the current transform gives getTransform something valid to fall back on from
    // the first step.
    state.setPrevTransform(m);
    // In a rotation the second matrix entry is minus the sine, hence the sign: an image turned by
    // 30 degrees has entries in the ratio of -0.5 to 0.866, and the result is 30 degrees in
    // radians.
    state.setInitialAngle(-float(std::atan2(double(m.b), double(m.a))));
    const cg::Rect bounds = drawingBounds();
    state.setPageBounds({float(bounds.minX()), float(bounds.maxX()), float(bounds.minY()), float(bounds.maxY())});
    return nullptr;
}

// Offset, scale and angle are totals since the gesture began, not changes since the last step,
// because each step starts again from the transform saved at the beginning.
ns::ErrorPtr ImageOperations::continueTransformImage(cg::Point center, cg::Point offset, double scale, double angle)
{
    ImageTransformState& state = ImageTransformState::instance();
    auto editState = pageEditState();
    if (!state.image() || !editState || !editState->editInProgress())
        return nullptr;
    // A step that cannot go back to the edit's start would pile this transform on the last one.
    if (ns::ErrorPtr error = editState->revertEditing())
        return error;
    return guarded([&] {
        // getTransform snaps once more, which changes nothing: an angle already on a step stays
        // there, and one outside the tolerance is again left alone.
        const double snapped = snapAngle(angle, state.initialAngle(), kSnapStepDegrees, kSnapToleranceDegrees);
        const geom::Affinity<float> t = getTransform(center, offset, scale, snapped, state.image());
        state.image()->setTransform(t);
        // Remembered only after the image has taken it, as the fallback for a later step that
        // would be rejected.
        state.setPrevTransform(t);
    });
}

ns::ErrorPtr ImageOperations::endTransformImage()
{
    auto editState = pageEditState();
    // With no edit in progress there is nothing to end, so a call after the gesture was already
    // closed is harmless.
    if (!editState || !editState->editInProgress())
        return nullptr;
    if (ns::ErrorPtr error = editState->endEditing()) {
        // The end's failure is the one reported.
        if (ns::ErrorPtr aborted = editState->abortEditing())
            ns::logDebug("Image transform's edit not aborted: " + aborted->description());
        return error;
    }
    return nullptr;
}

geom::Affinity<float> ImageOperations::getTransform(cg::Point center, cg::Point offset, double scale, double angle,
                                                    graphics::ImageGraphic* image)
{
    ImageTransformState& state = ImageTransformState::instance();
    state.setImage(image);
    const float theta = float(snapAngle(angle, state.initialAngle(), kSnapStepDegrees, kSnapToleranceDegrees));
    // The limits are worked out from the start transform, since the scale is relative to it.
    const float s = constrainTransformScale(float(scale), image->bounds(), state.transform());
    const float cosine = std::cos(theta), sine = std::sin(theta);
    const geom::Affinity<float> rotation{cosine, -sine, sine, cosine, 0, 0};
    // Read from right to left: the start transform, the pinch centre to the origin, scale,
    // rotation, then back to the centre plus the offset. With centre (100, 100), offset (10, 0),
    // scale 2 and no turn, the centre lands on (110, 100) and a point at (110, 100) on (130, 100).
    const geom::Affinity<float> t = translation(float(center.x + offset.x), float(center.y + offset.y)) * rotation *
                                    uniformScale(s) * translation(float(-center.x), float(-center.y)) *
                                    state.transform();
    // A step that would take the image too far off the page repeats the last accepted transform,
    // so the image stops there.
    return isValidTransform(t) ? t : state.prevTransform();
}

float ImageOperations::constrainTransformScale(float scale, const geom::Box<float>& bounds,
                                               const geom::Affinity<float>& transform)
{
    // The transformed sides are measured as vectors, so a turned image has the same width and
    // height as an upright one.
    const geom::Vector<2, float> across = transform.transformVector({bounds.width(), 0});
    const geom::Vector<2, float> up = transform.transformVector({0, bounds.height()});
    const float w = std::hypot(across.c[0], across.c[1]);
    const float h = std::hypot(up.c[0], up.c[1]);
    // Sides of 400 and 200 allow scales from 40 / 200 = 0.2 to 2048 / 400 = 5.12, so a request for
    // 10 becomes 5.12.
    const float lo = float(kShortestSideFloor) / std::min(w, h);
    const float hi = float(kLongestSideCap) / std::max(w, h);
    // A very long and thin image cannot meet both limits: 4000 by 20 would need at least 2 and at
    // most 0.512. It keeps its size.
    if (lo > hi)
        return 1;
    return std::max(std::min(scale, hi), lo);
}

bool ImageOperations::isValidTransform(const geom::Affinity<float>& transform)
{
    const ImageTransformState& state = ImageTransformState::instance();
    if (!state.image())
        return false;
    const geom::Box<float> box = transform.transform(state.image()->bounds());
    // The page bounds are widened about the origin. A minimum zoom of 0.25 gives 1.5, so a range
    // of -500 to 500 becomes -750 to 750.
    const float k = float(1 + 2 * AppDataConstants::canvasMinimumZoom());
    const geom::Box<float>& p = state.pageBounds();
    // Negative when the two do not meet, which then fails the test below. An image starting at 746
    // in that example overlaps by only 4 and is refused.
    const float width = std::min(box.xmax, p.xmax * k) - std::max(box.xmin, p.xmin * k);
    const float height = std::min(box.ymax, p.ymax * k) - std::max(box.ymin, p.ymin * k);
    return width >= kMinimumOverlap && height >= kMinimumOverlap;
}

double ImageOperations::snapAngle(double angle, double initialAngle, double snapAngle, double epsilon)
{
    // The gesture's angle is relative, so the initial angle is added to snap the image's actual
    // direction. Both are in radians, while the step and the tolerance are in degrees.
    const double u = (angle + initialAngle) * 180 / M_PI / snapAngle;
    const double n = std::round(u);
    // Measured in degrees with the conversions' rounding taken off, so an angle exactly the tolerance away
    // (42 degrees) stays as it is.
    if (std::abs(u - n) * snapAngle < epsilon - kAngleRounding)
        return n * snapAngle * M_PI / 180 - initialAngle;
    return angle;
}
