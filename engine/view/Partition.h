#pragma once

#include "engine/renderer/Content.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/view/Drawable.h"
#include "engine/view/Layer.h"
#include "engine/view/LayerStates.h"

#include <memory>
#include <vector>

namespace graphics {
class Graphic;
class Group;
} // namespace graphics

namespace view::impl {

// The ordered drawables of a view cut into parts; each part gets one render group. Parts refer to their
// partition, which therefore stays where it was made.
class Partition {
public:
    class Part {
    public:
        Part() = default;

        bool valid() const { return partition_ != nullptr; }
        bool equalContents(const Part& other) const;
        int size() const { return end_ - first_; }
        std::vector<DrawableHolder>::const_iterator begin() const;
        std::vector<DrawableHolder>::const_iterator end() const;
        void setTraits(const Layer::Traits& traits) { traits_ = traits; }
        const Layer::Traits& traits() const { return traits_; }
        void setStates(const LayerStates& states) { states_ = states; }
        const LayerStates& states() const { return states_; }
        int first() const { return first_; }
        int last() const { return end_; }

    private:
        friend class Partition;
        Part(const Partition* partition, Layer::Traits traits, LayerStates states, int first, int end)
            : partition_(partition), traits_(std::move(traits)), states_(std::move(states)), first_(first), end_(end)
        {
        }

        const Partition* partition_ = nullptr;
        Layer::Traits traits_;
        LayerStates states_;
        int first_ = 0;
        int end_ = 0;
    };

    using parts_iterator = std::vector<Part>::iterator;
    using const_iterator = std::vector<DrawableHolder>::const_iterator;

    Partition() = default;
    Partition(const Partition&) = delete;
    Partition& operator=(const Partition&) = delete;

    // The first `count` children of the group; the active child, a group of full opacity, is cut in two so
    // that its last child, the stroke being drawn, can get a part of its own.
    void add(const graphics::Group& group, int count, const graphics::Graphic* active, bool placeholders);
    void add(const DrawableHolder& drawable) { drawables_.push_back(drawable); }
    // One part over every drawable.
    void finish();
    // Makes a part start at the position; the end position gives the end of the parts.
    parts_iterator split(int position);

    int contentsSize() const { return static_cast<int>(drawables_.size()); }
    const_iterator begin() const { return drawables_.begin(); }
    const_iterator end() const { return drawables_.end(); }
    parts_iterator begin_parts() { return parts_.begin(); }
    parts_iterator end_parts() { return parts_.end(); }
    std::size_t numParts() const { return parts_.size(); }

private:
    std::vector<DrawableHolder> drawables_;
    std::vector<Part> parts_;
};

// Keeps one render group per part of the latest partition, reusing the groups of unchanged parts.
class PartitionView {
public:
    using Sequence = renderer::RenderGroup::Sequence;
    using Observer = renderer::RenderGroup::Observer;

    // What a render group draws: the part's drawables frozen, with raster checkpoints in the part's states.
    class PartSnapshot : public renderer::Content {
    public:
        PartSnapshot(const Partition::Part& part, const geom::Affinity<float>& transform, bool alone);

        unsigned long restore(renderer::Context& context, renderer::Context::StateMediator& mediator,
                              unsigned long drawn, unsigned long start, unsigned long end) const override;
        using Content::draw;
        void draw(renderer::Context& context, renderer::Context::StateMediator* mediator, const geom::Box<float>& box,
                  unsigned long first, const ResumeState& start, unsigned long end) const override;
        unsigned long end() const override { return snapshots_.size(); }
        unsigned long back() const override { return snapshots_.back(); }
        ResumeState fback() const override { return snapshots_.fback(); }

    private:
        // The worker's own copy of the map, written as checkpoints are saved.
        mutable LayerStates states_;
        SnapshotVector snapshots_;
        geom::Affinity<float> transform_;
        bool alone_;
    };

    class PartView {
    public:
        static std::unique_ptr<PartView> create(const Sequence& sequence, const Layer::Traits& traits,
                                                const Observer& observer);
        void dispose(const Sequence& sequence);
        bool isViewing(const Partition::Part& part) const;
        bool canView(const Layer::Traits& traits) const;
        void update(const Partition::Part& part, const DamageCollector& collector,
                    const geom::Affinity<float>& viewTransform, bool applyTransforms, bool lock, int index);
        void detach();
        // Puts this view's group just below the other's in the sequence.
        void moveBelow(const Sequence& sequence, const PartView& next);
        unsigned long endPos() const { return snapshot_ ? snapshot_->end() : 0; }
        const renderer::RenderGroup& group() const { return group_; }
        const geom::Affinity<float>& contentTransform() const { return contentTransform_; }
        bool baked() const { return baked_; }

    private:
        renderer::RenderGroup group_;
        Partition::Part viewed_;
        Layer::Traits traits_;
        geom::Affinity<float> contentTransform_ = geom::Affinity<float>::identity();
        bool baked_ = true;
        std::shared_ptr<PartSnapshot> snapshot_;
    };

    PartitionView(Sequence sequence, Observer observer) : sequence_(std::move(sequence)), observer_(observer) {}
    ~PartitionView();
    PartitionView(const PartitionView&) = delete;
    PartitionView& operator=(const PartitionView&) = delete;

    // `applyTransforms` bakes the view transform into parts without an extent of their own; the others are
    // moved as a whole. Main thread, inside the frame loop.
    void update(Partition& partition, const DamageCollector& collector, const geom::Affinity<float>& viewTransform,
                bool applyTransforms, bool lock);
    // Keeps the render groups but lets go of what they draw.
    void detach();
    int size() const { return static_cast<int>(views_.size()); }
    // Out of range throws std::out_of_range.
    PartView& at(int index);
    const Sequence& sequence() const { return sequence_; }

private:
    void insert(std::size_t at, const Partition::Part& part);
    void remove(std::size_t at);

    Sequence sequence_;
    Observer observer_;
    std::vector<std::unique_ptr<PartView>> views_;
};

} // namespace view::impl
