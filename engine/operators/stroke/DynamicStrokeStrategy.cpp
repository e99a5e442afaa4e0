/*
 * Builds a stroke as a figure graphic, the last child of a layer group. setupStroke must come
 * first: it adds the graphic and remembers the group. Each later stroke call rebinds the builder
 * to that last child and then drives the generator, which calls back into the builder to write
 * path points and attribute triples side by side. applyStroke removes a figure that never came
 * within reach of the clip and otherwise keeps it, compressed on request. Applying or cancelling a
 * stroke lets go of the group, so further samples are ignored until the next setup.
 */
#include "engine/operators/stroke/DynamicStrokeStrategy.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/shapes/TightBounds.h"

#include <algorithm>

namespace operators {

using inputfilters::PointSample;
using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

namespace {

// Points on the edges count as inside.
bool containsClosed(const geom::Box<float>& b, const Vec2& p)
{
    return p[0] >= b.xmin && p[0] <= b.xmax && p[1] >= b.ymin && p[1] <= b.ymax;
}

// Takes the box by value, so growing it leaves the builder's clip unchanged.
geom::Box<float> grown(geom::Box<float> b, float w)
{
    return b.grow(w);
}

} // namespace

void DynamicStrokeBuilder::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, bool track, bool touch)
{
    if (!group)
        return;
    trackBounds = track;
    touchFlag = touch;
    const auto graphic = graphics::FigureGraphic::create(group->collective());
    graphic->mutableFigure().mutablePaint().assign(layer);
    group->addChild(*graphic);
    // A plain pointer is enough, as the group holds the graphic from here on.
    figure = graphic.get();
    entered = 0;
}

// Returns false without a group, without children or when the last child is another kind of
// graphic; callers then skip the generator, and the previous binding stays as it was.
bool DynamicStrokeBuilder::prepare(graphics::Group* group)
{
    if (!group || group->numChildren() == 0)
        return false;
    auto* last = dynamic_cast<graphics::FigureGraphic*>(&group->getLastChild());
    if (!last)
        return false;
    figure = last;
    return true;
}

// Keeps the stroke layer's width at the largest sample width seen: 3, 5, 4 on a layer of width 1
// leave 5. It never shrinks, so rewind can use it as a margin for any piece. The comparison is
// written so that a NaN width is ignored as well.
void DynamicStrokeBuilder::raiseWidth(shapes::Figure& f, float w)
{
    shapes::Paint& paint = f.mutablePaint();
    if (!paint.hasStroke() || !(w > paint.strokeLayer().width()))
        return;
    shapes::StrokeLayer layer = paint.strokeLayer();
    layer.setWidth(w);
    paint.setStroke(layer);
}

void DynamicStrokeBuilder::moveTo(const PointSample& s)
{
    const float w = s.attrs[0];
    geom::Box<float> region = geom::Box<float>::empty();
    if (trackBounds)
        region = {s.position[0] - w, s.position[0] + w, s.position[1] - w, s.position[1] + w};
    shapes::Figure& f = figure->mutableFigure(region, touchFlag);
    raiseWidth(f, w);
    f.mutablePath().moveTo(s.position, 1);
    // The distance starts at half the width, not at zero: a width of 8 starts at 4, and a straight
    // piece of 10 then ends at 14.
    f.mutableData().moveTo({s.attrs[0], s.attrs[1], w * 0.5f}, 3, 1);
    // Once the stroke has been within reach, every delivery counts, wherever it lies. rewind
    // relies on this when it subtracts.
    if (entered > 0 || containsClosed(grown(clip, w), s.position))
        ++entered;
}

bool DynamicStrokeBuilder::lineTo(const PointSample& s)
{
    const float w = s.attrs[0];
    const shapes::Figure& current = figure->figure();
    const Vec2 p0 = current.path().endPoint(), p1 = s.position;
    // The running distance is read from the figure's last triple, so it must be taken before the
    // new one is appended.
    const float distance = current.data().endAttrs()[2] + geom::distance(p0, p1);
    geom::Box<float> region = geom::Box<float>::empty();
    if (trackBounds)
        region = geom::Box<float>::empty().add(p0).add(p1).grow(w);
    shapes::Figure& f = figure->mutableFigure(region, touchFlag);
    raiseWidth(f, w);
    // A line is stored as a cubic, so that each piece adds exactly three points and one triple,
    // which rewind depends on.
    f.mutablePath().curveTo(p0, p1, p1);
    f.mutableData().lineTo({s.attrs[0], s.attrs[1], distance});
    const bool counts = entered >= 1 || grown(clip, w).intersects(p0, p1);
    if (counts)
        ++entered;
    return counts;
}

