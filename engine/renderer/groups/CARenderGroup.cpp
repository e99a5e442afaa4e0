/*
 * Lets Core Animation layers act as render groups and keeps a sequence of them in step with a
 * parent layer's sublayers. The factory picks the layer class from the descriptor's preferred API
 * and, for Core Graphics, from whether the content is bounded. Update boxes travel down the layer
 * tree, converted to each sublayer's coordinates, and end as display requests. The vector layers
 * of one group share a drawer, which holds the content and an image cache under two locks; the GL
 * layer instead renders into a surface and copies the damaged pixels into the bitmap context it is
 * given.
 */
#include "engine/renderer/groups/CARenderGroup.h"

#include "engine/base/Fault.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Transform3D.h"
#include "platform/graphics/BitmapContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace renderer {

namespace {

using BufferName = gpu::RenderContext::BufferName;

bool isEmpty(const cg::Rect& r)
{
    return r.width() <= 0 || r.height() <= 0;
}

// Rectangles that only touch do not overlap: 0 to 10 against 10 to 20 gives zero width, which
// isEmpty() accepts as empty.
cg::Rect intersect(const cg::Rect& a, const cg::Rect& b)
{
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) {
        return cg::Rect{x0, y0, 0, 0};
    }
    return cg::Rect{x0, y0, x1 - x0, y1 - y0};
}

// An empty rectangle is not skipped: uniting with one at the origin stretches the result to (0,
// 0), so callers must know that both sides are real.
cg::Rect unite(const cg::Rect& a, const cg::Rect& b)
{
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return cg::Rect{x0, y0, x1 - x0, y1 - y0};
}

// Rounds outward, so the result covers the input: 1.2 to 3.5 becomes 1 to 4.
cg::Rect integral(const cg::Rect& r)
{
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return cg::Rect{x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

// The cast is to a reference, so a layer that is not a RenderGroupLayer throws std::bad_cast.
// Sublayers of the composite layers here must therefore implement that interface.
RenderGroupLayer& protocolOf(ca::Layer& layer)
{
    return dynamic_cast<RenderGroupLayer&>(layer);
}

// Leaves the returned context current; on null no GL work may follow.
gpu::RenderContext* caRenderGroupLocalContext()
{
    GPUTargetFactory& factory = GPUTargetFactory::instance();
    if (!factory.initialize()) {
        return nullptr;
    }
    gpu::RenderContext* context = factory.localTarget().renderContext();
    if (context && !context->makeCurrent()) {
        return nullptr;
    }
    return context;
}

cg::Color toColor(const geom::Vector<4, float>& c)
{
    return cg::Color{c.c[0], c.c[1], c.c[2], c.c[3]};
}

} // namespace

// ---- AnyCALayerRenderGroup

AnyCALayerRenderGroup::AnyCALayerRenderGroup(std::shared_ptr<ca::Layer> layer) : layer_(std::move(layer)) {}

// The layer is shared and can outlive this group, so it must not keep the group's observer.
AnyCALayerRenderGroup::~AnyCALayerRenderGroup()
{
    // No more messages to whoever observed the group.
    const RenderGroup::Observer none;
    protocol().setObserver(&none);
}

void AnyCALayerRenderGroup::setNeedsUpdate(const geom::Box<float>& box, unsigned long)
{
    // The subtraction is done in double because the width of a box from -FLT_MAX to FLT_MAX would
    // overflow a float. Clipping to the bounds then makes such a box finite.
    cg::Rect r{box.xmin, box.ymin, double(box.xmax) - box.xmin, double(box.ymax) - box.ymin};
    r = intersect(r, layer_->bounds());
    if (isEmpty(r)) {
        return;
    }
    r = integral(r);
    // One unit is added on each side after rounding: 10.2 to 20.5 becomes 10 to 21, then 9 to 22.
    // The result may reach past the bounds, since clipping came first.
    r = cg::Rect{r.minX() - 1, r.minY() - 1, r.width() + 2, r.height() + 2};
    protocol().setNeedsUpdateInRect(r);
}

void AnyCALayerRenderGroup::setOpaque(bool opaque, const geom::Vector<4, float>& color)
{
    protocol().setOpaque(opaque, toColor(color));
}

void AnyCALayerRenderGroup::setTransform(const geom::Affinity<float>& m)
{
    // The two affine types order their middle terms differently, so b and c change places here,
    // and transform() swaps them back. Change both together.
    layer_->setTransform(ca::Transform3D::makeAffineTransform(cg::AffineTransform{m.a, m.c, m.b, m.d, m.tx, m.ty}));
}

geom::Affinity<float> AnyCALayerRenderGroup::transform() const
{
    if (!layer_) {
        return {0, 0, 0, 0, 0, 0};
    }
    const cg::AffineTransform t = layer_->affineTransform();
    return {float(t.a), float(t.c), float(t.b), float(t.d), float(t.tx), float(t.ty)};
}

// ---- AppleCARenderSequence

RenderGroup AppleCARenderSequence::createGroup(const ContentDescriptor* descriptor, float width, float height, float)
{
    // A positive area forces a bounded group; otherwise the sequence's own setting decides. There
    // is no parent yet, as append() attaches the layer.
    return RenderGroupFactory::CA::createGroup(nullptr, descriptor, width * height > 0 ? true : bounded_);
}

void AppleCARenderSequence::setBackgroundColor(const geom::Vector<4, float>& color)
{
    backgroundColor_ = color;
    layer_->setBackgroundColor(toColor(color));
    // Either way, as the GPU sequence does.
    layer_->setOpaque(color.c[3] >= 1.0f);
}

int AppleCARenderSequence::indexOf(const RenderGroup& group) const
{
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i] == group) {
            return int(i);
        }
    }
    // A group that is not found gives count(), one past the last index, so callers must compare
    // before using it.
    return count();
}

