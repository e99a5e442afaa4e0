/*
 * Arranges drawables into parts and keeps a list of render groups in step with them. A Partition
 * is filled with add, closed with finish and then cut with split. PartitionView::update matches
 * its views to the parts, reusing, inserting or removing groups, and each PartView turns damage
 * into the smallest redraw it can ask for. What a group draws is a PartSnapshot, which can resume
 * from a stored layer state and saves undefined states as checkpoints along the way. Views
 * remember their last part by pointer into its partition, so that partition must outlive the next
 * update.
 */
#include "engine/view/Partition.h"

#include "engine/graphics/Group.h"
#include "engine/renderer/DisplayListContext.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/view/Drawables.h"
#include "engine/view/TiledLayerStates.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <stdexcept>

namespace view::impl {

namespace {

// Start value for the first changed position, meaning that no change has been found yet; any real
// position is lower.
constexpr unsigned long kLargest = std::numeric_limits<unsigned long>::max();

// Matches only the exact limits. Such a box has to be recognised before it is transformed, because
// scaling or shifting FLT_MAX can overflow or yield a box that no longer matches.
bool isEverything(const geom::Box<float>& box)
{
    return box.xmin == -FLT_MAX && box.xmax == FLT_MAX && box.ymin == -FLT_MAX && box.ymax == FLT_MAX;
}

bool sameBox(const geom::Box<float>& a, const geom::Box<float>& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Lets TiledLayerStates save the surface through the mediator. Only a reference is held, so the
// mediator must outlive the writer.
class SnapshotWriter : public TiledLayerStates::Writer {
public:
    explicit SnapshotWriter(renderer::Context::StateMediator& mediator) : mediator_(mediator) {}
    void operator()(base::KeyValueStore& store) override { mediator_.save(store); }

private:
    renderer::Context::StateMediator& mediator_;
};

class SnapshotReader : public TiledLayerStates::Reader {
public:
    explicit SnapshotReader(renderer::Context::StateMediator& mediator) : mediator_(mediator) {}
    void operator()(const base::KeyValueStore& store) const override { mediator_.restore(store); }

private:
    renderer::Context::StateMediator& mediator_;
};

} // namespace

// The sizes are compared first because std::equal with three iterators would otherwise read past
// the end of the shorter part. A part without a partition equals nothing, not even another such
// part.
bool Partition::Part::equalContents(const Part& other) const
{
    if (size() != other.size() || !partition_ || !other.partition_)
        return false;
    return std::equal(begin(), end(), other.begin());
}

// Parts store indexes, not iterators, so drawables_ may grow without harming them, but the
// partition itself must still exist.
std::vector<DrawableHolder>::const_iterator Partition::Part::begin() const
{
    return partition_->drawables_.begin() + first_;
}

std::vector<DrawableHolder>::const_iterator Partition::Part::end() const
{
    return partition_->drawables_.begin() + end_;
}

void Partition::add(const graphics::Group& group, int count, const graphics::Graphic* active, bool placeholders)
{
    int i = 0;
    for (auto it = group.begin(); i < count && it != group.end(); ++it, ++i) {
        const graphics::Graphic& child = *it;
        auto* childGroup = dynamic_cast<const graphics::Group*>(&child);
        // Splitting off the last child lets it change without touching the rest. This needs full
        // opacity: a translucent group is blended as a whole, and two separately blended halves
        // would show through each other where they overlap.
        if (&child == active && childGroup && childGroup->opacity() == 1.0f) {
            add(DrawableGraphic(child, DrawableGraphic::AllButLast));
            add(DrawableGraphic(child, DrawableGraphic::LastChild));
        } else if (placeholders && childGroup && childGroup->numChildren() == 0) {
            add(EmptyGraphic(child, i));
        } else {
            add(DrawableGraphic(child, DrawableGraphic::All));
        }
    }
}

// Call it after the last add, since the part's end is fixed to the current number of drawables.
void Partition::finish()
{
    parts_.clear();
    parts_.push_back(Part(this, Layer::Traits(), LayerStates(), 0, contentsSize()));
}

// Returns the part that starts at the position, cutting one if needed. Splitting [0, 4) at 2
// inserts [0, 2) in front and returns [2, 4); both halves keep the same traits and states until
// the caller sets others. The end position gives end_parts().
Partition::parts_iterator Partition::split(int position)
{
    if (position == contentsSize())
        return parts_.end();
    for (auto it = parts_.begin(); it != parts_.end(); ++it) {
        if (position < it->first_ || position >= it->end_)
            continue;
        if (position == it->first_)
            return it;
        Part before(this, it->traits_, it->states_, it->first_, position);
        it->first_ = position;
        // The insertion may invalidate the iterator, so the old part is shortened before it and
        // the iterator is taken anew from the result.
        it = parts_.insert(it, before);
        return it + 1;
    }
    return parts_.end();
}

PartitionView::PartSnapshot::PartSnapshot(const Partition::Part& part, const geom::Affinity<float>& transform,
                                          bool alone)
    : states_(part.states()), transform_(transform), alone_(alone)
{
    for (const DrawableHolder& holder : part) {
        const Drawable* drawable = holder.value();
        if (auto* graphic = dynamic_cast<const DrawableGraphic*>(drawable))
            snapshots_.push_back(graphic->snap(part.traits().dictionary, alone));
        else
            snapshots_.push_back(drawable->snap());
    }
}

// Returns the position from which drawing has to continue. With start 3, end 12 and defined states
// at 5 and 10, it loads 10 and returns 10. A state at or before start is not loaded, as that would
// lose elements already drawn.
unsigned long PartitionView::PartSnapshot::restore(renderer::Context&, renderer::Context::StateMediator& mediator,
                                                   unsigned long drawn, unsigned long start, unsigned long end) const
{
    TiledLayerStates tiled(states_);
    // What the surface holds now is the checkpoint this state waits for.
    LayerStates::StatePtr current = states_.get(drawn);
    // This has to come before the read below, which replaces the surface content that is being
    // saved here.
    if (current && current->undefined()) {
        SnapshotWriter writer(mediator);
        tiled.write(drawn, writer, true);
    }
    auto [index, state] = states_.find_last_defined(end);
    if (state && index > start) {
        SnapshotReader reader(mediator);
        tiled.read(index, reader);
        return index;
    }
    return start;
}

// The box arrives in the group's pixels, and the inverse transform gives the same area in content
// coordinates. A snapshot without drawables just fills the box with grey.
void PartitionView::PartSnapshot::draw(renderer::Context& context, renderer::Context::StateMediator* mediator,
                                       const geom::Box<float>& box, unsigned long first, const ResumeState& start,
                                       unsigned long end) const
{
    const geom::Affinity<float> inverse = transform_.inverse();
    const geom::Box<float> contentBox = inverse.transform(box);
    renderer::ClippingBoxFilterContext clip(context, box);
    if (snapshots_.empty()) {
        context.fillRect(box.xmin, box.ymin, box.width(), box.height(), {0.75f, 0.75f, 0.75f, 1});
        return;
    }
    if (auto* textured = dynamic_cast<renderer::TexturedContext*>(&context))
        textured->setMediaMatrix(transform_);
    if (!mediator) {
        snapshots_.draw(clip, alone_, transform_, inverse, contentBox, box, first, start, end);
        return;
    }
    // Each checkpoint still to be made is saved as soon as the surface holds its elements.
    TiledLayerStates tiled(states_);
    ResumeState state = start;
    // Draws in stretches that end at undefined states. With first 0, end 12 and such states at 5
    // and 10, it draws 0 to 5, saves, draws 5 to 10, saves, and leaves 10 to 12 for the last call.
    for (auto it = states_.lower_bound(first); it != states_.end(); ++it) {
        if (!it->second || !it->second->undefined())
            continue;
        const unsigned long checkpoint = it->first;
        if (checkpoint > end)
            break;
        snapshots_.draw(clip, alone_, transform_, inverse, contentBox, box, first, state, checkpoint);
        SnapshotWriter writer(*mediator);
        tiled.write(checkpoint, writer, true);
        // The resume state belongs to the first stretch only; later ones begin exactly at a
        // checkpoint.
        state = ResumeState();
        first = checkpoint;
    }
    if (first < end)
        snapshots_.draw(clip, alone_, transform_, inverse, contentBox, box, first, state, end);
}

// The new group goes to the end of the sequence, and insert moves it into place. An extent with
// its maximum below its minimum gives a size of 0, not a negative one.
std::unique_ptr<PartitionView::PartView>
PartitionView::PartView::create(const Sequence& sequence, const Layer::Traits& traits, const Observer& observer)
{
    auto view = std::make_unique<PartView>();
    const geom::Box<float>& extent = traits.extent;
    const float width = std::max(extent.xmax - extent.xmin, 0.0f), height = std::max(extent.ymax - extent.ymin, 0.0f);
    view->traits_ = traits;
    view->group_ = sequence.createGroup(traits.descriptor, width, height, traits.scale);
    sequence.append(view->group_);
    view->group_.setObserver(observer);
    view->group_.setNeedsUpdate();
    if (width * height > 0)
        view->contentTransform_ = geom::Affinity<float>{1, 0, 0, 1, -extent.xmin, -extent.ymin};
    return view;
}

void PartitionView::PartView::dispose(const Sequence& sequence)
{
    const int index = sequence.indexOf(group_);
    if (index < sequence.count())
        sequence.erase(index);
}

// Descriptor, extent and scale are fixed when the group is created, so a difference in one of them
// needs a new group. Visibility is left out because update can change it on an existing group.
bool PartitionView::PartView::canView(const Layer::Traits& traits) const
{
    return traits_.descriptor == traits.descriptor && sameBox(traits_.extent, traits.extent) &&
           traits_.scale == traits.scale;
}

bool PartitionView::PartView::isViewing(const Partition::Part& part) const
{
    return viewed_.valid() && viewed_.equalContents(part) && canView(part.traits());
}

void PartitionView::PartView::moveBelow(const Sequence& sequence, const PartView& next)
{
    sequence.move(sequence.indexOf(group_), sequence.indexOf(next.group_));
}

// Keeps the group in the sequence but forgets the viewed part, so the next update treats whatever
// it gets as new and redraws it fully.
void PartitionView::PartView::detach()
{
    group_.setContent(nullptr);
    snapshot_.reset();
    viewed_ = Partition::Part();
}

void PartitionView::PartView::update(const Partition::Part& part, const DamageCollector& collector,
                                     const geom::Affinity<float>& viewTransform, bool applyTransforms, bool lock,
                                     int index)
{
    using Affinity = geom::Affinity<float>;
    geom::Box<float> damage = geom::Box<float>::empty();
    unsigned long firstChanged = kLargest;
    Affinity drawableTransform = Affinity::identity();
    // Baking draws the view transform into the pixels. It is limited to parts with an empty
    // extent; a part with an extent keeps its own pixel grid.
    const bool baked = applyTransforms && part.traits().extent.isEmpty();
    if (!isViewing(part)) {
        firstChanged = 0;
        damage = geom::Box<float>::unbounded();
    }

    bool opaque = false, visible = true;
    float alpha = 1;
    // kNoPosition means that no position was reported and must not enter the minimum.
    auto lower = [&firstChanged](unsigned first) {
        if (first != graphics::Damage::kNoPosition)
            firstChanged = std::min<unsigned long>(firstChanged, first);
    };
    // A single drawable can hand its alpha, visibility and transform to the group, so changing
    // them need not redraw its pixels. With several drawables the group stays at alpha 1 and an
    // identity drawable transform.
    if (part.size() == 1) {
        const Drawable& drawable = *part.begin()->value();
        unsigned first = graphics::Damage::kNoPosition;
        drawable.addDamage(collector, true, damage, first);
        lower(first);
        alpha = drawable.alpha();
        visible = drawable.visible();
        drawableTransform = drawable.transform();
        opaque = drawable.opaque();
    } else {
        for (const DrawableHolder& holder : part) {
            unsigned ignored = graphics::Damage::kNoPosition;
            holder.value()->addDamage(collector, false, damage, ignored);
            opaque = opaque || holder.value()->opaque();
        }
        // Several drawables share positions, so any change redraws the part from its start.
        firstChanged = 0;
    }
    // snapshot_ is still the previous one here. If it ended at 8 and the part now has 9 elements,
    // the pixels are good up to 8 at most, so drawing restarts there.
    if (snapshot_)
        firstChanged = std::min(firstChanged, snapshot_->end());
    visible = visible && part.traits().visible;

    Affinity content, groupTransform;
    if (baked) {
        content = viewTransform * drawableTransform;
        groupTransform = Affinity::identity();
    } else {
        // The content stays in the group's own pixels and the group is moved instead of redrawn.
        content = contentTransform_;
        // Undoes the content shift first: with an extent starting at (10, 20), pixel (0, 0) goes
        // back to (10, 20) before the drawable and view transforms apply.
        groupTransform = (viewTransform * drawableTransform) * content.inverse();
    }
    if (!(content == contentTransform_) || (!baked_ && baked && !damage.isEmpty()))
        damage = geom::Box<float>::unbounded();

    group_.lock(lock);
    // Only the bottom group may count as opaque, since the groups above have others beneath them.
    group_.setOpaque(opaque && index == 0);
    group_.setAlpha(alpha);
    group_.setVisible(visible);
    group_.setTransform(groupTransform);
    // Without damage the group keeps its present snapshot, and only the settings above take
    // effect.
    if (!damage.isEmpty() || !group_.hasContent()) {
        snapshot_ = std::make_shared<PartSnapshot>(part, content, part.size() == 1);
        group_.setContent(snapshot_);
        if (isEverything(damage))
            group_.setNeedsUpdate(damage, firstChanged);
        else if (!damage.isEmpty())
            group_.setNeedsUpdate((content * drawableTransform.inverse()).transform(damage), firstChanged);
    }
    group_.unlock();
    viewed_ = part;
    traits_ = part.traits();
    contentTransform_ = content;
    baked_ = baked;
}

// The sequence is handed in from outside and can live on, so the groups added to it are taken out
// here.
PartitionView::~PartitionView()
{
    for (auto& view : views_)
        view->dispose(sequence_);
}

// Keeps views_ and the groups in the same order. The move comes before the insertion, while
// views_[at] is still the view that must end up above the new one.
void PartitionView::insert(std::size_t at, const Partition::Part& part)
{
    auto view = PartView::create(sequence_, part.traits(), observer_);
    if (at < views_.size())
        view->moveBelow(sequence_, *views_[at]);
    views_.insert(views_.begin() + static_cast<std::ptrdiff_t>(at), std::move(view));
}

void PartitionView::remove(std::size_t at)
{
    views_[at]->dispose(sequence_);
    views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Looks one step ahead so that one added or removed part does not redraw its neighbours. Views A,
// B, C against parts A, X, B, C insert a view for X; against A, C they remove B. If neither fits,
// the view is reused when its group suits the new traits, and otherwise a new one is inserted
// before it.
void PartitionView::update(Partition& partition, const DamageCollector& collector,
                           const geom::Affinity<float>& viewTransform, bool applyTransforms, bool lock)
{
    std::size_t v = 0;
    int index = 0;
    for (auto part = partition.begin_parts();; ++part, ++v, ++index) {
        if (part == partition.end_parts()) {
            // Views past the last part have nothing left to show; taking them from the back shifts
            // no others.
            while (views_.size() > v)
                remove(views_.size() - 1);
            break;
        }
        if (v == views_.size()) {
            insert(v, *part);
        } else if (!views_[v]->isViewing(*part)) {
            auto next = std::next(part);
            if (next != partition.end_parts() && views_[v]->isViewing(*next))
                insert(v, *part);
            else if (v + 1 < views_.size() && views_[v + 1]->isViewing(*part))
                remove(v);
            else if (!views_[v]->canView(part->traits()))
                insert(v, *part);
        }
        views_[v]->update(*part, collector, viewTransform, applyTransforms, lock, index);
    }
}

void PartitionView::detach()
{
    for (auto& view : views_)
        view->detach();
}

PartitionView::PartView& PartitionView::at(int index)
{
    if (index < 0 || index >= size())
        throw std::out_of_range("PartitionView::at");
    return *views_[static_cast<std::size_t>(index)];
}

} // namespace view::impl
