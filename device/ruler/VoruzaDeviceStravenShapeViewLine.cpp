/*
 * Keeps a straight edge in two forms: a pair of segments in the delegate's presentation view, used
 * for snapping and tracing, and a pair of drawn bands in the view's own coordinates. Activation
 * lays the bands apart and rebuilds the segments. While the edge moves, proposed positions and the
 * snapping helpers yield new segments, and nothing changes on screen until updateForLinePositions
 * stores them and maps them back through the inverse transform. Tracing queries then read the
 * stored segments, so they follow the last update. Without a delegate, identity transforms and
 * default colours stand in.
 */
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/Log.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kLineLength = 40000;
// Half the length of a trace segment, so each one is built 4000 long, while the drawn band has its
// own fixed length of 40000.
constexpr double kTraceHalfLength = 2000;
// Compared inclusively with distances measured in the segments' coordinates, not the view's own.
constexpr float kSnapPointDistance = 12;
// The cosine of 0.05 in single precision.
constexpr double kAlignedCosine = 0.9987502694129944;
// Radians, about 2.9 degrees; the same angle as the cosine above, so angle snaps and point
// alignment compete within equal windows.
constexpr float kAngleWindow = 0.05f;

using Line = VoruzaDeviceVectorSegmentLine;

ui::Point midpoint(const Line& line)
{
    return line.pointForT(0.5);
}

// A positive angle turns x towards y: (1, 0) about the origin by pi/2 gives (0, 1).
ui::Point rotated(ui::Point p, ui::Point about, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = p.x - about.x, dy = p.y - about.y;
    return {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
}

std::shared_ptr<Line> rotatedLine(const Line& line, ui::Point about, double angle)
{
    return Line::lineForStartPoint(rotated(line.start(), about, angle), rotated(line.end(), about, angle));
}

std::shared_ptr<Line> movedLine(const Line& line, ui::Point by)
{
    return Line::lineForStartPoint({line.start().x + by.x, line.start().y + by.y},
                                   {line.end().x + by.x, line.end().y + by.y});
}

// Shifts without turning, so length and direction survive; the argument is left alone and a new
// line is returned.
std::shared_ptr<Line> centredOn(const Line& line, ui::Point centre)
{
    const ui::Point m = midpoint(line);
    return movedLine(line, {centre.x - m.x, centre.y - m.y});
}

ui::Point unitDirection(const Line& line)
{
    const double dx = line.end().x - line.start().x, dy = line.end().y - line.start().y;
    const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // A line whose ends coincide has no direction; leaving here avoids dividing by zero.
    if (length == 0) {
        return {};
    }
    return {dx / length, dy / length};
}

float distance(ui::Point a, ui::Point b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

} // namespace

// The drawn line.

std::shared_ptr<VoruzaDeviceStravenShapeViewLineView>
VoruzaDeviceStravenShapeViewLineView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDeviceStravenShapeViewLineView>();
    view->setFrame(frame);
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->setUserInteractionEnabled(false);
    // Bands start with an empty frame and get their size from layoutSubviews, which therefore has
    // to run after all three exist.
    const auto band = [&](const ui::Color& c) {
        auto b = ui::View::create({});
        b->setBackgroundColor(c);
        b->setUserInteractionEnabled(false);
        view->addSubview(b);
        return b;
    };
    view->whiteTopLine_ = band({1, 1, 1, 0.5});
    view->colorLine_ = band(view->color_);
    view->whiteBottomLine_ = band({1, 1, 1, 0.5});
    view->layoutSubviews();
    return view;
}

void VoruzaDeviceStravenShapeViewLineView::setColor(const ui::Color& color)
{
    color_ = color;
    colorLine_->setBackgroundColor(color);
}

void VoruzaDeviceStravenShapeViewLineView::layoutSubviews()
{
    const ui::Rect b = bounds();
    // At a height of 2 the quarter is 0.5: white covers 0 to 0.5, colour 0.5 to 1.5, white 1.5 to
    // 2.
    const double q = b.height() / 4;
    whiteTopLine_->setFrame({b.minX(), b.minY(), b.width(), q});
    colorLine_->setFrame({b.minX(), b.minY() + q, b.width(), 2 * q});
    whiteBottomLine_->setFrame({b.minX(), b.minY() + 3 * q, b.width(), q});
}

// Positions.