void AppleCARenderSequence::append(RenderGroup& group)
{
    // Foreign groups are refused before anything changes. The static casts in erase() and move()
    // depend on this check.
    auto* ca = dynamic_cast<AnyCALayerRenderGroup*>(group.impl().get());
    if (!ca) {
        throw std::invalid_argument("AppleCARenderSequence::append - not a Core Animation render group");
    }
    groups_.push_back(group);
    const std::shared_ptr<ca::Layer>& l = ca->layer();
    // The group's layer takes the size and scale the sequence layer has at this moment, and goes
    // on top of the earlier ones.
    l->setBounds(layer_->bounds());
    l->setPosition({0, 0});
    l->setContentsScale(layer_->contentsScale());
    layer_->addSublayer(l);
}

void AppleCARenderSequence::erase(int index)
{
    // The copy keeps the group and its layer alive until both lists have let go of it. A bad
    // index, negative ones included, throws from at() before anything is changed.
    const RenderGroup removed = groups_.at(std::size_t(index));
    static_cast<AnyCALayerRenderGroup&>(*removed.impl()).layer()->removeFromSuperlayer();
    groups_.erase(groups_.begin() + index);
}

void AppleCARenderSequence::move(int from, int to)
{
    const RenderGroup moved = groups_.at(std::size_t(from));
    if (to < 0 || to > count()) {
        throw std::out_of_range("AppleCARenderSequence::move - index out of range");
    }
    // The destination counts positions before the move, and the copy goes in before the old entry
    // comes out. With A, B, C, moving 0 to 2 gives A, B, A, C and then B, A, C; moving 2 to 0
    // gives C, A, B, C, so the old entry is now at from + 1.
    groups_.insert(groups_.begin() + to, moved);
    groups_.erase(groups_.begin() + (to < from ? from + 1 : from));
    std::shared_ptr<ca::Layer> l = static_cast<AnyCALayerRenderGroup&>(*moved.impl()).layer();
    l->removeFromSuperlayer();
    // The layer has already been taken out, so a forward move lands one place lower: 0 to 2
    // inserts at 1. The minimum keeps the index within the sublayers that are left.
    const int at = from < to ? to - 1 : to;
    layer_->insertSublayer(l, std::size_t(std::min<int>(at, int(layer_->sublayers().size()))));
}

