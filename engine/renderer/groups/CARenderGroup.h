#pragma once

#include "engine/renderer/AppleQuartzContext.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "platform/ca/Layer.h"
#include "platform/ca/TiledLayer.h"

#include <memory>
#include <mutex>
#include <vector>

namespace renderer {

class TexturedSurface;

// What every Core Animation group layer answers.
class RenderGroupLayer {
public:
    virtual ~RenderGroupLayer() = default;
    virtual const ContentDescriptor* contentType() const = 0;
    virtual void lock(bool animate) = 0;
    virtual void unlock() = 0;
    virtual void setObserver(const RenderGroup::Observer* observer) = 0;
    virtual void setGroupContent(const std::shared_ptr<Content>* content) = 0;
    virtual bool hasGroupContent() const = 0;
    virtual bool hasPendingUpdates() const = 0;
    virtual void setNeedsUpdate() = 0;
    virtual void setNeedsUpdateInRect(const cg::Rect& rect) = 0;
    virtual void setOpaque(bool opaque, const cg::Color& color) = 0;
};

// A group that is one Core Animation layer.
class AnyCALayerRenderGroup final : public RenderGroup::Impl {
public:
    explicit AnyCALayerRenderGroup(std::shared_ptr<ca::Layer> layer);
    ~AnyCALayerRenderGroup() override;

    const ContentDescriptor* contentType() override { return protocol().contentType(); }
    RenderGroup::BackingStore backingStore() override { return {}; }
    void lock(bool animate) override { protocol().lock(animate); }
    void unlock() override { protocol().unlock(); }
    void setObserver(const RenderGroup::Observer& observer) override { protocol().setObserver(&observer); }
    void setContent(const std::shared_ptr<Content>& content) override { protocol().setGroupContent(&content); }
    bool hasContent() const override { return protocol().hasGroupContent(); }
    void setNeedsUpdate() override { protocol().setNeedsUpdate(); }
    void setNeedsUpdate(const geom::Box<float>& box, unsigned long from) override;
    bool needsUpdate() const override { return protocol().hasPendingUpdates(); }
    void setOpaque(bool opaque, const geom::Vector<4, float>& color) override;
    bool opaque() const override { return layer_->isOpaque(); }
    void setVisible(bool visible) override { layer_->setHidden(!visible); }
    bool visible() const override { return !layer_->isHidden(); }
    void setAlpha(float alpha) override { layer_->setOpacity(alpha); }
    float alpha() const override { return float(layer_->opacity()); }
    void setTransform(const geom::Affinity<float>& transform) override;
    geom::Affinity<float> transform() const override;

    virtual const std::shared_ptr<ca::Layer>& layer() const { return layer_; }

private:
    RenderGroupLayer& protocol() const { return dynamic_cast<RenderGroupLayer&>(*layer_); }
    std::shared_ptr<ca::Layer> layer_;
};

// The groups' layers as sublayers of one host layer.
class AppleCARenderSequence final : public RenderGroup::Sequence::Impl {
public:
    AppleCARenderSequence(std::shared_ptr<ca::Layer> layer, bool bounded) : layer_(std::move(layer)), bounded_(bounded)
    {
    }