bool DynamicStrokeBuilder::curveTo(const PointSample& s, const Vec2* c)
{
    const float w = s.attrs[0];
    const shapes::Figure& current = figure->figure();
    // The distance grows by the straight chord between the end points, not by the length of the
    // curve.
    const float distance = current.data().endAttrs()[2] + geom::distance(c[3], current.path().endPoint());
    geom::Box<float> region = geom::Box<float>::empty();
    if (trackBounds) {
        shapes::TightBounds::add(c, 3, 4, region);
        region.grow(w);
    }
    shapes::Figure& f = figure->mutableFigure(region, touchFlag);
    raiseWidth(f, w);
    f.mutablePath().curveTo(c[1], c[2], c[3]);
    f.mutableData().lineTo({s.attrs[0], s.attrs[1], distance});
    bool counts = entered > 0;
    if (!counts) {
        const geom::Box<float> g = grown(clip, w);
        // Until the first hit, the legs of the control polygon stand in for the curve.
        counts = g.intersects(c[0], c[1]) || g.intersects(c[1], c[2]) || g.intersects(c[2], c[3]);
    }
    if (counts)
        ++entered;
    return counts;
}

// Takes back the last count deliveries. A piece gives up three points and one triple; a subpath
// that has only its start point goes entirely, along with its data. It stops early when the path
// is empty.
void DynamicStrokeBuilder::rewind(int count)
{
    for (int k = 0; k < count; ++k) {
        const shapes::Figure& current = figure->figure();
        if (current.path().empty())
            break;
        const float w = current.paint().hasStroke() ? current.paint().strokeLayer().width() : 0;
        const shapes::Curve& last = current.path().back();
        geom::Box<float> region = geom::Box<float>::empty();
        if (last.points.size() <= 1) {
            const Vec2 p = last.points.empty() ? Vec2{0, 0} : last.points[0];
            region = {p[0] - w, p[0] + w, p[1] - w, p[1] + w};
            shapes::Figure& f = figure->mutableFigure(region, false);
            f.mutablePath().pop_back();
            if (!f.mutableData().curves.empty())
                f.mutableData().curves.pop_back();
        } else {
            const std::size_t n = last.points.size();
            // The region is measured before the points go. With 7 points, the last piece is points
            // 3 to 6, and 4 points remain after the resize.
            shapes::TightBounds::add(last.points.data() + n - 4, 3, 4, region);
            region.grow(w);
            shapes::Figure& f = figure->mutableFigure(region, false);
            f.mutablePath().back().points.resize(n - 3);
            auto& values = f.mutableData().curves.back().values;
            // The first triple belongs to the start point and must outlast the pieces.
            if (values.size() > 1)
                values.pop_back();
        }
    }
    // Deliveries before the first hit were never counted, so the result is held at zero. If
    // everything since the hit is taken back, the stroke counts as out of reach again.
    entered = std::max(entered - count, 0);
}

DynamicStrokeStrategy::DynamicStrokeStrategy()
{
    // The generator keeps a pointer to a member of this object, so the object must stay where it
    // is.
    generator_.setOutput(&builder_);
}

void DynamicStrokeStrategy::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, bool trackBounds,
                                        bool touchFlag)
{
    if (!group)
        return;
    builder_.setupStroke(group, layer, trackBounds, touchFlag);
    group_ = group;
}

// Looked up on each call instead of cached, so it follows changes to the group's children.
graphics::FigureGraphic* DynamicStrokeStrategy::figure() const
{
    if (!group_ || group_->numChildren() == 0)
        return nullptr;
    return dynamic_cast<graphics::FigureGraphic*>(&group_->getLastChild());
}

void DynamicStrokeStrategy::beginStroke(double time, const Vec2& position, const Vec3& attrs)
{
    if (builder_.prepare(group_))
        generator_.begin(position, time, attrs);
}

void DynamicStrokeStrategy::addSample(double time, const Vec2& position, const Vec3& attrs)
{
    if (builder_.prepare(group_))
        generator_.addPoint(position, time, attrs);
}

void DynamicStrokeStrategy::addCurve(double time, int count, const Vec2* points, const Vec3& attrs)
{
    if (builder_.prepare(group_))
        generator_.addCurve(count, points, time, attrs);
}

// Without a figure to extend, the tail budget is 0.
float DynamicStrokeStrategy::beginTail(double time, float speed)
{
    return builder_.prepare(group_) ? generator_.beginTail(time, speed) : 0;
}

void DynamicStrokeStrategy::endStroke(double time, int count, const Vec2* points, float tailLength, float tailFraction)
{
    if (builder_.prepare(group_))
        generator_.endStroke(time, count, points, tailLength, tailFraction);
}

void DynamicStrokeStrategy::endStroke(double time)
{
    if (builder_.prepare(group_))
        generator_.end(time);
}

void DynamicStrokeStrategy::cancelStroke()
{
    if (builder_.prepare(group_)) {
        group_->removeLastChild();
        // Forgetting the group makes prepare fail for late samples, which would otherwise go to
        // whichever figure is now last.
        group_ = nullptr;
    }
}

// Returns whether the stroke was kept. The reach test comes first, so a discarded stroke is never
// compressed.
bool DynamicStrokeStrategy::applyStroke(float viewScale)
{
    graphics::FigureGraphic* stroke = figure();
    if (!stroke)
        return false;
    if (!builder_.enteredClip()) {
        group_->removeLastChild();
        group_ = nullptr;
        return false;
    }
    if (postFit_)
        algorithms::compressStroke(*stroke, viewScale, true, true);
    group_ = nullptr;
    return true;
}

} // namespace operators
