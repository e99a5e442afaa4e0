#include "platform/ca/CompositorStages.h"

#include "platform/ca/Compositor.h"
#include "platform/ca/Bands.h"
#include "platform/ca/ColumnWarp.h"
#include "platform/ca/Layer.h"
#include "platform/ca/ScaledSampling.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/Path.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca {

namespace compositing {

namespace {

// While a backing redraws one damaged rectangle, its surface carries which backing and which pixels: a layer
// whose whole subtree lies elsewhere is not drawn at all.
struct BackingDamage {
    std::uint64_t backing = 0;
    PixelRect rect;
};

const cairo_user_data_key_t backingDamageKey{};

// The redraw that a backing is making, when it knows what the layer covers (its presented area); null otherwise.
const BackingDamage* redrawKnowing(Layer& layer, cg::BitmapContext& ctx)
{
    const auto* damage = static_cast<const BackingDamage*>(
        cairo_surface_get_user_data(cairo_get_target(ctx.cairo()), &backingDamageKey));
    return damage && layer.presentedArea().backing == damage->backing ? damage : nullptr;
}

} // namespace

bool outsideDamage(Layer& layer, cg::BitmapContext& ctx)
{
    const BackingDamage* damage = redrawKnowing(layer, ctx);
    if (!damage)
        return false;
    const Layer::PresentedArea& area = layer.presentedArea();
    const PixelRect& r = damage->rect;
    return area.x1 <= r.x || area.x0 >= r.x + r.width || area.y1 <= r.y || area.y0 >= r.y + r.height;
}

// A group takes the pixels that the layer covers on the backing, not all that the backing redraws.
void clipToPresentedArea(Layer& layer, cg::BitmapContext& ctx)
{
    if (!redrawKnowing(layer, ctx))
        return;
    const Layer::PresentedArea& area = layer.presentedArea();
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

namespace {

// Device pixels, half-open; empty when x0 >= x1 or y0 >= y1.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    Box joined(const Box& o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Box met(const Box& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool overlaps(const Box& o) const { return !met(o).empty(); }
    bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
};

// Antialiased edges, a picture shifted within a pixel while it moves and bilinear sampling reach this far
// past a shape's exact box.
constexpr int kDamageMargin = 2;

Box deviceBox(const cairo_matrix_t& m, const cg::Rect& r)
{
    if (!(r.width() > 0 && r.height() > 0))
        return {};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double x : {r.minX(), r.maxX()}) {
        for (double y : {r.minY(), r.maxY()}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
        }
    }
    if (!std::isfinite(x0 + y0 + x1 + y1))
        return {};
    static constexpr double kLimit = 1 << 28;
    auto clampTo = [](double v) { return std::clamp(v, -kLimit, kLimit); };
    return {int(std::floor(clampTo(x0))) - kDamageMargin, int(std::floor(clampTo(y0))) - kDamageMargin,
            int(std::ceil(clampTo(x1))) + kDamageMargin, int(std::ceil(clampTo(y1))) + kDamageMargin};
}

cg::Rect joinedRect(const cg::Rect& a, const cg::Rect& b)
{
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

// Where the layer's own drawing can reach in its bounds coordinates, sublayers aside: the bounds, contents
// placed outside them by their gravity, a shape's stroked path and the shadow.
cg::Rect ownReach(Layer& layer)
{
    cg::Rect area = layer.bounds();
    if (const cg::Image& contents = layer.contents(); contents && !layer.masksToBounds())
        area = joinedRect(area, contentsRectForGravity(layer.contentsGravity(), layer.bounds(), contents.size()));
    if (auto* shape = dynamic_cast<ShapeLayer*>(&layer); shape && !shape->path().isEmpty() && !layer.masksToBounds()) {
        const cg::Rect box = shape->path().boundingBox();
        // A mitred corner reaches up to the miter limit (10) times half the line's width from the path.
        const double half = shape->strokeColor() ? shape->lineWidth() * 5 + 1 : 1;
        area =
            joinedRect(area, {box.minX() - half, box.minY() - half, box.width() + 2 * half, box.height() + 2 * half});
    }
    if (castsShadow(layer)) {
        cg::Rect cast = area;
        if (layer.shadowPath() && !layer.shadowPath()->isEmpty())
            cast = joinedRect(cast, layer.shadowPath()->boundingBox());
        const double margin = 3 * layer.shadowRadius() + 2;
        const cg::Size off = layer.shadowOffset();
        area = joinedRect(area, {cast.minX() - margin + off.width, cast.minY() - margin + off.height,
                                 cast.width() + 2 * margin, cast.height() + 2 * margin});
    }
    return area;
}

// One update's walk over the trees: what each layer covers now, and the pixels to redraw, which are what a
// changed layer covered at the last update and what it covers now.
struct DamageWalk {
    std::uint64_t backing;
    Box target;
    std::vector<Box> damage;
    // The areas of layers whose shadows blur their drawing: a redraw that touches one takes all of it.
    std::vector<Box> blurred;

    Box visit(Layer& layer, const cairo_matrix_t& m, bool redrawn, bool projected)
    {
        Layer::PresentedArea& kept = layer.presentedArea();
        const std::uint64_t mask = layer.mask() ? layer.mask()->subtreeRevision() : 0;
        const bool known = kept.backing == backing;
        const bool clean = known && !redrawn && kept.subtree == layer.subtreeRevision() && kept.mask == mask;
        const Box before{kept.x0, kept.y0, kept.x1, kept.y1};
        if (clean && !kept.blursCoverage)
            return before;
        const bool changed = !clean && (redrawn || !known || kept.own != layer.ownRevision() || kept.mask != mask);
        // Contents changed only in part (a GL layer's drawing): only that part is redrawn, the sublayers
        // answering for their own changes.
        std::optional<cg::Rect> part;
        if (changed && known && !redrawn && !projected && kept.mask == mask)
            part = layer.takePartialChange(kept.own);
        const bool whole = changed && !part;
        Box area;
        bool blurs = false;
        if (!layer.isHidden() && layer.opacity() > 0) {
            if (projected) {
                // Drawn flat and warped: anything may land anywhere.
                area = target;
            } else {
                area = deviceBox(m, ownReach(layer));
                Box below;
                for (const auto& sub : layer.sublayers()) {
                    const Transform3D t = sub->transform3DToSuperlayer();
                    cairo_matrix_t sm = m;
                    const bool flat = !hasPerspective(t);
                    if (flat) {
                        const cg::AffineTransform a = t.affineTransform();
                        cairo_matrix_t local;
                        cairo_matrix_init(&local, a.a, a.b, a.c, a.d, a.tx, a.ty);
                        cairo_matrix_multiply(&sm, &local, &m);
                    }
                    below = below.joined(visit(*sub, sm, whole, !flat));
                    blurs = blurs || sub->presentedArea().blursCoverage;
                }
                if (layer.masksToBounds())
                    below = below.met(deviceBox(m, layer.bounds()));
                area = area.joined(below);
                const bool castsBlur = castsShadow(layer) && !(layer.shadowPath() && !layer.shadowPath()->isEmpty());
                if (castsBlur) {
                    blurred.push_back(area);
                    blurs = true;
                }
            }
        }
        if (whole && !redrawn) {
            if (known)
                damage.push_back(before);
            damage.push_back(area);
        } else if (part) {
            damage.push_back(deviceBox(m, *part).met(area));
        }
        kept = {backing, layer.subtreeRevision(), layer.ownRevision(), mask, area.x0, area.y0, area.x1, area.y1, blurs};
        return area;
    }
};

// Few rectangles: overlapping or nearby ones are joined, and past a handful all become their bounding box.
std::vector<Box> simplified(std::vector<Box> boxes, const Box& target)
{
    std::vector<Box> out;
    for (Box b : boxes) {
        b = b.met(target);
        if (b.empty())
            continue;
        bool merged = true;
        while (merged) {
            merged = false;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const Box j = out[i].joined(b);
                // Joined when the two share pixels or their box wastes little.
                if (out[i].overlaps(b) || j.area() <= out[i].area() + b.area() + j.area() / 8) {
                    b = j;
                    out.erase(out.begin() + std::ptrdiff_t(i));
                    merged = true;
                    break;
                }
            }
        }
        out.push_back(b);
    }
    constexpr std::size_t kMostRects = 8;
    if (out.size() > kMostRects) {
        Box all;
        for (const Box& b : out)
            all = all.joined(b);
        out = {all};
    }
    return out;
}

} // namespace

} // namespace compositing