    void setObserver(const RenderGroup::Observer&) override {}
    using RenderGroup::Sequence::Impl::createGroup;
    RenderGroup createGroup(const ContentDescriptor* descriptor, float width, float height, float scale) override;
    void setBackgroundColor(const geom::Vector<4, float>& color) override;
    geom::Vector<4, float> backgroundColor() const override { return backgroundColor_; }
    void setAsyncHint(bool) override {}
    bool asyncHint() const override { return false; }
    std::int32_t mark() override { return 0; }
    int count() const override { return int(groups_.size()); }
    RenderGroup groupAt(int index) override { return groups_.at(std::size_t(index)); }
    int indexOf(const RenderGroup& group) const override;
    // Throws std::invalid_argument for a group that is not a Core Animation group.
    void append(RenderGroup& group) override;
    void erase(int index) override;
    void move(int from, int to) override;

private:
    std::shared_ptr<ca::Layer> layer_;
    bool bounded_;
    std::vector<RenderGroup> groups_;
    geom::Vector<4, float> backgroundColor_{0, 0, 0, 1};
};

namespace RenderGroupFactory {

struct CA {
    // Throws std::logic_error "RenderGroupFactory::CA::createGroup DirectGL unsupported".
    static RenderGroup createGroup(const std::shared_ptr<ca::Layer>& parent, const ContentDescriptor* descriptor,
                                   bool bounded);
    static RenderGroup::Sequence createSequence(const std::shared_ptr<ca::Layer>& layer, bool bounded);
};

} // namespace RenderGroupFactory

// The vector content of one group, drawn by every piece of it, one piece at a time.
class RenderGroupLayerDrawer {
public:
    void setGroupContent(const std::shared_ptr<Content>* content);
    bool hasGroupContent() const;
    unsigned acquireMark();
    void releaseMark(unsigned mark);
    void drawInContext(cg::BitmapContext& context, unsigned mark);

private:
    mutable std::mutex lock_; // guards content_
    std::shared_ptr<Content> content_;
    std::recursive_mutex renderLock_;
    AppleQuartzContext::Cache cache_;
};

// Draws the descriptor's Core Graphics render.
class CADirectGroupLayer final : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<CADirectGroupLayer> create(const ContentDescriptor* descriptor);
    const ContentDescriptor* contentType() const override { return descriptor_; }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const RenderGroup::Observer*) override {}
    void setGroupContent(const std::shared_ptr<Content>* content) override { content_ = content ? *content : nullptr; }
    bool hasGroupContent() const override { return content_ != nullptr; }
    bool hasPendingUpdates() const override { return needsDisplay(); }
    void setNeedsUpdate() override { setNeedsDisplay(); }
    void setNeedsUpdateInRect(const cg::Rect& rect) override { setNeedsDisplayInRect(rect); }
    void setOpaque(bool, const cg::Color&) override {}
    void layoutSublayers() override { setNeedsUpdate(); }
    bool drawsInContext() const override { return true; }
    void drawInContext(cg::BitmapContext& context) override;
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }

private:
    explicit CADirectGroupLayer(const ContentDescriptor* descriptor);
    const ContentDescriptor* descriptor_;
    std::shared_ptr<Content> content_;
};

// Renders textured content on the GPU into a CPU-readable surface and copies the damage into its contents.
class CAGLRenderGroupLayer final : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<CAGLRenderGroupLayer> create();
    ~CAGLRenderGroupLayer() override;
    const ContentDescriptor* contentType() const override { return kTexturedContent; }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const RenderGroup::Observer*) override {}
    void setGroupContent(const std::shared_ptr<Content>* content) override { content_ = content ? *content : nullptr; }
    bool hasGroupContent() const override { return content_ != nullptr; }
    bool hasPendingUpdates() const override { return needsDisplay(); }
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override;
    void setOpaque(bool, const cg::Color&) override {}
    void layoutSublayers() override;
    bool drawsInContext() const override { return true; }
    void drawInContext(cg::BitmapContext& context) override;
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }
    // The rectangle rendered, in points; empty when the damage lies outside the bounds.
    cg::Rect renderDamage();
    const std::shared_ptr<TexturedSurface>& surface() const { return surface_; }

private:
    CAGLRenderGroupLayer();
    std::shared_ptr<TexturedSurface> surface_;
    std::shared_ptr<Content> content_;
    cg::Rect damage_;
    bool hasDamage_ = false;
};

// One piece of a bounded vector group.
class SimpleRenderGroupLayer final : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<SimpleRenderGroupLayer> create(std::shared_ptr<RenderGroupLayerDrawer> drawer);
    ~SimpleRenderGroupLayer() override;
    const ContentDescriptor* contentType() const override { return kVectorContent; }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const RenderGroup::Observer*) override {}
    void setGroupContent(const std::shared_ptr<Content>* content) override { drawer_->setGroupContent(content); }
    bool hasGroupContent() const override { return drawer_->hasGroupContent(); }
    bool hasPendingUpdates() const override { return needsDisplay(); }
    void setNeedsUpdate() override { setNeedsDisplay(); }
    void setNeedsUpdateInRect(const cg::Rect& rect) override { setNeedsDisplayInRect(rect); }
    void setOpaque(bool opaque, const cg::Color&) override { ca::Layer::setOpaque(opaque); }
    using ca::Layer::setOpaque;
    bool drawsInContext() const override { return true; }
    void drawInContext(cg::BitmapContext& context) override { drawer_->drawInContext(context, mark_); }
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }

private:
    explicit SimpleRenderGroupLayer(std::shared_ptr<RenderGroupLayerDrawer> drawer);
    std::shared_ptr<RenderGroupLayerDrawer> drawer_;
    unsigned mark_;
};

// One strip around an unbounded vector group, drawn in tiles.
class TiledRenderGroupLayer final : public ca::TiledLayer, public RenderGroupLayer {
public:
    static std::shared_ptr<TiledRenderGroupLayer> create(std::shared_ptr<RenderGroupLayerDrawer> drawer);
    ~TiledRenderGroupLayer() override;
    const ContentDescriptor* contentType() const override { return kVectorContent; }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const RenderGroup::Observer*) override {}
    void setGroupContent(const std::shared_ptr<Content>* content) override { drawer_->setGroupContent(content); }
    bool hasGroupContent() const override { return drawer_->hasGroupContent(); }
    bool hasPendingUpdates() const override { return needsDisplay(); }
    // Drops every cached tile, then redraws.
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override { setNeedsDisplayInRect(rect); }
    void setOpaque(bool opaque, const cg::Color& color) override;
    using ca::Layer::setOpaque;
    bool drawsInContext() const override { return true; }
    void drawInContext(cg::BitmapContext& context) override { drawer_->drawInContext(context, mark_); }
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }

private:
    explicit TiledRenderGroupLayer(std::shared_ptr<RenderGroupLayerDrawer> drawer);
    std::shared_ptr<RenderGroupLayerDrawer> drawer_;
    unsigned mark_;
};

// A vector group of its own area, in one piece or, when large, six.
class BoundedRenderGroupLayer final : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<BoundedRenderGroupLayer> create();
    static std::shared_ptr<BoundedRenderGroupLayer> create(std::shared_ptr<RenderGroupLayerDrawer> drawer);
    const ContentDescriptor* contentType() const override { return kVectorContent; }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const RenderGroup::Observer*) override {}
    void setGroupContent(const std::shared_ptr<Content>* content) override { drawer_->setGroupContent(content); }
    bool hasGroupContent() const override { return drawer_->hasGroupContent(); }
    bool hasPendingUpdates() const override;
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override;
    void setOpaque(bool opaque, const cg::Color& color) override;
    using ca::Layer::setOpaque;
    void layoutSublayers() override;
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }

private:
    explicit BoundedRenderGroupLayer(std::shared_ptr<RenderGroupLayerDrawer> drawer);
    std::shared_ptr<RenderGroupLayerDrawer> drawer_;
};

// A vector group that reaches beyond its area: the area, and four tiled strips around it making a square
// of side 65 times its width.
class UnboundedRenderGroupLayer final : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<UnboundedRenderGroupLayer> create();
    const ContentDescriptor* contentType() const override { return kVectorContent; }
    void lock(bool animate) override { animate_ = animate; }
    void unlock() override;
    void setObserver(const RenderGroup::Observer* observer) override;
    void setGroupContent(const std::shared_ptr<Content>* content) override { drawer_->setGroupContent(content); }
    bool hasGroupContent() const override { return drawer_->hasGroupContent(); }
    bool hasPendingUpdates() const override;
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override;
    void setOpaque(bool opaque, const cg::Color& color) override;
    using ca::Layer::setOpaque;
    void layoutSublayers() override;
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string& key) override;
    void animationDidStop();

private:
    UnboundedRenderGroupLayer();
    void tell(std::int32_t kind);
    std::shared_ptr<RenderGroupLayerDrawer> drawer_;
    bool animate_ = false;
    RenderGroup::Observer observer_;
};

} // namespace renderer
