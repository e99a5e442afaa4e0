/*
 * Builds ruler shape views from vector outlines given in a 100 x 100 reference box, then draws,
 * hit-tests, resizes and turns them. A factory loads or receives the outline and wraps it in a
 * view, and the circle, square and triangle are also made stretchable. A resize starts in
 * toolDragBeganAtPoint, which records the start point and bounds. Each dragToolForNewPoint then
 * works out a size from that record, may pass it through snappedBounds, and applies it with
 * setBounds, until toolDragEnded restores the resting look. The triangle adds a movable apex and
 * rebuilds its outline from it before drawing.
 */
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Limits that setBounds puts on width and height separately, so a drag far outwards stops at 1000
// and one through the centre stops at 50.
constexpr double kMinSide = 50, kMaxSide = 1000;
// Largest gap on each axis between a press and the nearest outline point for the press to start a
// resize.
constexpr double kResizeHitDistance = 20;
// Width and height closer than this snap to equal in the general snappedBounds; the triangle uses
// the tighter kTriangleSnap instead.
constexpr double kProportionSnap = 15;
constexpr double kTriangleSnap = 10;
// Height of the triangle as a fraction of its base when the box is square, which gives three sides
// of nearly equal length. updateShape, calculateCornersForBounds and the triangle's snappedBounds
// must share it, or the drawn outline and the grab points drift apart.
constexpr double kTriangleHeight = 0.866;
constexpr double kElementHit = 35;

ui::Color withAlpha(ui::Color c, double alpha)
{
    c.alpha = alpha;
    return c;
}

ui::Color accentColor()
{
    // Without an installed hub the default accent is used, so views can be created and coloured
    // before a hub exists.
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
}

ui::Point boundsCentre(const ui::Rect& b)
{
    return {b.minX() + b.width() / 2, b.minY() + b.height() / 2};
}

} // namespace

VoruzaDeviceStravenShapePosition
VoruzaDeviceStravenShapePosition::shapePositionWithShape(std::shared_ptr<VoruzaDeviceVectorShape> shape,
                                                         std::shared_ptr<VoruzaDeviceVectorShape> angleSnapped,
                                                         const ca::Transform3D& angleSnappedShapeTransform)
{
    // shapeTransform and useSnappedLineColor keep their defaults, identity and false; a caller
    // that needs other values sets them on the result.
    VoruzaDeviceStravenShapePosition p;
    p.shape = std::move(shape);
    p.angleSnappedShape = std::move(angleSnapped);
    p.angleSnappedShapeTransform = angleSnappedShapeTransform;
    return p;
}

// Creation.

VoruzaDeviceStravenShapeViewPath::VoruzaDeviceStravenShapeViewPath(std::shared_ptr<VoruzaDeviceVectorShape> shape,
                                                                   std::optional<ns::UUID> shapeID,
                                                                   VoruzaDeviceStravenShapeTraceable traceable)
    : VoruzaDeviceStravenShapeView(std::move(shapeID), traceable), shape_(std::move(shape)),
      lineColor_(VoruzaDeviceColor::stravenLineColor())
{
}

std::shared_ptr<VoruzaDeviceStravenShapeViewPath>
VoruzaDeviceStravenShapeViewPath::pathToolFromShape(std::shared_ptr<VoruzaDeviceVectorShape> shape,
                                                    const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                                    VoruzaDeviceStravenShapeTraceable traceable)
{
    return makePathView<VoruzaDeviceStravenShapeViewPath>(frame, std::move(shape), std::move(shapeID), traceable);
}

std::shared_ptr<VoruzaDeviceStravenShapeViewPath>
VoruzaDeviceStravenShapeViewPath::pathToolFromSvgAtUrl(const ns::URL& url, const ui::Rect& frame,
                                                       std::optional<ns::UUID> shapeID,
                                                       VoruzaDeviceStravenShapeTraceable traceable)
{
    return pathToolFromShape(VoruzaDeviceVectorShape::shapeFromCoordFile(url.path()), frame, std::move(shapeID),
                             traceable);
}