// ---- the factory

namespace RenderGroupFactory {

RenderGroup CA::createGroup(const std::shared_ptr<ca::Layer>& parent, const ContentDescriptor* descriptor, bool bounded)
{
    if (!descriptor) {
        return RenderGroup();
    }
    std::shared_ptr<ca::Layer> layer;
    switch (descriptor->preferredAPI()) {
    case RenderAPI::CG:
        if (bounded) {
            layer = BoundedRenderGroupLayer::create();
        } else {
            layer = UnboundedRenderGroupLayer::create();
        }
        break;
    case RenderAPI::GL:
        layer = CAGLRenderGroupLayer::create();
        break;
    case RenderAPI::DirectCG:
        layer = CADirectGroupLayer::create(descriptor);
        break;
    case RenderAPI::DirectGL:
        base::require(false, "RenderGroupFactory::CA::createGroup DirectGL unsupported");
        break;
    }
    if (!layer) {
        return RenderGroup();
    }
    // Without a parent the layer comes back unattached and unsized, as
    // AppleCARenderSequence::createGroup needs.
    if (parent) {
        layer->setBounds(parent->bounds());
        layer->setPosition({0, 0});
        layer->setContentsScale(parent->contentsScale());
        parent->addSublayer(layer);
    }
    return RenderGroup(std::make_shared<AnyCALayerRenderGroup>(layer));
}

RenderGroup::Sequence CA::createSequence(const std::shared_ptr<ca::Layer>& layer, bool bounded)
{
    return RenderGroup::Sequence(std::make_shared<AppleCARenderSequence>(layer, bounded));
}

} // namespace RenderGroupFactory

// ---- RenderGroupLayerDrawer

void RenderGroupLayerDrawer::setGroupContent(const std::shared_ptr<Content>* content)
{
    std::lock_guard lock(lock_);
    content_ = content ? *content : nullptr;
}

bool RenderGroupLayerDrawer::hasGroupContent() const
{
    std::lock_guard lock(lock_);
    return content_ != nullptr;
}

unsigned RenderGroupLayerDrawer::acquireMark()
{
    // The cache is guarded by the render lock, not the content lock, so this waits for a draw in
    // progress.
    std::lock_guard lock(renderLock_);
    return cache_.acquireMark();
}

void RenderGroupLayerDrawer::releaseMark(unsigned mark)
{
    std::lock_guard lock(renderLock_);
    cache_.releaseMark(mark);
}

// Draws the part of the content inside the context's clip. Layers sharing the drawer take turns
// here, because the cache handles one batch of marks at a time.
void RenderGroupLayerDrawer::drawInContext(cg::BitmapContext& context, unsigned mark)
{
    std::shared_ptr<Content> content;
    {
        // The content lock is held just for the copy, so setGroupContent() need not wait for a
        // slow draw. The copied pointer keeps the old content alive if it is replaced meanwhile.
        std::lock_guard lock(lock_);
        content = content_;
    }
    std::lock_guard render(renderLock_);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(context.cairo(), &x0, &y0, &x1, &y1);
    const geom::Box<float> clip{float(x0), float(x1), float(y0), float(y1)};
    AppleQuartzContext quartz;
    quartz.setCGContext(&context);
    quartz.setCache(&cache_);
    // The batch is opened and closed under the calling layer's own mark, even when there is no
    // content to draw.
    cache_.beginMarking(mark);
    if (content) {
        content->draw(quartz, clip);
    }
    cache_.endMarking();
    quartz.setCGContext(nullptr);
}

// ---- CADirectGroupLayer

