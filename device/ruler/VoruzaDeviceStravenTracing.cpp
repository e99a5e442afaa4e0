// Strokes traced along the active shape, stamping and the transforms of the shape views.
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceTouchStraven.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>

namespace {

// Points on the edge count as inside, on all four sides.
bool tracingWithin(ui::Point p, const ui::Rect& r)
{
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

double cross(cg::Point u, cg::Point v)
{
    return u.x * v.y - u.y * v.x;
}

cg::Point minus(cg::Point a, cg::Point b)
{
    return {a.x - b.x, a.y - b.y};
}

// Offsets match only within one segment, so the end of a segment and the start of the next are
// treated as different even where they meet.
bool sameOffset(VoruzaDevicePathOffset a, VoruzaDevicePathOffset b)
{
    return a.segmentIndex == b.segmentIndex && std::abs(a.t - b.t) < 0.0001f;
}

} // namespace

bool VoruzaDeviceStraven::shouldBeginDrawingForPoint(cg::Point point, const ui::View* inView)
{
    auto rulerView = stravenView();
    // Tested first and in both modes, so a touch on a visible accessory never starts a stroke. The
    // point is converted into each view's own coordinates before its test.
    if (const auto& accessory = rulerView->thumbAccessoryView()) {
        const ui::Point p = accessory->convertPointFromView(point, inView);
        if (tracingWithin(p, accessory->bounds()) && !accessory->isHidden()) {
            drawing_ = false;
            return false;
        }
    }
    if (!touchStravenOn()) {
        const auto& pad = rulerView->gesturePad();
        const bool onPad = tracingWithin(pad->convertPointFromView(point, inView), pad->bounds()) && stravenViewShown();
        const auto& lifted = stravenGesture_ ? stravenGesture_->stravenUpTime() : std::nullopt;
        // Without a recorded lift the large value stands for "long ago". Otherwise a stroke is
        // refused for half a second after the ruler gesture ends.
        const double sinceLift = lifted ? ns::clockDate().timeIntervalSinceDate(*lifted) : 1e9;
        if (onPad || sinceLift < 0.5) {
            drawing_ = false;
            return false;
        }
    }
    // A refusal clears drawing_, but consent does not set it; that happens in
    // beginDrawingUsingStravenAtPoint.
    return true;
}

void VoruzaDeviceStraven::beginDrawingUsingStravenAtPoint(cg::Point point, const ui::View* inView)
{
    if (!stravenViewShown() || !currentShape_) {
        return;
    }
    drawing_ = true;
    const ca::Transform3D toView = transformForStravenView(*stravenView_, inView);
    const ca::Transform3D toPresentation = transformForStravenView(*stravenView_, presentationView_.lock().get());
    // The path is picked once, from the first point, and kept until endDrawingUsingStraven, so the
    // stroke does not jump to another path of the shape midway.
    currentTracePath_ = currentShape_->closestPathToPoint(point, toView, toPresentation);
    currentSnappedPoints_ = currentShape_->snappedPointsForClosestPathToPoint(point, toView, toPresentation);
    currentIntersectionPoints_.clear();
    for (const auto& bumper : getIntersectionBumpersForPath(currentTracePath_, inView)) {
        // An intersection at the same offset as a snapped point is dropped, so that one place on
        // the path is not listed twice.
        const bool snapped = std::any_of(currentSnappedPoints_.begin(), currentSnappedPoints_.end(),
                                         [&](const auto& s) { return sameOffset(s->offset(), bumper->offset()); });
        if (!snapped) {
            currentIntersectionPoints_.push_back(bumper);
        }
    }
}

void VoruzaDeviceStraven::endDrawingUsingStraven()
{
    drawing_ = false;
    // From here on pathTracedFromPoint returns null until a new stroke begins.
    currentTracePath_ = nullptr;
    // Carries out a hide that was put off, once the stroke no longer needs the ruler.
    if (needToHideStraven_) {
        showStravenView(false);
    }
    if (touchStraven_) {
        touchStraven_->positionAndShowTouchStraven();
    }
}

std::shared_ptr<VoruzaDeviceVectorPath> VoruzaDeviceStraven::pathTracedFromPoint(cg::Point from, cg::Point toPoint)
{
    if (!currentTracePath_) {
        return nullptr;
    }
    // Both points are first moved to their nearest places on the traced path, so the result
    // follows the path however far the finger strays.
    return currentTracePath_->copyFromPathOffset(currentTracePath_->closestPathOffestToPoint(from),
                                                 currentTracePath_->closestPathOffestToPoint(toPoint));
}

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceStraven::subPathOnTracedPathBeyondStartingPoint(cg::Point start, cg::Point withPreviousPoint)
{
    const auto& path = currentTracePath_;
    if (!path || path->segments().empty()) {
        return VoruzaDeviceVectorPath::pathWithSegments({}, false);
    }
    // The way from the previous point to the start gives the direction of travel, and the result
    // is the rest of the path in that direction.
    const VoruzaDevicePathOffset os = path->closestPathOffestToPoint(start);
    const VoruzaDevicePathOffset oq = path->closestPathOffestToPoint(withPreviousPoint);
    const long direction = path->directionFromPathOffset(oq, os);
    const auto n = static_cast<std::uint32_t>(path->segments().size());
    // Cuts the path at the start point into the part up to its end and the part from its
    // beginning. The check for empty segments above keeps n - 1 from wrapping round.
    const auto ahead = path->copyFromPathOffset(os, VoruzaDevicePathOffsetMake(n - 1, 1), 1)->segments();
    const auto behind = path->copyFromPathOffset(VoruzaDevicePathOffsetMake(0, 0), os, 1)->segments();
    std::vector<VoruzaDeviceVectorSegmentPtr> segments;
    const auto appendReversed = [&segments](const std::vector<VoruzaDeviceVectorSegmentPtr>& pieces) {
        // Going backwards needs both the order of the pieces and each piece itself reversed.
        // Pieces without a reversed form are left out.
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            if (auto reversed = (*it)->reversedSegment()) {
                segments.push_back(std::move(reversed));
            }
        }
    };
    // On a closed path the other part follows, so the result runs once round. With four segments
    // and a start halfway along segment 1, travelling forwards gives the rest of 1, then 2, 3, 0
    // and the first half of 1. A direction of zero gives no segments.
    if (direction > 0) {
        segments = ahead;
        if (path->isClosedPath()) {
            segments.insert(segments.end(), behind.begin(), behind.end());
        }
    } else if (direction < 0) {
        appendReversed(behind);
        if (path->isClosedPath()) {
            appendReversed(ahead);
        }
    }
    return VoruzaDeviceVectorPath::pathWithSegments(std::move(segments), path->isClosedPath());
}