std::shared_ptr<VoruzaDeviceVectorShape>
VoruzaDeviceStravenShapeViewPath::shapeFromResourceCoordString(std::string_view text)
{
    // Works on a copy, since the view passed in is read-only. Line breaks and commas become
    // spaces, so "M 10,20" followed by "30,40" on the next line reaches the parser as "M 10 20 30
    // 40".
    std::string list(text);
    std::replace(list.begin(), list.end(), '\n', ' ');
    std::replace(list.begin(), list.end(), '\r', ' ');
    std::replace(list.begin(), list.end(), ',', ' ');
    return VoruzaDeviceVectorShape::shapeFromCoordString(list, VoruzaDeviceVectorShape::CoordDialect::Resource);
}

namespace {

std::shared_ptr<VoruzaDeviceVectorShape> resourceShape(const std::string& fileName)
{
    // Splits at the last dot, so "basic2 abs_coords.txt" gives the base "basic2 abs_coords" and
    // the type "txt". A name without a dot keeps its whole text as the base and gets an empty
    // type.
    const auto dot = fileName.rfind('.');
    const std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string type = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    const auto path = VoruzaDeviceBundleManager::pathForFileName(base, type);
    const auto data = path ? ns::FileManager::defaultManager()->contentsAtPath(*path) : std::nullopt;
    // A missing file and one that is not valid UTF-8 end the same way: a logged warning and a
    // shape with no paths. The view is still created, draws nothing, and its hit tests stop at
    // their empty-paths checks.
    if (!data || !ns::isValidUTF8(data->view())) {
        ns::logWarning("The ruler's shape resource is missing or unreadable: " + fileName);
        return VoruzaDeviceVectorShape::shapeWithPaths({});
    }
    return VoruzaDeviceStravenShapeViewPath::shapeFromResourceCoordString(data->view());
}

} // namespace

std::shared_ptr<VoruzaDeviceStravenShapeViewPath>
VoruzaDeviceStravenShapeViewPath::pathToolFromCoordFileNamed(const std::string& fileName, const ui::Rect& frame,
                                                             std::optional<ns::UUID> shapeID,
                                                             VoruzaDeviceStravenShapeTraceable traceable)
{
    return pathToolFromShape(resourceShape(fileName), frame, std::move(shapeID), traceable);
}

namespace {

// A stretchable basic shape with its outline from the kit's resource.
template <class T> std::shared_ptr<T> basicShape(std::shared_ptr<T> view)
{
    view->setStretchable(VoruzaDeviceStravenShapeStretchable::Yes);
    return view;
}

} // namespace

std::shared_ptr<VoruzaDeviceStravenShapeViewCircle>
VoruzaDeviceStravenShapeViewCircle::circleToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                                        VoruzaDeviceStravenShapeTraceable traceable)
{
    return basicShape(makePathView<VoruzaDeviceStravenShapeViewCircle>(frame, resourceShape("basic2 abs_coords.txt"),
                                                                       std::move(shapeID), traceable));
}

std::shared_ptr<VoruzaDeviceStravenShapeViewSquare>
VoruzaDeviceStravenShapeViewSquare::squareToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                                        VoruzaDeviceStravenShapeTraceable traceable)
{
    return basicShape(makePathView<VoruzaDeviceStravenShapeViewSquare>(frame, resourceShape("basic3 abs_coords.txt"),
                                                                       std::move(shapeID), traceable));
}

std::shared_ptr<VoruzaDeviceStravenShapeViewTriangle>
VoruzaDeviceStravenShapeViewTriangle::triangleToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                                            VoruzaDeviceStravenShapeTraceable traceable)
{
    auto view = basicShape(makePathView<VoruzaDeviceStravenShapeViewTriangle>(
        frame, resourceShape("basic4 abs_coords.txt"), std::move(shapeID), traceable));
    // Replaces the outline read from the resource with one computed from the apex offset, so that
    // shape and offset agree from the start. The corners are then placed for the view's actual
    // bounds, ready for elementAtPoint.
    view->updateShape();
    view->calculateCornersForBounds(view->bounds());
    return view;
}

void VoruzaDeviceStravenShapeViewPath::setShape(std::shared_ptr<VoruzaDeviceVectorShape> shape)
{
    // Only the outline changes. The bounds stay as they are, so the new shape must use the same
    // 100 x 100 box to appear at the right size.
    shape_ = std::move(shape);
    setNeedsDisplay();
}

