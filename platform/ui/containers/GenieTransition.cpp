#include "platform/ui/containers/GenieTransition.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ui {

namespace {

double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

Point mix(Point a, Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Corners in the order top left, top right, bottom right, bottom left.
void cornersOf(const Rect& r, Point out[4])
{
    out[0] = {r.minX(), r.minY()};
    out[1] = {r.maxX(), r.minY()};
    out[2] = {r.maxX(), r.maxY()};
    out[3] = {r.minX(), r.maxY()};
}

// The projective map of the view's own rectangle, about its centre, onto the quadrilateral `q` given in the
// superview's space, as a layer transform (row vectors, perspective in the fourth column).
ca::Transform3D transformOntoQuad(const Rect& source, const GenieQuad& q)
{
    // Unit square onto the quadrilateral.
    const double x0 = q.corners[0].x, y0 = q.corners[0].y, x1 = q.corners[1].x, y1 = q.corners[1].y;
    const double x2 = q.corners[2].x, y2 = q.corners[2].y, x3 = q.corners[3].x, y3 = q.corners[3].y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double a, b, c = x0, d, e, f = y0, g = 0, h = 0;
    if (std::abs(sx) < 1e-12 && std::abs(sy) < 1e-12) {
        a = x1 - x0;
        b = x3 - x0;
        d = y1 - y0;
        e = y3 - y0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = x1 - x0 + g * x1;
        b = x3 - x0 + h * x3;
        d = y1 - y0 + g * y1;
        e = y3 - y0 + h * y3;
    }
    // The layer's points are relative to its centre: u = x / w + 1/2, v = y / h + 1/2; the result is relative to
    // the centre too.
    const double w = source.width(), ht = source.height();
    const double cx = source.minX() + w / 2, cy = source.minY() + ht / 2;
    const double denX = g / w, denY = h / ht, den0 = g / 2 + h / 2 + 1;
    ca::Transform3D t;
    t.m11 = a / w - cx * denX;
    t.m21 = b / ht - cx * denY;
    t.m41 = a / 2 + b / 2 + c - cx * den0;
    t.m12 = d / w - cy * denX;
    t.m22 = e / ht - cy * denY;
    t.m42 = d / 2 + e / 2 + f - cy * den0;
    t.m14 = denX;
    t.m24 = denY;
    t.m44 = den0;
    return t;
}

} // namespace

GenieQuad genieQuadAt(const Rect& source, const Rect& target, GenieEdge edge, double progress)
{
    Point from[4], to[4];
    cornersOf(source, from);
    cornersOf(target, to);
    // The two corners of the edge that goes in first, by the side of the target it enters through.
    int lead[2];
    switch (edge) {
    case GenieEdge::Bottom:
        lead[0] = 0, lead[1] = 1;
        break;
    case GenieEdge::Top:
        lead[0] = 2, lead[1] = 3;
        break;
    case GenieEdge::Left:
        lead[0] = 1, lead[1] = 2;
        break;
    case GenieEdge::Right:
    default:
        lead[0] = 3, lead[1] = 0;
        break;
    }
    const double leading = smooth(progress / 0.7);
    const double trailing = smooth((progress - 0.3) / 0.7);
    GenieQuad q;
    for (int i = 0; i < 4; ++i) {
        const bool isLead = i == lead[0] || i == lead[1];
        q.corners[i] = progress >= 1 ? to[i] : mix(from[i], to[i], isLead ? leading : trailing);
    }
    return q;
}

void genieTransition(const std::shared_ptr<View>& view, double duration, const Rect& target, GenieEdge edge,
                     std::function<void(bool)> completion)
{
    if (!view)
        return;
    struct Run {
        std::weak_ptr<View> view;
        Rect source;
        Rect target;
        GenieEdge edge;
        double duration;
        ns::Clock::TimePoint start;
        std::function<void(bool)> completion;
        // Sets the frame for `progress`; false once the view is gone.
        bool show(double progress)
        {
            auto v = view.lock();
            if (!v)
                return false;
            v->setTransform3D(transformOntoQuad(source, genieQuadAt(source, target, edge, progress)));
            return true;
        }
    };
    auto run = std::make_shared<Run>();
    run->view = view;
    // The untransformed frame: the transition starts from the view as it stands.
    view->setTransform3D(ca::Transform3D::identity());
    run->source = view->frame();
    run->target = target;
    run->edge = edge;
    run->duration = std::max(duration, 0.0);
    run->start = ns::Clock::currentNow();
    run->completion = std::move(completion);
    run->show(0);
    constexpr auto frameInterval = std::chrono::nanoseconds(1'000'000'000 / 60);
    ns::Timer::scheduledTimer(frameInterval, true, [run](ns::Timer& timer) {
        const double elapsed = std::chrono::duration<double>(ns::Clock::currentNow() - run->start).count();
        const double progress = run->duration > 0 ? std::min(1.0, elapsed / run->duration) : 1.0;
        const bool alive = run->show(progress);
        if (!alive || progress >= 1) {
            timer.invalidate();
            if (auto done = std::move(run->completion))
                done(alive);
        }
    });
}

} // namespace ui
