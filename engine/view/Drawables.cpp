/*
 * Freezes the page, the grid and graphics into snapshots and replays them into a rendering
 * context. For a graphic, a renderer draws into the display list's recording context while the
 * list, as visitor, notes where each element's commands begin. Replaying can then start at a
 * chosen element, or partway into a figure through a filter that passes on only the part not yet
 * drawn. The page and grid ignore element ranges and work out their strokes from the boxes and
 * transforms given to draw().
 */
#include "engine/view/Drawables.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/visits/GraphicsRenderer.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/visits/Predicates.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Simulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace view::impl {

namespace {

const graphics::Group* asGroup(const graphics::Graphic* graphic)
{
    return dynamic_cast<const graphics::Group*>(graphic);
}

} // namespace

void GraphicDisplayList::OffsetFilterContext::draw(const shapes::Figure& figure)
{
    // A live watercolour figure shows through its simulation: skip figures until that has been drawn.
    if (time_ > 0)
        return;
    if (subpath_ == 0 && segments_ == 0) {
        inner().draw(figure);
        return;
    }
    const shapes::Path& path = figure.path();
    const int count = static_cast<int>(path.size());
    const int lastSegments = count == 0 ? 0 : path.back().numSegments();
    // With two subpaths, the last of 5 segments, an offset of 1 and 3 leaves a tail to draw; 1 and
    // 5 leaves nothing new, and nothing is drawn.
    if (subpath_ < count - 1 || (subpath_ == count - 1 && segments_ < lastSegments)) {
        shapes::Figure tail;
        figure.tail(tail, subpath_, segments_);
        if (!tail.path().empty())
            inner().draw(tail);
    }
    clear();
}

void GraphicDisplayList::OffsetFilterContext::draw(const shapes::Simulation& simulation)
{
    // Zero draws the whole simulation. An offset beyond the present time, such as the FLT_MAX
    // recorded for a finished one, draws nothing.
    if (time_ == 0) {
        inner().draw(simulation);
    } else if (time_ <= simulation.timeOffset()) {
        // Only the time simulated since: a textured context advances the pigment by what it is given.
        shapes::Simulation tail;
        simulation.tail(tail, time_);
        inner().draw(tail);
    }
    clear();
}

void GraphicDisplayList::beginGraphic(const graphics::Group&)
{
    positions_.push_back(context_.end());
}

void GraphicDisplayList::visitGraphic(const graphics::ImageGraphic&)
{
    positions_.push_back(context_.end());
}

// Also overwrites the offset, so after recording it tells how far the last figure visited had got.
void GraphicDisplayList::visitGraphic(const graphics::FigureGraphic& graphic)
{
    positions_.push_back(context_.end());
    const shapes::Path& path = graphic.figure().path();
    offset_.subpath = path.empty() ? 0 : static_cast<int>(path.size()) - 1;
    offset_.segments = 0;
    // A cubic curve with 7 points gives (7 - 1) / 3 = 2 segments. A degree of 0 or an empty curve
    // keeps 0, which avoids a division by zero.
    if (!path.empty()) {
        const shapes::Curve& last = path.back();
        if (last.degree != 0 && !last.points.empty())
            offset_.segments = (static_cast<int>(last.points.size()) - 1) / last.degree;
    }
    const shapes::Simulation& simulation = graphic.simulation();
    offset_.time = simulation.finished() ? FLT_MAX : simulation.timeOffset();
}

// positions_[i] is where element i begins, so the start of element end closes the range; an end at
// or past the size plays to the end of the recording.
void GraphicDisplayList::play(renderer::Context& target, unsigned long first, unsigned long end) const
{
    const unsigned long n = positions_.size();
    if (first >= n)
        return;
    if (end < n)
        context_.play(target, positions_[first], positions_[end]);
    else
        context_.play(target, positions_[first]);
}

void GraphicDisplayList::play(renderer::Context& target, unsigned long first, const Offset& offset,
                              unsigned long end) const
{
    OffsetFilterContext filter(target, offset);
    play(filter, first, end);
}