VoruzaDeviceStravenShapeLinePositions
VoruzaDeviceStravenShapeLinePositions::linePositionsWithLine1(std::shared_ptr<Line> line1, std::shared_ptr<Line> line2,
                                                              std::shared_ptr<Line> angleSnappedLine1,
                                                              std::shared_ptr<Line> angleSnappedLine2)
{
    // useSnappedLineColor stays false here; whoever accepts a snap sets it before handing the
    // positions to updateForLinePositions.
    VoruzaDeviceStravenShapeLinePositions p;
    p.line1 = std::move(line1);
    p.line2 = std::move(line2);
    p.angleSnappedLine1 = std::move(angleSnappedLine1);
    p.angleSnappedLine2 = std::move(angleSnappedLine2);
    return p;
}

// The straight edge.

std::shared_ptr<VoruzaDeviceStravenShapeViewLine>
VoruzaDeviceStravenShapeViewLine::lineToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                                    VoruzaDeviceStravenShapeTraceable traceable)
{
    auto view = makeShapeView<VoruzaDeviceStravenShapeViewLine>(frame, std::move(shapeID), traceable);
    // Kept apart from construction because build() reads the bounds, which must already reflect
    // the frame.
    view->build();
    return view;
}

void VoruzaDeviceStravenShapeViewLine::build()
{
    auto* hub = VoruzaDeviceHub::installed();
    snappedColor_ = hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
    // This translucent accent is only the fallback; updateForLinePositions prefers the delegate's
    // snapped colour.
    snappedColor_.alpha = 0.25;
    const ui::Rect b = bounds();
    const ui::Point c{b.minX() + b.width() / 2, b.minY() + b.height() / 2};
    for (auto* line : {&line1_, &line2_}) {
        *line = VoruzaDeviceStravenShapeViewLineView::create({0, 0, kLineLength, lineWidth_});
        (*line)->setCenter(c);
        (*line)->setColor(VoruzaDeviceColor::stravenLineColor());
        addSubview(*line);
    }
    // With identity the segments are in the view's own coordinates; activate() later replaces them
    // with ones mapped by the delegate.
    resetLineSegmentsWithTransform(ca::Transform3D::identity());
}

ui::Color VoruzaDeviceStravenShapeViewLine::restingColor() const
{
    // Asked anew on each call, since the delegate is held weakly and may be gone or may have
    // changed its colour.
    const auto d = delegate();
    return d ? d->shapeLineColor() : VoruzaDeviceColor::stravenLineColor();
}

void VoruzaDeviceStravenShapeViewLine::moveToolIconToCenterPoint(ui::Point, Show show, Activate activate,
                                                                 Animate animate)
{
    // Activation takes effect at once, outside the animation, so only the alpha fades. The
    // requested centre is ignored.
    if (activate == Activate::Yes) {
        this->activate();
    } else {
        deactivate();
    }
    const double alpha = show == Show::Yes ? 1 : 0;
    if (animate == Animate::Yes) {
        // The animation holds the view weakly, so a pending fade neither keeps it alive nor
        // touches it after it is destroyed.
        std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
        ui::View::animateWithDuration(0.25, [weak, alpha] {
            if (auto self = weak.lock()) {
                self->setAlpha(alpha);
            }
        });
    } else {
        setAlpha(alpha);
    }
}

// Stacks both bands on the centre of the bounds, then separates them by translation alone: 200
// apart gives offsets of -100 and 100, and 0 lays them on top of each other. The translation
// replaces any rotation left by updateLineView, so the bands end up horizontal in the view.
void VoruzaDeviceStravenShapeViewLine::layLines(double apart)
{
    const ui::Rect b = bounds();
    const ui::Point c{b.minX() + b.width() / 2, b.minY() + b.height() / 2};
    const double offsets[2] = {-apart / 2, apart / 2};
    int i = 0;
    for (const auto& line : {line1_, line2_}) {
        line->setTransform(ui::AffineTransform::identity());
        line->setBounds({0, 0, kLineLength, lineWidth_});
        line->setCenter(c);
        line->setTransform(ui::AffineTransform::translation(0, offsets[i++]));
    }
}

void VoruzaDeviceStravenShapeViewLine::activate()
{
    active_ = true;
    const auto d = delegate();
    // Read before layLines, which sizes the bands from lineWidth_.
    lineWidth_ = static_cast<float>(d ? d->shapeLineThickness() : 2);
    line1_->setColor(restingColor());
    line2_->setColor(restingColor());
    layLines(width_);
    // Discards any earlier snapped or dragged position, so an activated edge begins level with the
    // view's own axes.
    resetLineSegmentsWithTransform(d ? d->transformToPresentationViewFromShapeView(*this)
                                     : ca::Transform3D::identity());
}