void VoruzaDeviceStravenShapeViewPath::addSnapLines()
{
    // Both lines start hidden and take no touches, so a press on one is not caught by the line
    // itself. The accent colour is read once here and is not refreshed later.
    const auto make = [this] {
        auto line = ui::View::create({});
        line->setBackgroundColor(accentColor());
        line->setHidden(true);
        line->setUserInteractionEnabled(false);
        addSubview(line);
        return line;
    };
    horizSnapLine_ = make();
    vertSnapLine_ = make();
    setSnapLineFrames();
}

void VoruzaDeviceStravenShapeViewPath::setSnapLineFrames()
{
    // One check covers both lines because addSnapLines creates them together. It lets this be
    // called on a view whose lines do not exist yet.
    if (!horizSnapLine_) {
        return;
    }
    const ui::Rect b = bounds();
    const ui::Point c = boundsCentre(b);
    // Sizes are set through bounds and center, which puts each 2-point line across the middle of
    // the view whatever its current size.
    horizSnapLine_->setBounds({0, 0, b.width(), 2});
    horizSnapLine_->setCenter(c);
    vertSnapLine_->setBounds({0, 0, 2, b.height()});
    vertSnapLine_->setCenter(c);
}

// Geometry.

ui::Rect VoruzaDeviceStravenShapeViewPath::confineRect(const ui::Rect& rect, ui::Size toMinSize, ui::Size andMaxSize)
{
    // The origin passes through unchanged. With limits of 50 and 1000, a 30 x 1200 rectangle
    // becomes 50 x 1000. Each minimum must not exceed its maximum, as std::clamp requires.
    return {rect.minX(), rect.minY(), std::clamp(rect.width(), toMinSize.width, andMaxSize.width),
            std::clamp(rect.height(), toMinSize.height, andMaxSize.height)};
}

void VoruzaDeviceStravenShapeViewPath::setBounds(const ui::Rect& bounds)
{
    // Sizes set through this override are limited here, so the drag code can propose zero or
    // negative sides without checking them itself.
    VoruzaDeviceStravenShapeView::setBounds(
        confineRect(bounds, ui::Size{kMinSide, kMinSide}, ui::Size{kMaxSide, kMaxSide}));
}

std::shared_ptr<VoruzaDeviceVectorShape>
VoruzaDeviceStravenShapeViewPath::shapeWithTranform(const ca::Transform3D& transform) const
{
    return shape_ ? shape_->copyWithTransform(transform) : nullptr;
}

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceStravenShapeViewPath::closestPathToPoint(ui::Point point, const ca::Transform3D& withTransform,
                                                     const ca::Transform3D&) const
{
    if (!traceable() || !shape_) {
        return nullptr;
    }
    // The shape is moved into the point's coordinate space before measuring, so "closest" means
    // closest as seen there, even when the view is turned or stretched. The second transform is
    // not used by this class.
    const auto mapped = shape_->copyWithTransform(withTransform);
    // A shape without paths has no valid index to look up, so this check must stay ahead of the
    // indexing below.
    if (mapped->paths().empty()) {
        return nullptr;
    }
    return mapped->paths()[mapped->indexForClosestPathToPoint(point)];
}

bool VoruzaDeviceStravenShapeViewPath::shouldResizeForDragAtPoint(ui::Point point,
                                                                  const ca::Transform3D& transform) const
{
    if (!stretchable_ || !shape_) {
        return false;
    }
    const auto mapped = shape_->copyWithTransform(transform);
    if (mapped->paths().empty()) {
        return false;
    }
    // Finds the nearest path first, then the nearest point on it, both in the caller's space.
    const std::size_t index = mapped->indexForClosestPathToPoint(point);
    const ui::Point nearest = mapped->pointOnPathIndex(index, mapped->closestPathOffsetOnPathIndex(index, point));
    // The axes are tested separately, so the hit area is a 40 x 40 square around the nearest
    // point: an offset of (19, 19) hits, while (21, 0) does not.
    return std::abs(point.x - nearest.x) <= kResizeHitDistance && std::abs(point.y - nearest.y) <= kResizeHitDistance;
}

// Colours.

ui::Color VoruzaDeviceStravenShapeViewPath::restingColor() const
{
    const auto d = delegate();
    return d ? d->shapeLineColor() : VoruzaDeviceColor::stravenLineColor();
}