DrawableGraphic::DrawableGraphic(const graphics::Graphic& graphic, Filter filter) : graphic_(graphic), filter_(filter)
{
}

// Identity of the graphic decides, not its content or the filter.
bool DrawableGraphic::operator==(const Drawable& other) const
{
    auto* drawable = dynamic_cast<const DrawableGraphic*>(&other);
    return drawable && drawable->graphic() == graphic();
}

bool DrawableGraphic::changed(const DamageCollector& collector) const
{
    const graphics::Graphic* shown = graphic();
    return shown && !collector.damageFor(*shown).box.isEmpty();
}

void DrawableGraphic::addDamage(const DamageCollector& collector, bool alone, geom::Box<float>& box,
                                unsigned& firstChanged) const
{
    if (filter_ == AllButLast)
        return;
    const graphics::Graphic* shown = graphic();
    if (!shown)
        return;
    const graphics::Damage::Set& set = collector.damageFor(*shown);
    // Alone in its part, the graphic's own opacity, transform and visibility go through the render group.
    if (!alone || set.notices > set.ownerNotices)
        box.unite(set.box);
    // Purely additive changes leave firstChanged alone, so earlier elements need no repainting:
    // with 3 notices, all additive, it stays; with only 2 additive, it drops to the set's first
    // changed element if that is lower.
    if (set.notices > set.additiveNotices)
        firstChanged = std::min(firstChanged, set.firstChanged);
}

bool DrawableGraphic::visible() const
{
    const graphics::Graphic* shown = graphic();
    return !shown || shown->isVisible();
}

float DrawableGraphic::alpha() const
{
    const graphics::Group* group = asGroup(graphic());
    return group ? group->opacity() : 1.0f;
}

geom::Affinity<float> DrawableGraphic::transform() const
{
    const graphics::Group* group = asGroup(graphic());
    return group ? group->transform() : geom::Affinity<float>::identity();
}

DrawableGraphic::Snap::Snap(const DrawableGraphic& drawable, std::shared_ptr<const Layer::Dictionary> dictionary,
                            bool alone)
    : dictionary_(std::move(dictionary))
{
    auto shown = drawable.graphic_.get();
    if (!shown)
        return;
    const int levels = alone ? 1 : 0;
    const graphics::Group* group = asGroup(shown.get());
    if (group && drawable.filter_ != All) {
        // With 4 children n is 3: AllButLast records the first three and LastChild the fourth. A
        // filter on a graphic that is not a group has no effect, and the graphic is recorded as
        // under All.
        const int n = static_cast<int>(group->numChildren()) - 1;
        graphics::DFIsVisible visible(shown.get(), levels);
        graphics::DFIsInFirstNChildren inFirst(n);
        graphics::DFNotInFirstNChildren notInFirst(n);
        graphics::DFXandY predicate(visible, drawable.filter_ == LastChild
                                                 ? static_cast<graphics::DFPredicate&>(notInFirst)
                                                 : static_cast<graphics::DFPredicate&>(inFirst));
        graphics::FilteredGraphicsRenderer renderer(list_.context(), predicate, list_);
        renderer.draw(*shown);
    } else {
        graphics::VisibleGraphicsRenderer renderer(list_.context(), shown.get(), levels, list_);
        renderer.draw(*shown);
    }
}