std::shared_ptr<CADirectGroupLayer> CADirectGroupLayer::create(const ContentDescriptor* descriptor)
{
    return std::shared_ptr<CADirectGroupLayer>(new CADirectGroupLayer(descriptor));
}

CADirectGroupLayer::CADirectGroupLayer(const ContentDescriptor* descriptor) : descriptor_(descriptor)
{
    setAnchorPoint({0, 0});
}

void CADirectGroupLayer::drawInContext(cg::BitmapContext& context)
{
    if (descriptor_ && content_) {
        descriptor_->render(context, *content_, geom::Affinity<float>::identity());
    }
}

// ---- CAGLRenderGroupLayer

std::shared_ptr<CAGLRenderGroupLayer> CAGLRenderGroupLayer::create()
{
    return std::shared_ptr<CAGLRenderGroupLayer>(new CAGLRenderGroupLayer());
}

CAGLRenderGroupLayer::CAGLRenderGroupLayer()
{
    setAnchorPoint({0, 0});
}

CAGLRenderGroupLayer::~CAGLRenderGroupLayer()
{
    // The surface holds GPU objects, so it is destroyed only with the context current.
    if (surface_ && caRenderGroupLocalContext()) {
        surface_->destroy();
    }
}

void CAGLRenderGroupLayer::setNeedsUpdate()
{
    damage_ = cg::Rect{0, 0, bounds().width(), bounds().height()};
    hasDamage_ = true;
    setNeedsDisplay();
}

void CAGLRenderGroupLayer::setNeedsUpdateInRect(const cg::Rect& rect)
{
    // The first rectangle replaces the damage, since uniting with the zero rectangle would stretch
    // it to the origin. Later ones grow it: x 10 to 15 and then 30 to 35 gives 10 to 35.
    damage_ = hasDamage_ ? unite(damage_, rect) : rect;
    hasDamage_ = true;
    setNeedsDisplayInRect(rect);
}

void CAGLRenderGroupLayer::layoutSublayers()
{
    if (surface_ && caRenderGroupLocalContext()) {
        surface_->destroy();
    }
    // Made again at the next render, at the size the layer has then.
    surface_.reset();
    setNeedsUpdate();
}

// Renders the collected damage into the surface and returns the rectangle drawn, in layer
// coordinates. An empty result tells drawInContext() that there is nothing to copy.
cg::Rect CAGLRenderGroupLayer::renderDamage()
{
    const double s = contentsScale();
    const cg::Rect damage = hasDamage_ ? damage_ : cg::Rect{0, 0, 0, 0};
    // Damage is taken and reset before drawing, so rectangles reported afterwards start a new
    // collection.
    hasDamage_ = false;
    damage_ = cg::Rect{0, 0, 0, 0};
    cg::Rect r = intersect(integral(damage), bounds());
    if (isEmpty(r)) {
        return r;
    }
    gpu::RenderContext* context = caRenderGroupLocalContext();
    if (!context) {
        return cg::Rect{r.minX(), r.minY(), 0, 0};
    }
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    target.resetProgram();
    // The surface is sized in whole pixels, rounded down: 100.5 points at scale 2 give 201.
    const int pw = int(s * bounds().width()), ph = int(s * bounds().height());
    TexturedContextGroup& group = TexturedContextGroup::instance();
    if (!surface_) {
        surface_ = group.getSurfaceFactory().createShared(target, pw, ph);
        if (!surface_) {
            return cg::Rect{r.minX(), r.minY(), 0, 0};
        }
    }
    {
        // The scope ends the textured context before the colour buffer is synchronized below.
        TexturedContext textured(group);
        textured.setTarget(target, *surface_, int(pw / s), int(ph / s), !isOpaque());
        // The surface starts at the layer's corner, so the bounds origin is subtracted from the
        // clip.
        const geom::Box<float> clip{float(r.minX() - bounds().minX()), float(r.maxX() - bounds().minX()),
                                    float(r.minY() - bounds().minY()), float(r.maxY() - bounds().minY())};
        textured.setClip(clip);
        context->bindBuffer(BufferName::Color, *surface_->colorBuffer(), 0);
        context->disableScissor();
        // Only the returned rectangle is copied out later, so the surface need not keep a full
        // picture between renders.
        surface_->clear(target, isOpaque());
        if (content_) {
            content_->draw(textured, clip);
        }
        textured.finish();
        context->unbindBuffer(BufferName::Color);
    }
    // Must come after the drawing is finished and before drawInContext() locks the pixels to read
    // them.
    surface_->colorBuffer()->synchronize(*context);
    return r;
}