ui::Color VoruzaDeviceStravenShapeViewPath::dragColor()
{
    return withAlpha(VoruzaDeviceColor::stravenBlue(), 0.75);
}

ui::Color VoruzaDeviceStravenShapeViewPath::proportionColor()
{
    return withAlpha(accentColor(), 0.75);
}

// Resizing.

void VoruzaDeviceStravenShapeViewPath::beginDrag(ui::Point point)
{
    // The start is stored relative to the centre of the bounds, because later moves are read as a
    // ratio of distances from that centre. The bounds are kept as well, so each move scales the
    // original size and rounding or snapping does not build up over the drag.
    const ui::Point c = boundsCentre(bounds());
    toolDragStart_ = {point.x - c.x, point.y - c.y};
    toolDragOrigBounds_ = bounds();
    lineColor_ = dragColor();
}

void VoruzaDeviceStravenShapeViewPath::toolDragBeganAtPoint(ui::Point point)
{
    beginDrag(point);
    setNeedsDisplay();
}

long VoruzaDeviceStravenShapeViewPath::toolDragConstrainedDirection() const
{
    const ui::Size s = toolDragOrigBounds_.size;
    if (s.height <= 0) {
        return 1;
    }
    // Compares the press with the box's diagonals, so the nearer pair of sides wins whatever the
    // proportions. In a 200 x 100 box, a start at (90, 20) gives 90 >= 40 and resizes the width
    // (1); a start at (60, 40) gives 60 < 80 and resizes the height (2). A box without height
    // returns 1 before the division.
    return std::abs(toolDragStart_.x) >= (s.width / s.height) * std::abs(toolDragStart_.y) ? 1 : 2;
}

void VoruzaDeviceStravenShapeViewPath::dragToolForNewPoint(ui::Point point, Snapped snapped)
{
    // Uses the centre of the current bounds, not the original ones, because earlier moves of the
    // same drag have already resized the view.
    const ui::Point c = boundsCentre(bounds());
    const ui::Point d{point.x - c.x, point.y - c.y};
    double fx = 1, fy = 1;
    if (toolDragConstrainedDirection() == 1) {
        // The side scales by the finger's distance from the centre, now against at the start.
        // Starting 50 from the centre of a 200-wide box and moving to 75 gives a factor of 1.5 and
        // a width of 300. A start exactly on the axis keeps a factor of 1, which avoids dividing
        // by zero.
        fx = toolDragStart_.x != 0 ? d.x / toolDragStart_.x : 1;
        horizSnapLine_->setHidden(false);
        vertSnapLine_->setHidden(true);
    } else {
        fy = toolDragStart_.y != 0 ? d.y / toolDragStart_.y : 1;
        horizSnapLine_->setHidden(true);
        vertSnapLine_->setHidden(false);
    }
    ui::Rect proposed{0, 0, toolDragOrigBounds_.width() * fx, toolDragOrigBounds_.height() * fy};
    // snappedBounds sets the line colour itself, so the colour is set here only when snapping is
    // off.
    if (snapped == Snapped::Yes) {
        proposed = snappedBounds(proposed, d, toolDragStart_, toolDragOrigBounds_);
    } else {
        lineColor_ = dragColor();
    }
    // The limits in setBounds may change the proposed size, so the snap lines are laid out
    // afterwards from the bounds that really apply.
    setBounds({0, 0, proposed.width(), proposed.height()});
    setSnapLineFrames();
    setNeedsDisplay();
}

ui::Rect VoruzaDeviceStravenShapeViewPath::snappedBounds(const ui::Rect& proposed, ui::Point, ui::Point,
                                                         const ui::Rect& originalBounds)
{
    if (std::abs(proposed.width() - proposed.height()) < kProportionSnap) {
        double w = proposed.width(), h = proposed.height();
        // The exact comparison works because the side that is not dragged was multiplied by
        // exactly 1. From 200 x 100, a vertical drag proposing 200 x 190 becomes 200 x 200; a
        // horizontal one proposing 110 x 100 becomes 100 x 100.
        if (w == originalBounds.width()) {
            h = w; // a vertical drag: the width stays, the height follows it
        } else {
            w = h;
        }
        // The accent-based colour shows that the proportions are even; it gives way to the drag
        // colour as soon as a move leaves the snap range.
        lineColor_ = proportionColor();
        return {0, 0, w, h};
    }
    lineColor_ = dragColor();
    return proposed;
}