void DrawableGraphic::Snap::draw(renderer::Context& context, bool, const geom::Affinity<float>& transform,
                                 const geom::Affinity<float>&, const geom::Box<float>&, const geom::Box<float>&,
                                 unsigned long first, const StartState& start, unsigned long end) const
{
    if (dictionary_) {
        for (const auto& [key, value] : *dictionary_)
            context.setValue(key, value);
        // With 5 elements and end 5, elements 0 to 3 play first, then element 4 with the hint;
        // with end 4 the last one is not reached and no hint is set. The start offset is not used
        // on this path.
        const unsigned long back = list_.size() == 0 ? 0 : list_.size() - 1;
        context.pushMatrix(transform);
        if (back >= end) {
            list_.play(context, first, end);
        } else {
            // The live element gets its own hint, so the context can treat the growing stroke apart.
            list_.play(context, first, back);
            context.setValue(renderer::Context::kAtBackHint(), renderer::Context::Value(true));
            list_.play(context, back, list_.size());
        }
        context.popMatrix();
        return;
    }
    context.pushMatrix(transform);
    // The type is checked before the cast because a start state may be empty; elements then play
    // whole from first.
    if (start.is<GraphicDisplayList::Offset>())
        list_.play(context, first, *static_cast<const GraphicDisplayList::Offset*>(start.value()), end);
    else
        list_.play(context, first, end);
    context.popMatrix();
}

// Only the frame counts here; image and colour changes travel through the changed flag given to
// the constructor.
bool DrawableBackground::operator==(const Drawable& other) const
{
    auto* background = dynamic_cast<const DrawableBackground*>(&other);
    return background && background->frame_.xmin == frame_.xmin && background->frame_.xmax == frame_.xmax &&
           background->frame_.ymin == frame_.ymin && background->frame_.ymax == frame_.ymax;
}

void DrawableBackground::Snap::draw(renderer::Context& context, bool, const geom::Affinity<float>& transform,
                                    const geom::Affinity<float>&, const geom::Box<float>&,
                                    const geom::Box<float>& pixelBox, unsigned long, const StartState&,
                                    unsigned long) const
{
    const geom::Box<float> frame = transform.transform(frame_);
    const geom::Box<float>& b = pixelBox;
    if (image_.provider()) {
        context.fillRect(b.xmin, b.ymin, b.width(), b.height(), border_);
        context.pushMatrix(transform);
        // Stretched to the frame whatever its aspect ratio.
        const float sx = frame_.width() / image_.width(), sy = frame_.height() / image_.height();
        context.draw(image_, geom::Affinity<float>{sx, 0, 0, sy, frame_.xmin, frame_.ymin}, 1.0f);
        context.popMatrix();
        return;
    }
    if (b.xmin >= frame.xmin && b.xmax <= frame.xmax && b.ymin >= frame.ymin && b.ymax <= frame.ymax) {
        context.fillRect(b.xmin, b.ymin, b.width(), b.height(), background_);
        return;
    }
    // Painted back to front: the page covers the border colour, and the outline goes over both.
    context.fillRect(b.xmin, b.ymin, b.width(), b.height(), border_);
    context.fillRect(frame.xmin, frame.ymin, frame.width(), frame.height(), background_);
    context.strokeRect(frame.xmin, frame.ymin, frame.width(), frame.height(), 1.0f, {0, 0, 0, 1});
}

namespace {

// The first 99 primes, built once on first use. Trial division by the primes already found
// suffices, and their ascending order lets adjust() take the smallest factor first.
const std::vector<int>& primes()
{
    static const std::vector<int> table = [] {
        std::vector<int> found;
        for (int candidate = 2; found.size() < 99; ++candidate) {
            bool prime = true;
            for (int p : found) {
                if (p * p > candidate)
                    break;
                if (candidate % p == 0) {
                    prime = false;
                    break;
                }
            }
            if (prime)
                found.push_back(candidate);
        }
        return found;
    }();
    return table;
}

} // namespace

// Widens the grid until major lines are at least leastMajor apart and minor ones leastMinor. From
// 144 and 8, with least values 32 and 24, the minor step is 18, so taking the factor 2 out of 8
// gives 4 divisions 36 apart. Spacing and divisions must be above zero, since doubling zero would
// never end the loop.
void DrawableGrid::Snap::adjust(float& spacing, int& divisions, float leastMajor, float leastMinor)
{
    while (spacing < leastMajor) {
        spacing *= 2;
        divisions *= 2;
    }
    float minor = spacing / divisions;
    while (minor < leastMinor) {
        int p = divisions;
        for (int prime : primes()) {
            if (divisions % prime == 0) {
                p = prime;
                break;
            }
        }
        // No smaller factor can be taken out, so both are doubled, which keeps the minor step and
        // leaves a 2 to remove in a later round.
        if (p >= divisions) {
            spacing *= 2;
            divisions *= 2;
            continue;
        }
        divisions /= p;
        minor *= p;
    }
}