void CAGLRenderGroupLayer::drawInContext(cg::BitmapContext& context)
{
    const cg::Rect r = renderDamage();
    if (isEmpty(r) || !surface_) {
        return;
    }
    gpu::RenderContext* gl = caRenderGroupLocalContext();
    if (!gl) {
        return;
    }
    const std::shared_ptr<gpu::Texture>& texture = surface_->colorBuffer();
    const int tw = int(texture->width()), th = int(texture->height());
    std::size_t stride = 0;
    std::uint8_t* pixels = texture->lockPixels(*gl, stride);
    if (!pixels) {
        return;
    }
    const double s = contentsScale();
    // The damage in pixels, y from the top of the layer; the texture's rows run bottom-up.
    const int x0 = std::clamp(int(std::floor((r.minX() - bounds().minX()) * s)), 0, tw);
    // Edges round outward to whole pixels and are clamped to the texture: 1 to 3 points at scale
    // 1.5 is 1.5 to 4.5, so columns 1 to 5 are copied.
    const int x1 = std::clamp(int(std::ceil((r.maxX() - bounds().minX()) * s)), 0, tw);
    const int y0 = std::clamp(int(std::floor((r.minY() - bounds().minY()) * s)), 0, th);
    const int y1 = std::clamp(int(std::ceil((r.maxY() - bounds().minY()) * s)), 0, th);
    if (x1 > x0 && y1 > y0) {
        const std::size_t row = std::size_t(x1 - x0) * 4;
        std::vector<std::uint8_t> cut(row * std::size_t(y1 - y0));
        for (int y = y0; y < y1; ++y) {
            // Turns the rows the right way up: in a texture 100 rows high, row 0 of the layer is
            // read from row 99.
            std::memcpy(&cut[std::size_t(y - y0) * row],
                        pixels + std::size_t(th - 1 - y) * stride + std::size_t(x0) * 4, row);
        }
        // The cut is a copy of its own, so the texture can be unlocked before the image is drawn.
        // Once the lock has succeeded, each path out must unlock exactly once.
        texture->unlockPixels(*gl, false);
        const cg::Image image =
            cg::Image::create(x1 - x0, y1 - y0, cg::PixelFormat::BGRA8Premultiplied, std::move(cut));
        context.saveGState();
        // Copy replaces what is there, alpha included, where blending would mix the new pixels
        // with old ones. Without interpolation the pixels are not smoothed.
        context.setBlendMode(cg::BlendMode::Copy);
        context.setInterpolationQuality(cg::InterpolationQuality::None);
        // The rectangle is computed back from the rounded pixels, not from the damage, so the
        // image keeps its scale: columns 1 to 5 at 1.5 span about 0.67 to 3.33 points.
        context.drawImage(image,
                          cg::Rect{bounds().minX() + x0 / s, bounds().minY() + y0 / s, (x1 - x0) / s, (y1 - y0) / s});
        context.restoreGState();
        return;
    }
    texture->unlockPixels(*gl, false);
}

// ---- the vector pieces

std::shared_ptr<SimpleRenderGroupLayer> SimpleRenderGroupLayer::create(std::shared_ptr<RenderGroupLayerDrawer> drawer)
{
    return std::shared_ptr<SimpleRenderGroupLayer>(new SimpleRenderGroupLayer(std::move(drawer)));
}

