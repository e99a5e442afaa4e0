#pragma once

#include "engine/renderer/groups/RenderGroup.h"

#include <cstdint>
#include <memory>

namespace base {
class JobQueue;
class KeyValueStore;
} // namespace base

namespace renderer {

class GPURenderGroupUniverse;

// What every GPU group shares: size, scale, properties and content, the regions waiting to be re-rendered
// and re-composited, and the time stamps that let a sequence composite several groups consistently. All
// of it belongs to the main thread; `layout`, `update` and `render` run under the job queue's lock.
class AnyGPURenderGroup : public RenderGroup::Impl, public std::enable_shared_from_this<AnyGPURenderGroup> {
public:
    // The sequence a group is in.
    class Container {
    public:
        // The sequence's frame counter.
        virtual std::int64_t time() const = 0;
        // The output, in points.
        virtual geom::Box<float> bounds() const = 0;
        virtual float contentsScale() const = 0;
        // Asks for a frame update.
        virtual void scheduleUpdate(AnyGPURenderGroup& group) = 0;

    protected:
        ~Container() = default;
    };

    // A retained group's pixels for the page renditions and the layer-state store; it keeps the group.
    class BackingStore;

    // A width × height that is not positive makes the group follow its container's bounds; a scale of 0,
    // the container's scale.
    AnyGPURenderGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor, float width, float height,
                      float scale, bool retained);

    const ContentDescriptor* contentType() override { return descriptor_; }
    RenderGroup::BackingStore backingStore() override;
    void lock(bool) override {}
    void unlock() override {}
    // The sequence sends the messages, not its groups.
    void setObserver(const RenderGroup::Observer&) override {}
    void setContent(const std::shared_ptr<Content>& content) override { content_ = content; }
    bool hasContent() const override { return content_ != nullptr; }
    void setNeedsUpdate() override;
    void setNeedsUpdate(const geom::Box<float>& box, unsigned long from) override;
    bool needsUpdate() const override;
    void setOpaque(bool opaque, const geom::Vector<4, float>& color) override;
    bool opaque() const override { return opaque_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void setAlpha(float alpha) override;
    float alpha() const override { return alpha_; }
    void setTransform(const geom::Affinity<float>& transform) override;
    geom::Affinity<float> transform() const override { return transform_; }

    virtual int countTiles() const = 0;
    // Releases the pixels.
    virtual void destroy(base::JobQueue& queue) = 0;
    // Every tile the current layout needs exists and is complete.
    virtual bool contentsValid(base::JobQueue& queue) const = 0;
    // Fits the pixel store to the region shown.
    virtual void layoutContents(base::JobQueue& queue, const geom::Affinity<float>& transform,
                                const geom::Box<float>& box) = 0;
    // Starts re-rendering the box.
    virtual void updateContents(base::JobQueue& queue, const std::shared_ptr<Content>& content,
                                const geom::Box<float>& box, unsigned long from) = 0;
    // Draws into the bound output buffer; true when everything needed was drawn.
    virtual bool renderContents(base::JobQueue& queue, const geom::Box<float>& box) = 0;
    virtual void drawContents(base::JobQueue& queue, Context& context) const = 0;
    virtual void saveState(base::JobQueue& queue, base::KeyValueStore& store) const = 0;

    geom::Box<float> bounds() const;
    float contentsScale() const;
    GPURenderGroupUniverse& universe() const { return universe_; }
    const std::shared_ptr<Content>& content() const { return content_; }
    void setContainer(Container* container) { container_ = container; }
    bool isValid(base::JobQueue& queue) const { return contentsValid(queue); }
    // Narrows [lo, hi] to the frame times at which this group's composite is consistent.
    void intersectTime(base::JobQueue& queue, std::int64_t& lo, std::int64_t& hi) const;
    void layout(base::JobQueue& queue);
    void update(base::JobQueue& queue);
    // The region waiting to be composited; unbounded after a property change.
    geom::Box<float> pending() const;
    void render(base::JobQueue& queue, const geom::Box<float>& box);
    void setNeedsRedraw(const geom::Box<float>& box, unsigned long from);
    void setNeedsComposite();

    // For tests and the sequence's bookkeeping.
    bool retained() const { return retained_; }
    const geom::Box<float>& dirty() const { return dirty_; }
    unsigned long dirtyFrom() const { return dirtyFrom_; }
    std::int64_t compositeTime() const { return compositeTime_; }
    std::int64_t contentTime() const { return contentTime_; }

private:
    std::int64_t containerTime() const;

    GPURenderGroupUniverse& universe_;
    const ContentDescriptor* descriptor_;
    geom::Box<float> frame_;
    float scale_;
    bool retained_;
    Container* container_ = nullptr;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    bool visible_ = true;
    bool opaque_ = false;
    float alpha_ = 1.0f;
    std::shared_ptr<Content> content_;
    geom::Box<float> dirty_;
    unsigned long dirtyFrom_;
    geom::Box<float> pendingBox_;
    bool needsComposite_ = true;
    std::int64_t compositeTime_;
    std::int64_t contentTime_;
};

class AnyGPURenderGroup::BackingStore final : public RenderGroup::BackingStore::Impl, public Content {
public:
    explicit BackingStore(std::shared_ptr<AnyGPURenderGroup> group) : group_(std::move(group)) {}

    // Always the textured kind: the pixels are textures whatever the group draws with.
    const ContentDescriptor* contentType() const override { return kTexturedContent; }
    // Runs the group's update and every queued job, then hands itself out as the content.
    const Content& acquireContent() const override;
    void save(base::KeyValueStore& store) const override;

    using Content::draw;
    // Draws the stored pixels; everything but the context is ignored.
    void draw(Context& context, Context::StateMediator* mediator, const geom::Box<float>& box, unsigned long from,
              const ResumeState& resume, unsigned long to) const override;

private:
    std::shared_ptr<AnyGPURenderGroup> group_;
};

} // namespace renderer