void DrawableGrid::Snap::drawSolidGrate(renderer::Context& context, const geom::Affinity<float>& transform,
                                        geom::Vector<2, float> from, geom::Vector<2, float> to,
                                        const geom::Vector<2, float>& step, long count,
                                        const geom::Vector<4, float>& color)
{
    if (count < 1)
        return;
    from = transform.transform(from);
    to = transform.transform(to);
    const geom::Vector<2, float> delta = transform.transformVector(step);
    for (long line = 0; line < count; ++line) {
        // Whole pixels keep one-pixel lines crisp.
        context.strokeLine(std::round(from.c[0]), std::round(from.c[1]), std::round(to.c[0]), std::round(to.c[1]), 1.0f,
                           color);
        // Steps accumulate unrounded; adding to rounded points would let the error grow from line
        // to line.
        from = {from.c[0] + delta.c[0], from.c[1] + delta.c[1]};
        to = {to.c[0] + delta.c[0], to.c[1] + delta.c[1]};
    }
}

void DrawableGrid::Snap::drawGraph(renderer::Context& context, const geom::Affinity<float>& transform,
                                   const geom::Box<float>& box, float sx, float sy, int cx, int cy,
                                   const geom::Vector<4, float>& major, const geom::Vector<4, float>& minor)
{
    // Grown outward to multiples of the spacing, which ties the lines to the content origin rather
    // than to the box. For x from 100 to 500 with sx 144 and cx 8, the range is 0 to 576, with 4
    // major lines and 32 minor ones.
    const float x0 = std::floor(box.xmin / sx) * sx, x1 = std::ceil(box.xmax / sx) * sx;
    const float y0 = std::floor(box.ymin / sy) * sy, y1 = std::ceil(box.ymax / sy) * sy;
    const float mx = sx / cx, my = sy / cy;
    drawSolidGrate(context, transform, {x0, y0}, {x0, y1}, {mx, 0}, long(std::ceil((x1 - x0) / mx)), minor);
    drawSolidGrate(context, transform, {x0, y0}, {x1, y0}, {0, my}, long(std::ceil((y1 - y0) / my)), minor);
    // Major lines come last so that they cover the minor lines at the same places.
    drawSolidGrate(context, transform, {x0, y0}, {x0, y1}, {sx, 0}, long(std::ceil((x1 - x0) / sx)), major);
    drawSolidGrate(context, transform, {x0, y0}, {x1, y0}, {0, sy}, long(std::ceil((y1 - y0) / sy)), major);
}

void DrawableGrid::Snap::draw(renderer::Context& context, bool, const geom::Affinity<float>& transform,
                              const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
                              const geom::Box<float>&, unsigned long, const StartState&, unsigned long) const
{
    // Content units per pixel, from the area scale of the inverse. At double size the determinant
    // is 0.25 and k is 0.5, so the least distances of 8 and 6 pixels become 4 and 3 units.
    const float k = std::sqrt(std::fabs(inverse.a * inverse.d - inverse.b * inverse.c));
    float spacing = 144;
    int divisions = 8;
    adjust(spacing, divisions, 8 * k, 6 * k);
    drawGraph(context, transform, contentBox, spacing, spacing, divisions, divisions, {0.8f, 0.8f, 0.8f, 1},
              {0.9f, 0.9f, 0.9f, 1});
}

EmptyGraphic::EmptyGraphic(const graphics::Graphic& graphic, int index) : graphic_(graphic), index_(index) {}

// The index alone decides; the graphic is not compared.
bool EmptyGraphic::operator==(const Drawable& other) const
{
    auto* empty = dynamic_cast<const EmptyGraphic*>(&other);
    return empty && empty->index_ == index_;
}

} // namespace view::impl