// The drawer must not be null, and drawer_ has to be declared before mark_, which is initialized
// from it. The mark is this layer's own and goes back in the destructor.
SimpleRenderGroupLayer::SimpleRenderGroupLayer(std::shared_ptr<RenderGroupLayerDrawer> drawer)
    : drawer_(std::move(drawer)), mark_(drawer_->acquireMark())
{
    setAnchorPoint({0, 0});
}

SimpleRenderGroupLayer::~SimpleRenderGroupLayer()
{
    drawer_->releaseMark(mark_);
}

std::shared_ptr<TiledRenderGroupLayer> TiledRenderGroupLayer::create(std::shared_ptr<RenderGroupLayerDrawer> drawer)
{
    return std::shared_ptr<TiledRenderGroupLayer>(new TiledRenderGroupLayer(std::move(drawer)));
}

TiledRenderGroupLayer::TiledRenderGroupLayer(std::shared_ptr<RenderGroupLayerDrawer> drawer)
    : drawer_(std::move(drawer)), mark_(drawer_->acquireMark())
{
    setAnchorPoint({0, 0});
    // As in CATiledLayer, each level has half the resolution of the one before, so eight reach
    // down to 1/128; a bias of 0 keeps none for magnification.
    setLevelsOfDetail(8);
    setLevelsOfDetailBias(0);
}

TiledRenderGroupLayer::~TiledRenderGroupLayer()
{
    drawer_->releaseMark(mark_);
}

void TiledRenderGroupLayer::setNeedsUpdate()
{
    // Empties the layer before asking for a redraw, so what was drawn from older content is not
    // kept.
    setContents(cg::Image());
    setNeedsDisplay();
}

void TiledRenderGroupLayer::setOpaque(bool opaque, const cg::Color& color)
{
    ca::Layer::setOpaque(opaque);
    // The colour is used only while opaque; otherwise the background is removed so that layers
    // below show through.
    setBackgroundColor(opaque ? std::optional<cg::Color>(color) : std::nullopt);
}

std::shared_ptr<BoundedRenderGroupLayer> BoundedRenderGroupLayer::create()
{
    return create(std::make_shared<RenderGroupLayerDrawer>());
}

// Taking the drawer from outside lets an unbounded layer share its content and cache with this
// one.
std::shared_ptr<BoundedRenderGroupLayer> BoundedRenderGroupLayer::create(std::shared_ptr<RenderGroupLayerDrawer> drawer)
{
    return std::shared_ptr<BoundedRenderGroupLayer>(new BoundedRenderGroupLayer(std::move(drawer)));
}

BoundedRenderGroupLayer::BoundedRenderGroupLayer(std::shared_ptr<RenderGroupLayerDrawer> drawer)
    : drawer_(std::move(drawer))
{
    setAnchorPoint({0, 0});
    // No pieces exist yet; the first layout makes them.
    setNeedsLayout();
}

bool BoundedRenderGroupLayer::hasPendingUpdates() const
{
    for (const auto& sub : sublayers()) {
        if (protocolOf(*sub).hasPendingUpdates()) {
            return true;
        }
    }
    return false;
}

void BoundedRenderGroupLayer::setNeedsUpdate()
{
    for (const auto& sub : sublayers()) {
        protocolOf(*sub).setNeedsUpdate();
    }
}

void BoundedRenderGroupLayer::setNeedsUpdateInRect(const cg::Rect& rect)
{
    for (const auto& sub : sublayers()) {
        // The pieces draw in this layer's coordinates, so the conversion is their frame offset.
        const cg::Point o = sub->convertPointFromLayer({rect.minX(), rect.minY()}, this);
        const cg::Rect r{o.x, o.y, rect.width(), rect.height()};
        // Pieces the rectangle misses are not redrawn. With pieces at 0 to 134 and 134 to 268, an
        // update from 140 to 150 reaches only the second.
        if (!isEmpty(intersect(r, sub->bounds()))) {
            protocolOf(*sub).setNeedsUpdateInRect(r);
        }
    }
}