void VoruzaDeviceStravenShapeViewPath::toolDragEnded()
{
    // The size reached by the drag stays; only the guide lines and the drag colour are undone.
    horizSnapLine_->setHidden(true);
    vertSnapLine_->setHidden(true);
    lineColor_ = restingColor();
    setNeedsDisplay();
}

// Angles and activation.

void VoruzaDeviceStravenShapeViewPath::snapWithTransform(const ca::Transform3D& transform, bool shouldSnapToAngles,
                                                         const std::vector<double>& snapAngles,
                                                         double snapAngleThreshold)
{
    const auto d = delegate();
    bool snappedToAngle = false;
    if (shouldSnapToAngles && !snapAngles.empty()) {
        // atan2 answers between -pi and pi, and negative results are moved up by a full turn so
        // that the angle is compared within 0 to 2 pi. With m11 = 0 and m12 = 1 it gives -pi/2,
        // which becomes 3 pi/2.
        double angle = std::atan2(-transform.m12, transform.m11);
        if (angle < 0) {
            angle += 2 * std::numbers::pi;
        }
        const auto diff = nearestSnapAngleDifference(angle, snapAngles);
        if (diff && std::abs(*diff) <= snapAngleThreshold) {
            // The layer is turned by the remaining difference alone, not by the full snap angle. A
            // difference exactly at the threshold still snaps.
            layer()->setTransform(ca::Transform3D::makeRotation(*diff, 0, 0, 1));
            lineColor_ = d ? d->shapeLineSnappedColor() : VoruzaDeviceColor::stravenLineColor();
            snappedToAngle = true;
        }
    }
    if (!snappedToAngle) {
        lineColor_ = restingColor();
    }
    setNeedsDisplay();
}

void VoruzaDeviceStravenShapeViewPath::activate()
{
    // Clears the turn that snapWithTransform may have left on the layer.
    layer()->setTransform(ca::Transform3D::identity());
    setNeedsDisplay();
}

void VoruzaDeviceStravenShapeViewPath::deactivate()
{
    layer()->setTransform(ca::Transform3D::identity());
    lineColor_ = restingColor();
}

void VoruzaDeviceStravenShapeViewPath::drawRect(const ui::Rect&)
{
    auto* context = ui::graphicsGetCurrentContext();
    if (!context || !shape_) {
        return;
    }
    const ui::Rect b = bounds();
    // Scales from the reference box to the view: bounds of 250 x 100 give factors of 2.5 and 1.
    // The points are scaled instead of the context, so the line keeps an even width on a stretched
    // shape. No origin offset is added.
    const auto mapped = shape_->copyWithTransform(ca::Transform3D::makeScale(b.width() / 100, b.height() / 100, 1));
    cg::Path stroked, filled;
    for (const auto& path : mapped->paths()) {
        // Outlines are gathered into one path and stroked in a single call, so lines that cross
        // are not painted twice, which would show with the translucent drag colours.
        path->addPathToCGPath(path->isFilledPath() ? filled : stroked);
    }
    const auto d = delegate();
    context->saveGState();
    context->beginTransparencyLayer();
    context->setStrokeColor(lineColor_);
    context->setFillColor(lineColor_);
    // Half the delegate's thickness is used, which comes to a width of 1 when there is no
    // delegate.
    context->setLineWidth((d ? d->shapeLineThickness() : 2) / 2);
    context->setLineJoin(cg::LineJoin::Round);
    if (!stroked.isEmpty()) {
        context->stroke(stroked);
    }
    if (!filled.isEmpty()) {
        context->fill(filled);
    }
    context->endTransparencyLayer();
    context->restoreGState();
}

// The square keeps its own drag-start bounds for its dead zone.

void VoruzaDeviceStravenShapeViewSquare::toolDragBeganAtPoint(ui::Point point)
{
    VoruzaDeviceStravenShapeViewPath::toolDragBeganAtPoint(point);
    // Kept for midlineDeadzoneSize, which therefore stays constant while the square is being
    // resized.
    squareDragOrigBounds_ = bounds();
}