void VoruzaDeviceStravenShapeViewLine::deactivate()
{
    ns::logInfo("Deactivating line");
    active_ = false;
    line1_->setColor(restingColor());
    line2_->setColor(restingColor());
    // Restored before layLines(0), which takes its centre from the bounds. The trace segments are
    // not recomputed here and keep their last position.
    setBounds(originalBounds());
    const auto d = delegate();
    lineWidth_ = static_cast<float>(d ? d->shapeLineThickness() : 2);
    layLines(0);
}

void VoruzaDeviceStravenShapeViewLine::resetLineSegmentsWithTransform(const ca::Transform3D& transform)
{
    // In a 300 by 300 view with width_ 200, the segments lie at y = 250 and y = 50, both running
    // from x = -1850 to x = 2150 before the transform is applied. Sharing one direction gives them
    // the same snap angle.
    const double w = bounds().width(), h = bounds().height();
    const auto make = [&](double y) {
        auto line = Line::lineForStartPoint({w / 2 - kTraceHalfLength, y}, {w / 2 + kTraceHalfLength, y});
        return std::static_pointer_cast<Line>(line->copyWithTransform(transform));
    };
    lineSegment1_ = make(h / 2 + width_ / 2);
    lineSegment2_ = make(h / 2 - width_ / 2);
}

// Angle snapping.

float VoruzaDeviceStravenShapeViewLine::snapAngle(const Line& line)
{
    // Direction (1, 0) gives pi/2, (0, 1) gives 0 and (0, -1) gives pi. Reversing a line shifts
    // the result by pi, so the order of start and end matters to callers.
    const ui::Point u = unitDirection(line);
    return std::fmod(std::numbers::pi_v<float> / 2 - std::atan2(static_cast<float>(u.y), static_cast<float>(u.x)),
                     2 * std::numbers::pi_v<float>);
}

std::shared_ptr<Line> VoruzaDeviceStravenShapeViewLine::snapLineSegment(const Line& line,
                                                                        const std::vector<double>& toSnapAngles,
                                                                        double withSnapAngleThreshold)
{
    const auto best = nearestSnapAngleDifference(snapAngle(line), toSnapAngles);
    // The threshold is inclusive and in radians; an empty list of angles gives no difference and
    // ends here too.
    if (!best || std::abs(*best) > withSnapAngleThreshold) {
        return nullptr;
    }
    // The snap angle runs against the direction's angle, so turning by the difference lands on the snap angle.
    return rotatedLine(line, midpoint(line), *best);
}

VoruzaDeviceStravenShapeLinePositions VoruzaDeviceStravenShapeViewLine::linePositionsWithAngleSnapping(
    bool angleSnapping, const std::vector<double>& atSnapAngles, double withSnapAngleThreshold) const
{
    std::shared_ptr<Line> snapped1, snapped2;
    // Each segment turns about its own midpoint and is tested separately. The stored segments are
    // handed out unchanged beside the snapped candidates, and this method alters no state.
    if (angleSnapping && !atSnapAngles.empty()) {
        snapped1 = snapLineSegment(*lineSegment1_, atSnapAngles, withSnapAngleThreshold);
        snapped2 = snapLineSegment(*lineSegment2_, atSnapAngles, withSnapAngleThreshold);
    }
    return VoruzaDeviceStravenShapeLinePositions::linePositionsWithLine1(lineSegment1_, lineSegment2_,
                                                                         std::move(snapped1), std::move(snapped2));
}

void VoruzaDeviceStravenShapeViewLine::updateForLinePositions(const VoruzaDeviceStravenShapeLinePositions& positions)
{
    if (!positions.line1 || !positions.line2) {
        ns::logWarning("The straight edge was given no line positions");
        return;
    }
    // Fresh lines are stored, so the edge does not share objects with the caller's positions. The
    // angle-snapped candidates are not read: a caller that wants one must put it into line1 or
    // line2.
    lineSegment1_ = Line::lineForStartPoint(positions.line1->start(), positions.line1->end());
    lineSegment2_ = Line::lineForStartPoint(positions.line2->start(), positions.line2->end());
    const auto d = delegate();
    const ui::Color color =
        positions.useSnappedLineColor ? (d ? d->shapeLineSnappedColor() : snappedColor_) : restingColor();
    // Segments live in the presentation view while the bands are subviews of this one, hence the
    // inverse.
    const ca::Transform3D inverse =
        (d ? d->transformToPresentationViewFromShapeView(*this) : ca::Transform3D::identity()).inverted();
    updateLineView(*line1_, *lineSegment1_, inverse);
    updateLineView(*line2_, *lineSegment2_, inverse);
    line1_->setColor(color);
    line2_->setColor(color);
}