std::shared_ptr<VoruzaDeviceVectorShape> VoruzaDeviceStraven::stampShapeInView(const ui::View* view)
{
    if (!currentShape_) {
        return nullptr;
    }
    return currentShape_->shapeWithTranform(transformForStravenView(*stravenView(), view));
}

bool VoruzaDeviceStraven::canTraceShape() const
{
    return currentStravenPack_ && currentStravenPack_->traceable();
}

bool VoruzaDeviceStraven::isUsingLineTool() const
{
    // The cast of a null shape is null too, so no active shape counts as not using the line tool.
    return dynamic_cast<const VoruzaDeviceStravenShapeViewLine*>(currentShape_.get()) != nullptr;
}

bool VoruzaDeviceStraven::pointIsInActiveShape(cg::Point point)
{
    if (!currentShape_ || !currentShape_->shape() || !stravenView_) {
        return false;
    }
    // The box and the point are both brought into the shape view's own coordinates before they are
    // compared.
    const ca::Transform3D t = transformForStravenView(*stravenView_, currentShape_.get());
    const cg::Rect box = currentShape_->shape()->copyWithTransform(t)->boundingBox();
    const double cx = box.minX() + box.width() / 2, cy = box.minY() + box.height() / 2;
    // Widens the box to at least 150 on each axis around its centre, so thin or small shapes can
    // still be hit. A box from 80 to 120 is treated as 25 to 175, while a larger one keeps its
    // size.
    const double x0 = std::min(box.minX(), cx - 75), y0 = std::min(box.minY(), cy - 75);
    const double x1 = std::max(box.maxX(), cx + 75), y1 = std::max(box.maxY(), cy + 75);
    const ui::Point p = currentShape_->convertPointFromView(point, presentationView_.lock().get());
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

ca::Transform3D VoruzaDeviceStraven::transformForStravenView(VoruzaDeviceStravenView& rulerView,
                                                             const ui::View* inView) const
{
    const auto& handle = rulerView.activeHandle();
    // Without an active handle the identity is returned, so shapes keep their reference
    // coordinates.
    return handle ? transformForStravenShapeView(*handle, inView) : ca::Transform3D::identity();
}

ca::Transform3D VoruzaDeviceStraven::transformForStravenShapeView(const VoruzaDeviceStravenShapeView& shapeView,
                                                                  const ui::View* inView) const
{
    const ui::Rect b = shapeView.bounds();
    const double w = b.width(), h = b.height();
    const auto corner = [&](double x, double y) {
        return shapeView.convertPointToView({b.minX() + x, b.minY() + y}, inView);
    };
    // Maps the reference box onto the places where the view's four corners land in the other view,
    // which takes in the size, position and turn between them in one transform.
    const ui::Size reference = shapeView.referenceSize();
    return rectToQuad({0, 0, reference.width, reference.height}, corner(0, 0), corner(w, 0), corner(0, h),
                      corner(w, h));
}

ca::Transform3D VoruzaDeviceStraven::rectToQuad(const cg::Rect& rect, cg::Point quadTL, cg::Point quadTR,
                                                cg::Point quadBL, cg::Point quadBR)
{
    return rectToQuad(rect, quadTL.x, quadTL.y, quadTR.x, quadTR.y, quadBL.x, quadBL.y, quadBR.x, quadBR.y);
}

ca::Transform3D VoruzaDeviceStraven::rectToQuad(const cg::Rect& rect, double quadTLX, double quadTLY, double quadTRX,
                                                double quadTRY, double quadBLX, double quadBLY, double quadBRX,
                                                double quadBRY)
{
    const cg::Point tl{quadTLX, quadTLY}, tr{quadTRX, quadTRY}, bl{quadBLX, quadBLY}, br{quadBRX, quadBRY};
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // First maps a unit square onto the quad, with everything multiplied by d to put off the
    // division. For a parallelogram s is zero, so gD and hD vanish and the mapping has no
    // perspective part.
    const double d = cross(minus(tr, br), minus(bl, br));
    const cg::Point s{tl.x - tr.x + br.x - bl.x, tl.y - tr.y + br.y - bl.y};
    const double gD = cross(s, minus(bl, br));
    const double hD = cross(minus(tr, br), s);
    const double k[3][3] = {
        {(tr.x - tl.x) * d + gD * tr.x, (bl.x - tl.x) * d + hD * bl.x, tl.x * d},
        {(tr.y - tl.y) * d + gD * tr.y, (bl.y - tl.y) * d + hD * bl.y, tl.y * d},
        {gD, hD, d},
    };
    // Takes the rectangle to the unit square, multiplied by w * h so that a zero side causes no
    // division here.
    const double m[3][3] = {{h, 0, -h * x}, {0, w, -w * y}, {0, 0, w * h}};
    double n[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int l = 0; l < 3; ++l) {
                n[i][j] += k[i][l] * m[l][j];
            }
        }
    }
    double c = n[2][2];
    // Keeps a collapsed rectangle or quad from dividing by zero. The sign is kept, and exactly
    // zero counts as negative.
    if (std::abs(c) < 0.0001) {
        c = c > 0 ? 0.0001 : -0.0001;
    }
    ca::Transform3D t;
    // Dividing by c makes m44 equal to 1 and cancels the factors carried along. The matrix is
    // stored transposed, as ca::Transform3D keeps the translation in m41 and m42 and the
    // perspective in m14 and m24. A 100 x 100 box at the origin mapped to a 200 x 200 square at
    // (10, 20) gives m11 = m22 = 2, m41 = 10 and m42 = 20.
    t.m11 = n[0][0] / c;
    t.m21 = n[0][1] / c;
    t.m41 = n[0][2] / c;
    t.m12 = n[1][0] / c;
    t.m22 = n[1][1] / c;
    t.m42 = n[1][2] / c;
    t.m14 = n[2][0] / c;
    t.m24 = n[2][1] / c;
    t.m33 = 1;
    t.m44 = 1;
    return t;
}