ui::Size VoruzaDeviceStravenShapeViewSquare::midlineDeadzoneSize() const
{
    // Half of each side less 35, but at least 15: a 200-wide square gives 65, and an 80-wide one
    // would give 5 and so gets 15.
    return {std::max(15.0, squareDragOrigBounds_.width() / 2 - 35),
            std::max(15.0, squareDragOrigBounds_.height() / 2 - 35)};
}

// The triangle.

void VoruzaDeviceStravenShapeViewTriangle::updateShape()
{
    // The margin above and below is equal, about 8.87, which puts the base at about 91.13. The
    // apex runs from x = 2.5 at offset 0 through 50 at 0.5 to 97.5 at offset 1, directly above the
    // base corners at the two ends.
    const double top = 100 * (1 - 0.95 * kTriangleHeight) / 2;
    const double bottom = 100 - top;
    const ui::Point apex{2.5 + 95 * topCornerOffset_, top}, left{2.5, bottom}, right{97.5, bottom};
    shape_ = VoruzaDeviceVectorShape::shapeWithPaths(
        {VoruzaDeviceVectorPath::pathWithSegments({VoruzaDeviceVectorSegmentLine::lineForStartPoint(apex, left),
                                                   VoruzaDeviceVectorSegmentLine::lineForStartPoint(left, right),
                                                   VoruzaDeviceVectorSegmentLine::lineForStartPoint(right, apex)},
                                                  true)});
}

void VoruzaDeviceStravenShapeViewTriangle::calculateCornersForBounds(const ui::Rect& b)
{
    const ui::Point c = boundsCentre(b);
    // The same proportions as in updateShape, but in view coordinates. For 200 x 200 bounds the
    // base is 190 and the height 164.54, so the left corner lies at (5, 182.27) and a centred apex
    // at (100, 17.73). A change to one of the two methods needs the same change in the other.
    const double e = 0.95 * b.width(), k = 0.95 * kTriangleHeight * b.height();
    leftCorner_ = {c.x - e / 2, c.y + k / 2};
    rightCorner_ = {c.x + e / 2, c.y + k / 2};
    topCorner_ = {c.x - e / 2 + e * topCornerOffset_, c.y - k / 2};
}

long VoruzaDeviceStravenShapeViewTriangle::elementAtPoint(ui::Point p) const
{
    const auto near = [&](ui::Point q) {
        return std::abs(p.x - q.x) <= kElementHit && std::abs(p.y - q.y) <= kElementHit;
    };
    // The order settles overlaps: in a small triangle the 35-point areas meet, and the apex wins
    // over the corners, the corners over the base.
    if (near(topCorner_)) {
        return Apex;
    }
    if (near(leftCorner_)) {
        return LeftCorner;
    }
    if (near(rightCorner_)) {
        return RightCorner;
    }
    // The base takes the strip along the bottom of the view, strictly between the corners.
    // Whatever is left goes to the side on its half, so a press is always given an element.
    if (p.y - bounds().height() > -kElementHit && p.x > leftCorner_.x && p.x < rightCorner_.x) {
        return Base;
    }
    return p.x < boundsCentre(bounds()).x ? LeftSide : RightSide;
}

void VoruzaDeviceStravenShapeViewTriangle::toolDragBeganAtPoint(ui::Point point)
{
    // The order matters: beginDrag records the bounds that the corners are computed from, and
    // elementAtPoint compares the press with those corners.
    beginDrag(point);
    calculateCornersForBounds(toolDragOrigBounds_);
    grabbedElement_ = elementAtPoint(point);
    toolDragOrigTopCorner_ = topCorner_;
    setNeedsDisplay();
}

long VoruzaDeviceStravenShapeViewTriangle::toolDragConstrainedDirection() const
{
    // The grabbed element decides, not the position of the press as in the base class: apex and
    // base change the height, while corners and sides change the width.
    switch (grabbedElement_) {
    case Apex:
    case Base:
        return 2;
    default:
        return 1;
    }
}