void VoruzaDeviceStravenShapeViewLine::updateLineView(ui::View& lineView, const Line& withLineSegment,
                                                      const ca::Transform3D& inverseTransform)
{
    // Clears the previous rotation or layLines offset, so that the centre and the new rotation
    // alone place the band.
    lineView.setTransform(ui::AffineTransform::identity());
    const ui::Point centre = inverseTransform.apply(midpoint(withLineSegment));
    lineView.setCenter(centre);
    const ui::Point end = inverseTransform.apply(withLineSegment.end());
    // Measured after mapping, so a rotation in the transform is accounted for. A segment running
    // exactly right to left has angle pi, which fmod brings to 0; the band looks the same either
    // way. Only direction and centre are used, as the band keeps its own length.
    const float angle =
        std::fmod(std::atan2(static_cast<float>(end.y - centre.y), static_cast<float>(end.x - centre.x)),
                  std::numbers::pi_v<float>);
    lineView.setTransform(ui::AffineTransform::rotation(angle));
}

// Tracing.

bool VoruzaDeviceStravenShapeViewLine::secondIsNearer(ui::Point point, const ca::Transform3D& t,
                                                      const ca::Transform3D& s, std::shared_ptr<Line>* mapped) const
{
    const ca::Transform3D map = s.inverted().concat(t);
    auto one = std::static_pointer_cast<Line>(lineSegment1_->copyWithTransform(map));
    auto two = std::static_pointer_cast<Line>(lineSegment2_->copyWithTransform(map));
    // Written as a negated comparison so that equal distances choose the second line.
    const bool second =
        !(one->approximateClosestDistanceToPoint(point) < two->approximateClosestDistanceToPoint(point));
    if (mapped) {
        *mapped = second ? two : one;
    }
    return second;
}

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceStravenShapeViewLine::closestPathToPoint(ui::Point point, const ca::Transform3D& withTransform,
                                                     const ca::Transform3D& superViewTransform) const
{
    std::shared_ptr<Line> nearer;
    secondIsNearer(point, withTransform, superViewTransform, &nearer);
    // The path holds the mapped copy, so using it does not touch the stored segment.
    return VoruzaDeviceVectorPath::pathWithSegments({nearer}, false);
}

std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
VoruzaDeviceStravenShapeViewLine::snappedPointsForClosestPathToPoint(ui::Point point,
                                                                     const ca::Transform3D& withTransform,
                                                                     const ca::Transform3D& superViewTransform) const
{
    // Uses the same test as closestPathToPoint, so with equal arguments the bumpers belong to the
    // path returned there. They are returned as stored, without mapping.
    return secondIsNearer(point, withTransform, superViewTransform, nullptr) ? snappedBumpers2_ : snappedBumpers1_;
}

// Vanishing points.