// The pieces get only the flag and the colour is not used. Pieces made later take the flag in
// layoutSublayers().
void BoundedRenderGroupLayer::setOpaque(bool opaque, const cg::Color&)
{
    ca::Layer::setOpaque(opaque);
    for (const auto& sub : sublayers()) {
        sub->setOpaque(opaque);
    }
}

void BoundedRenderGroupLayer::layoutSublayers()
{
    const cg::Rect b = bounds();
    const double x = b.minX(), y = b.minY(), w = b.width(), h = b.height();
    const double s = contentsScale();
    int columns = 1, rows = 1;
    // The layer is split only above the limit, with more pieces along the longer side. 400 by 200
    // at scale 2 gives 160000, hence 3 columns and 2 rows; 480 by 320 at scale 1 is exactly 153600
    // and stays whole.
    if (w * h * s > 153600) {
        columns = w > h ? 3 : 2;
        rows = w > h ? 2 : 3;
    }
    const std::size_t pieces = std::size_t(columns * rows);
    // Existing pieces are reused, and only the difference is added or removed.
    while (sublayers().size() < pieces) {
        addSublayer(SimpleRenderGroupLayer::create(drawer_));
    }
    while (sublayers().size() > pieces) {
        std::shared_ptr<ca::Layer> last = sublayers().back();
        last->removeFromSuperlayer();
    }
    // Rounding up puts the seams at whole offsets and leaves no gap. A width of 400 in 3 columns
    // gives 134, so the pieces run 0 to 134, 134 to 268 and 268 to 400, the last cut by the
    // intersection.
    const double tw = std::ceil(w / columns), th = std::ceil(h / rows);
    double ox = 0, oy = 0;
    const std::vector<std::shared_ptr<ca::Layer>> subs = sublayers();
    for (const auto& sub : subs) {
        sub->setContentsScale(s);
        const cg::Rect frame = intersect(cg::Rect{x + ox, y + oy, tw, th}, b);
        // With bounds origin and position equal and the anchor at (0, 0), a piece's coordinates
        // match its parent's, so the shared drawer needs no offset.
        sub->setBounds(frame);
        sub->setPosition(frame.origin);
        sub->setOpaque(isOpaque());
        protocolOf(*sub).setNeedsUpdate();
        ox += tw;
        if (ox >= w) {
            ox = 0;
            oy += th;
        }
    }
}

// ---- UnboundedRenderGroupLayer

namespace {

// Passes the end of a transform animation to its layer. The reference is weak, so the delegate
// neither keeps the layer alive nor calls one that is gone.
class AnimationEnd final : public ca::AnimationDelegate {
public:
    explicit AnimationEnd(std::weak_ptr<ca::Layer> layer) : layer_(std::move(layer)) {}
    void animationDidStop(ca::Animation&, bool) override
    {
        if (auto layer = std::dynamic_pointer_cast<UnboundedRenderGroupLayer>(layer_.lock())) {
            layer->animationDidStop();
        }
    }

private:
    std::weak_ptr<ca::Layer> layer_;
};

} // namespace

std::shared_ptr<UnboundedRenderGroupLayer> UnboundedRenderGroupLayer::create()
{
    return std::shared_ptr<UnboundedRenderGroupLayer>(new UnboundedRenderGroupLayer());
}

UnboundedRenderGroupLayer::UnboundedRenderGroupLayer() : drawer_(std::make_shared<RenderGroupLayerDrawer>())
{
    setAnchorPoint({0, 0});
    // The bounded layer must come first and the four tiled ones after it, as layoutSublayers()
    // assigns frames by index. All five share one drawer, hence the same content.
    addSublayer(BoundedRenderGroupLayer::create(drawer_));
    while (sublayers().size() < 5) {
        addSublayer(TiledRenderGroupLayer::create(drawer_));
    }
}