void VoruzaDeviceStravenShapeViewTriangle::dragToolForNewPoint(ui::Point point, Snapped snapped)
{
    const ui::Point c = boundsCentre(bounds());
    const ui::Point d{point.x - c.x, point.y - c.y};
    const auto factor = [](double now, double start) { return start != 0 ? now / start : 1; };
    double fx = 1, fy = 1;
    if (grabbedElement_ == Apex) {
        // The apex moves by the finger's travel since the start, so it does not jump to the
        // finger. With corners at 5 and 195 and an original apex at 100, moving 38 to the right
        // gives 138 and an offset of (138 - 5) / 190 = 0.7.
        const double x = toolDragOrigTopCorner_.x + (d.x - toolDragStart_.x);
        const double span = rightCorner_.x - leftCorner_.x;
        topCornerOffset_ = span != 0 ? (x - leftCorner_.x) / span : 0.5;
        // Keeps the apex above the base. Overshooting lands on exactly 0 or 1, which the
        // right-angle test in snappedBounds compares with.
        topCornerOffset_ = std::clamp(topCornerOffset_, 0.0, 1.0);
        fy = factor(d.y, toolDragStart_.y);
    } else if (grabbedElement_ == Base) {
        fy = factor(d.y, toolDragStart_.y);
    } else {
        fx = factor(d.x, toolDragStart_.x);
    }
    ui::Rect proposed{0, 0, toolDragOrigBounds_.width() * fx, toolDragOrigBounds_.height() * fy};
    if (snapped == Snapped::Yes) {
        // Runs after the new offset is set, because snapping reads it and may move the apex back
        // to the middle.
        proposed = snappedBounds(proposed, d, toolDragStart_, toolDragOrigBounds_);
    } else {
        lineColor_ = dragColor();
    }
    setBounds({0, 0, proposed.width(), proposed.height()});
    setSnapLineFrames();
    // Refreshed after setBounds so that the next move measures the apex against the corners of the
    // size now in effect. The outline itself is rebuilt later, in drawRect.
    calculateCornersForBounds(bounds());
    setNeedsDisplay();
}

ui::Rect VoruzaDeviceStravenShapeViewTriangle::snappedBounds(const ui::Rect& proposed, ui::Point, ui::Point,
                                                             const ui::Rect& originalBounds)
{
    // The apex's place in the proposed bounds, measured from their horizontal centre.
    const double e = 0.95 * proposed.width();
    const double apexFromCentre = -e / 2 + e * topCornerOffset_;
    // For a proposed width of 200 the base is 190: an offset of 0.54 puts the apex 7.6 from the
    // middle and snaps it to 0.5, while 0.56 puts it 11.4 away and leaves it.
    if (std::abs(apexFromCentre) < kTriangleSnap) {
        topCornerOffset_ = 0.5;
        vertSnapLine_->setHidden(false);
        // With the apex centred, an even box makes the sides nearly equal, so this case gets the
        // proportion colour.
        if (std::abs(proposed.width() - proposed.height()) < kTriangleSnap) {
            double w = proposed.width(), h = proposed.height();
            if (w == originalBounds.width()) {
                h = w;
            } else {
                w = h;
            }
            lineColor_ = proportionColor();
            return {0, 0, w, h};
        }
        lineColor_ = dragColor();
        return proposed;
    }
    // With the apex right above a base corner, this makes the two sides at the right angle equal.
    // A proposed 200 x 235 has a base of 190 and a height of about 193.3, so the box height
    // becomes 200 / 0.866, about 230.9. Here the height follows the width whichever element is
    // held.
    if ((topCornerOffset_ == 0 || topCornerOffset_ == 1) &&
        std::abs(0.95 * proposed.width() - 0.95 * kTriangleHeight * proposed.height()) < kTriangleSnap) {
        lineColor_ = proportionColor();
        return {0, 0, proposed.width(), proposed.width() / kTriangleHeight};
    }
    vertSnapLine_->setHidden(true);
    lineColor_ = dragColor();
    return proposed;
}

void VoruzaDeviceStravenShapeViewTriangle::activate()
{
    // Set before the base call asks for a redraw, so the triangle appears upright with its apex
    // centred again.
    topCornerOffset_ = 0.5;
    VoruzaDeviceStravenShapeViewPath::activate();
}

void VoruzaDeviceStravenShapeViewTriangle::drawRect(const ui::Rect& rect)
{
    // Drags change only the offset and the bounds, so the outline must be rebuilt before the base
    // class draws it. This also replaces an outline given through setShape.
    updateShape();
    VoruzaDeviceStravenShapeViewPath::drawRect(rect);
}