std::vector<PixelRect> Backing::update(const std::vector<Placed>& roots, int width, int height, double scale)
{
    width = std::max(1, width), height = std::max(1, height);
    if (!bitmap_ || width != width_ || height != height_ || scale != scale_) {
        bitmap_.reset();
        bytesPerRow_ = std::size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width));
        const std::size_t bytes = bytesPerRow_ * std::size_t(height);
        picture_ = memory_ ? memory_->pictureMemory(width, height, bytesPerRow_) : nullptr;
        if (picture_) {
            pixels_ = std::vector<std::uint8_t>(); // its memory let go
            std::memset(picture_, 0, bytes);
        } else {
            pixels_.assign(bytes, 0);
            picture_ = pixels_.data();
        }
        bitmap_ = cg::BitmapContext::create(picture_, width, height, bytesPerRow_, cg::PixelFormat::BGRA8Premultiplied,
                                            cg::Origin::TopLeft, scale);
        width_ = width, height_ = height, scale_ = scale;
        whole_ = true;
    }
    bool sameRoots = roots.size() == lastRoots_.size();
    for (std::size_t i = 0; sameRoots && i < roots.size(); ++i)
        sameRoots = lastRoots_[i].first.lock() == roots[i].root && lastRoots_[i].second == roots[i].origin;
    if (!sameRoots)
        whole_ = true;
    lastRoots_.clear();
    for (const Placed& placed : roots)
        lastRoots_.emplace_back(placed.root, placed.origin);

    // Layout first: what it moves is part of this frame's damage.
    for (const Placed& placed : roots)
        if (!placed.root->isHidden() && placed.root->opacity() > 0)
            placed.root->layoutIfNeeded();
    cairo_t* cr = bitmap_->cairo();
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    compositing::DamageWalk walk{id_, {0, 0, width, height}, {}, {}};
    for (const Placed& placed : roots) {
        cairo_matrix_t m = base;
        cairo_matrix_translate(&m, placed.origin.x, placed.origin.y);
        walk.visit(*placed.root, m, whole_, false);
    }
    std::vector<compositing::Box> boxes =
        whole_ ? std::vector<compositing::Box>{walk.target} : compositing::simplified(walk.damage, walk.target);
    whole_ = false;
    // A shadow blurred from the drawing is drawn from all of it or not at all: each redraw that touches one grows
    // to take it whole.
    for (bool grown = true; grown;) {
        grown = false;
        for (const compositing::Box& blur : walk.blurred) {
            const compositing::Box b = blur.met(walk.target);
            const bool cut = std::any_of(boxes.begin(), boxes.end(),
                                         [&](const compositing::Box& d) { return d.overlaps(b) && !d.contains(b); });
            if (cut) {
                boxes.push_back(b);
                boxes = compositing::simplified(std::move(boxes), walk.target);
                grown = true;
                break;
            }
        }
    }
    std::vector<PixelRect> drawn;
    for (const compositing::Box& b : boxes) {
        const PixelRect rect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        drawn.push_back(rect);
        compositing::BackingDamage damage{id_, rect};
        cairo_surface_t* surface = cairo_get_target(cr);
        cairo_surface_set_user_data(surface, &compositing::backingDamageKey, &damage, nullptr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(cr);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_matrix(cr, &base);
        for (const Placed& placed : roots) {
            bitmap_->saveGState();
            bitmap_->translateCTM(placed.origin.x, placed.origin.y);
            Compositor::renderInContext(*placed.root, *bitmap_);
            bitmap_->restoreGState();
        }
        cairo_restore(cr);
        cairo_surface_set_user_data(surface, &compositing::backingDamageKey, nullptr, nullptr);
    }
    cairo_surface_flush(cairo_get_target(cr));
    return drawn;
}

} // namespace ca