void UnboundedRenderGroupLayer::tell(std::int32_t kind)
{
    if (const auto* observer = observer_.value()) {
        (*observer)(RenderGroup::ObserverMsg{kind, 0});
    }
}

void UnboundedRenderGroupLayer::unlock()
{
    animate_ = false;
    // The start is reported only if a transform change really added an animation while animate_
    // was set; animationDidStop() reports the end.
    if (animationForKey("transform")) {
        tell(RenderGroup::ObserverMsg::kAnimationBegan);
    }
}

void UnboundedRenderGroupLayer::setObserver(const RenderGroup::Observer* observer)
{
    // The observer is copied, so the caller's need not live on; null installs an empty one.
    observer_ = observer ? *observer : RenderGroup::Observer();
}

std::optional<std::shared_ptr<ca::Animation>> UnboundedRenderGroupLayer::actionForKey(const std::string& key)
{
    if (animate_ && key == "transform") {
        auto animation = ca::BasicAnimation::animationWithKeyPath("transform");
        animation->setDuration(0.1);
        animation->setDelegate(std::make_shared<AnimationEnd>(std::static_pointer_cast<ca::Layer>(shared_from_this())));
        return animation;
    }
    // This is an optional holding a null pointer, not an empty optional: it answers that the key
    // has no animation.
    return std::shared_ptr<ca::Animation>();
}

void UnboundedRenderGroupLayer::animationDidStop()
{
    tell(RenderGroup::ObserverMsg::kAnimationEnded);
}

bool UnboundedRenderGroupLayer::hasPendingUpdates() const
{
    for (const auto& sub : sublayers()) {
        if (protocolOf(*sub).hasPendingUpdates()) {
            return true;
        }
    }
    return false;
}

void UnboundedRenderGroupLayer::setNeedsUpdate()
{
    for (const auto& sub : sublayers()) {
        protocolOf(*sub).setNeedsUpdate();
    }
}

void UnboundedRenderGroupLayer::setNeedsUpdateInRect(const cg::Rect& rect)
{
    for (const auto& sub : sublayers()) {
        const cg::Point o = sub->convertPointFromLayer({rect.minX(), rect.minY()}, this);
        const cg::Rect r{o.x, o.y, rect.width(), rect.height()};
        if (!isEmpty(intersect(r, sub->bounds()))) {
            protocolOf(*sub).setNeedsUpdateInRect(r);
        }
    }
}

void UnboundedRenderGroupLayer::setOpaque(bool opaque, const cg::Color& color)
{
    ca::Layer::setOpaque(opaque);
    for (const auto& sub : sublayers()) {
        // The colour is passed on too, because the tiled layers use it as their background.
        protocolOf(*sub).setOpaque(opaque, color);
    }
}

void UnboundedRenderGroupLayer::layoutSublayers()
{
    const cg::Rect b = bounds();
    const double x = b.minX(), y = b.minY(), w = b.width(), h = b.height();
    // Together the frames make a square 65 widths wide around the centre. For 100 by 50 at the
    // origin f is 6500, g is 3200 and hh is 3225, so the height is 3225 + 50 + 3225 = 6500.
    const double f = 65 * w, g = (f - w) / 2, hh = (f - h) / 2;
    const cg::Rect frames[5] = {
        {x, y, w, h}, {-g, -hh, f, hh}, {-g, 0, g, h}, {w, 0, g, h}, {-g, h, f, hh},
    };
    const std::vector<std::shared_ptr<ca::Layer>> subs = sublayers();
    for (std::size_t i = 0; i < subs.size() && i < 5; ++i) {
        // Only the centre gets the real scale; the far larger surrounding frames stay at 1, which
        // limits their pixels.
        subs[i]->setContentsScale(i == 0 ? contentsScale() : 1.0);
        subs[i]->setBounds(frames[i]);
        subs[i]->setPosition(frames[i].origin);
    }
}

} // namespace renderer