std::shared_ptr<Line>
VoruzaDeviceStravenShapeViewLine::snapLineSegment(const Line& line, const std::shared_ptr<Line>& angleSnapped,
                                                  const std::vector<VoruzaDeviceStravenSnapPoint>& points,
                                                  const std::optional<VoruzaDeviceStravenSnapPoint>& vanishing)
{
    // Works in stages: choose an anchor, look for a second point that lines up with it, then
    // decide between that alignment and the angle-snapped line. Only snappedToAngle_ is written;
    // the result moves the edge once it is passed to updateForLinePositions.
    const ui::Point u = unitDirection(line);
    const float c = snapAngle(line);
    snappedToAngle_ = false;

    std::shared_ptr<Line> l = Line::lineForStartPoint(line.start(), line.end());
    std::optional<ui::Point> anchor;
    std::optional<std::size_t> anchorIndex;
    // A given vanishing point takes precedence as anchor and does not move the line yet. Otherwise
    // the nearest snap point within reach becomes the anchor, and the line shifts until its
    // midpoint sits on it.
    if (vanishing) {
        anchor = vanishing->position;
    } else {
        std::optional<std::size_t> nearest;
        float nearestDistance = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float d = distance(points[i].position, l->pointForT(l->closestTToPoint(points[i].position)));
            if (!nearest || d < nearestDistance) {
                nearest = i;
                nearestDistance = d;
            }
        }
        if (nearest && nearestDistance <= kSnapPointDistance) {
            anchor = points[*nearest].position;
            anchorIndex = nearest;
            const ui::Point m = midpoint(*l);
            l = movedLine(*l, {anchor->x - m.x, anchor->y - m.y});
        }
    }

    std::optional<ui::Point> aligned;
    double alignment = 0;
    if (anchor) {
        std::optional<std::size_t> best;
        double bestValue = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ui::Point x = points[i].position;
            // The anchor cannot align with itself. It is recognised by index when it came from the
            // list, and by position when it is the vanishing point, which has no index.
            if (anchorIndex ? i == *anchorIndex : x == *anchor) {
                continue;
            }
            const float length = distance(x, *anchor);
            // Another point at the anchor's position gives no direction and would divide by zero.
            if (length == 0) {
                continue;
            }
            // The absolute cosine between the line and the direction to the point, so points on
            // either side count. For direction (1, 0) and anchor (0, 0), the point (100, 3) gives
            // about 0.9996 and qualifies, while (100, 6) gives about 0.9982 and does not.
            const double value = std::abs(u.x * (x.x - anchor->x) / length + u.y * (x.y - anchor->y) / length);
            if (value > bestValue) {
                bestValue = value;
                best = i;
            }
        }
        // The angle alone would admit distant points: 0.04 radians off at 1000 units is already
        // about 40 units away from the line. Only the best-aligned point is tested for distance.
        if (best && bestValue >= kAlignedCosine &&
            l->approximateClosestDistanceToPoint(points[*best].position) <= kSnapPointDistance) {
            aligned = points[*best].position;
            alignment = bestValue;
        }
    }

    if (angleSnapped) {
        const float d = c - snapAngle(*angleSnapped);
        // The angle snap wins when it turns the line no further than the aligned point would. With
        // d = 0.02 the cosine is about 0.9998, which beats an alignment of 0.9992. Without an
        // aligned point alignment is 0, so the window alone decides.
        if (std::abs(d) <= kAngleWindow && alignment <= std::cos(d)) {
            snappedToAngle_ = true;
            if (vanishing) {
                return centredOn(*angleSnapped, vanishing->position);
            }
            if (anchor) {
                return centredOn(*angleSnapped, *anchor);
            }
            return Line::lineForStartPoint(angleSnapped->start(), angleSnapped->end());
        }
    }
    if (aligned) {
        // An aligned point is only found with an anchor and at a non-zero distance, so the
        // dereferences and divisions below hold. Anchor (0, 0) and aligned (100, 0) give centre
        // (50, 0) and a line from (2050, 0) to (-1950, 0): it always runs from the aligned side
        // towards the anchor, whichever way the input ran.
        const ui::Point centre =
            vanishing ? *aligned : ui::Point{(anchor->x + aligned->x) / 2, (anchor->y + aligned->y) / 2};
        const float length = distance(*anchor, *aligned);
        const ui::Point k{(anchor->x - aligned->x) / length, (anchor->y - aligned->y) / length};
        return Line::lineForStartPoint({centre.x - kTraceHalfLength * k.x, centre.y - kTraceHalfLength * k.y},
                                       {centre.x + kTraceHalfLength * k.x, centre.y + kTraceHalfLength * k.y});
    }
    // Nothing aligned: this is a copy of the input, shifted onto the anchor if a snap point was in
    // reach.
    return l;
}

std::shared_ptr<Line> VoruzaDeviceStravenShapeViewLine::snapLine(const Line& line, ui::Point toVanishingPoint)
{
    const ui::Point m = midpoint(line);
    const ui::Point d = line.vectorForT(0.5);
    const float pi = std::numbers::pi_v<float>;
    // The turn that would make the line pass through the point: the angle from the point to the
    // midpoint, less the line's own angle.
    float f = std::atan2(static_cast<float>(m.y - toVanishingPoint.y), static_cast<float>(m.x - toVanishingPoint.x)) -
              std::atan2(static_cast<float>(d.y), static_cast<float>(d.x));
    // A line looks the same after half a turn, so the shorter equivalent turn is taken: 3.0
    // becomes about -0.14.
    while (f > pi / 2) {
        f -= pi;
    }
    while (f < -pi / 2) {
        f += pi;
    }
    // For a horizontal line with midpoint (100, 50) and the point at the origin, f is about 0.46,
    // so turning in place is enough.
    if (std::abs(f) <= pi / 4) {
        return rotatedLine(line, m, f);
    }
    // With midpoint (50, 100) f is about 1.11, beyond pi/4. The turn stops at pi/4, which would
    // miss the point, so the line is also moved to centre on it.
    const auto turned = rotatedLine(line, m, f > 0 ? pi / 4 : -pi / 4);
    return centredOn(*turned, toVanishingPoint);
}
