/*
 * Turns the children of a target group into drawables, splits them into parts that follow the view
 * layers, and has a PartitionView bring its render groups in line with those parts. Setters such
 * as setFrame and setTransform record a value and notify the listener; the partition is rebuilt
 * when scheduleUpdate runs. Damage gathers in one collector between updates and is reset at the
 * end of each. The journal manager works on the same layers: states it adds travel with the parts
 * into drawing, where undefined ones are filled as checkpoints, and finished merges are folded
 * back in collect or waitSync.
 */
#include "engine/view/LayeredViewStrategy.h"

#include "engine/base/stores/KeyValueStore.h"
#include "engine/graphics/Damage.h"
#include "engine/graphics/Group.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"
#include "engine/view/Drawables.h"
#include "engine/view/Partition.h"
#include "engine/view/TiledLayerStates.h"

#include <cfloat>
#include <filesystem>
#include <set>

namespace view {

namespace {

// Stores a render group's pixels as a layer state.
class BackingStoreWriter : public impl::TiledLayerStates::Writer {
public:
    explicit BackingStoreWriter(renderer::RenderGroup::BackingStore store) : store_(std::move(store)) {}
    void operator()(base::KeyValueStore& store) override { store_.save(store); }

private:
    renderer::RenderGroup::BackingStore store_;
};

// Compares exactly, with no tolerance, so the smallest change of a component counts, while setting
// the same colour again costs no redraw.
bool layeredViewStrategyDiffers(const geom::Vector<4, float>& a, const geom::Vector<4, float>& b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}

// States written on the write queue count only once the queue has closed them.
void waitForWrites()
{
    static_cast<volatile base::AsynchronousJobQueue&>(impl::write_queue()).wait_empty();
}

} // namespace

// Two kinds of change meet here: damage, which the collector records for graphics, and plain
// values such as backgroundChanged or transform_, which scheduleUpdate reads when it builds the
// next partition.
class LayeredViewStrategy::Impl : public GraphicViewStrategy::BaseImpl, public LayeredViewSource {
public:
    // Registers closures on this object with the observer and the collector, so an Impl has to
    // stay at its address while they can still call it. The list starts with one vector content
    // layer, which makes layer index 0 usable at once.
    explicit Impl(const renderer::RenderGroup::Sequence& sequence)
        : journalManager(*this),
          partitionView(sequence,
                        renderer::RenderGroup::Observer(
                            base::Closure<Impl, renderer::RenderGroup::ObserverMsg, renderer::RenderGroup::ObserverMsg>(
                                this, &Impl::handleRenderGroupMsg)))
    {
        collector.setDelegate(graphics::Damage::Delegate(
            base::Closure<Impl, graphics::Damage::BaseCollector, graphics::Damage::BaseCollector>(
                this, &Impl::handleTargetChanged)));
        layers_.push_back(renderer::kVectorContent);
    }

    // Lets go of the target while the members are still alive, since they are destroyed only after
    // this body ends.
    ~Impl() override { collector.listener().setRoot(nullptr); }

    void setListener(const base::closure<GraphicViewStrategy>& l) override { listener = l; }

    void notify()
    {
        if (listener.value())
            (*listener.value())(LayeredViewStrategy(this));
    }

    void handleTargetChanged(const graphics::Damage::BaseCollector&) { notify(); }
    void handleRenderGroupMsg(const renderer::RenderGroup::ObserverMsg&) {}

    // With all set, recorded damage is dropped and replaced by a box over the whole plane.
    // Otherwise only the listener is told, which is enough for the background setters because
    // backgroundChanged carries their change.
    void setNeedsDisplay(bool all)
    {
        if (all) {
            collector.listener().reset();
            collector.apply(geom::Box<float>{-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX});
        }
        notify();
    }

    void setTarget(graphics::Graphic* graphic) override
    {
        if (graphic == collector.listener().root())
            return;
        collector.listener().setRoot(graphic);
        setNeedsDisplay(true);
    }
    graphics::Graphic* target() const override { return const_cast<Impl*>(this)->collector.listener().root(); }

    // Records no damage: the next scheduleUpdate passes the transform to partitionView, which
    // either moves the groups or redraws their content.
    void setTransform(const geom::Affinity<float>& t) override
    {
        if (t == transform_)
            return;
        transform_ = t;
        notify();
    }
    geom::Affinity<float> transform() const override { return transform_; }

    // The order matters. The listener is brought up to date first, then the new partition is built
    // and compared with the last one, and the damage is reset only after partitionView has read
    // it; an earlier reset would leave changed parts with their old pixels.
    void scheduleUpdate() override
    {
        collector.listener().update();
        auto next = std::make_unique<impl::Partition>();
        bool background = false;
        // A frame whose minimum lies above its maximum on either axis gets no background; one of
        // zero width or height still does.
        if (frame.xmin <= frame.xmax && frame.ymin <= frame.ymax) {
            next->add(
                impl::DrawableBackground(backgroundChanged, frame, backgroundImage, backgroundColor, borderColor));
            background = true;
        }
        // Cleared even when no background was added. A changed frame raises the flag again, so a
        // background that appears later is still passed on as changed.
        backgroundChanged = false;
        if (showGrid)
            next->add(impl::DrawableGrid());
        // With no active child, add makes exactly one drawable per child, an empty group included,
        // so no child takes up two positions. Children beyond the number of layers are left out,
        // and a target that is not a group adds nothing.
        if (auto* group = dynamic_cast<graphics::Group*>(target()))
            next->add(*group, layers_.size(), nullptr, true);
        next->finish();
        splitPartition(*next, background);
        partitionView.update(*next, collector, transform_, applyTransforms, false);
        // The views compare against parts that point into the old partition, so it has to live
        // until update has given them their new parts. Moving the pointer leaves the new partition
        // at the same address.
        partition = std::move(next);
        collector.listener().reset();
    }

    // Cuts the single part made by finish into one per layer, with the background sharing the part
    // of layer 0. A background and three children without a grid give four drawables: the loop
    // splits at 0, 2 and 3 and leaves the parts [0, 2), [2, 3) and [3, 4).
    void splitPartition(impl::Partition& p, bool background)
    {
        Layer::Traits first;
        first.descriptor = renderer::kVectorContent;
        // finish leaves one part even for an empty partition, so there is a first part to set.
        // These traits stay when nothing was added or no layer exists; otherwise the loop replaces
        // them with those of layer 0.
        p.begin_parts()->setTraits(first);
        if (p.contentsSize() == 0)
            return;
        int position = 0;
        for (int i = 0;; ++i) {
            auto part = p.split(position);
            if (part != p.end_parts() && i < layers_.size()) {
                part->setTraits(layers_.at(i).traits());
                part->setStates(layers_.at(i).journal().current());
            }
            if (position == 0 && background) {
                if (++position >= p.contentsSize())
                    return;
            }
            if (++position >= p.contentsSize())
                return;
        }
    }

    // Returns null for a target that is not a group and for an index outside its children, so
    // callers can pass an unchecked index. It steps from the first child, so the cost can grow
    // with the index.
    graphics::Graphic* childAt(int index) const
    {
        auto* group = dynamic_cast<graphics::Group*>(target());
        if (!group || index < 0 || std::size_t(index) >= group->numChildren())
            return nullptr;
        auto it = group->begin();
        std::advance(it, index);
        return &*it;
    }

    // Gives the collector the end position of the child's part as the limit for that child's
    // damage; a negative index sets the limit of the former child back to 0. bufferChild changes
    // last because that second branch still needs the old index.
    void setBufferChild(int index)
    {
        if (index == bufferChild)
            return;
        if (index >= 0) {
            graphics::Graphic* child = childAt(index);
            // The size test keeps at from throwing when the child has no part yet, for example
            // before the first scheduleUpdate.
            if (child && index < partitionView.size())
                collector.restrictDamageFor(*child, unsigned(partitionView.at(index).endPos()));
        } else if (graphics::Graphic* child = childAt(bufferChild)) {
            collector.restrictDamageFor(*child, 0);
        }
        bufferChild = index;
    }

    renderer::RenderGroup::Sequence sequence() const override { return partitionView.sequence(); }
    const LayerExtents& layers() const override { return layers_; }

    JournalManager journalManager;
    base::closure<GraphicViewStrategy> listener;
    graphics::Damage::ChildCollector collector;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    bool backgroundChanged = true;
    geom::Box<float> frame = geom::Box<float>::empty();
    shapes::Image backgroundImage;
    geom::Vector<4, float> backgroundColor{1, 1, 1, 1};
    geom::Vector<4, float> borderColor{0.75f, 0.75f, 0.75f, 1};
    bool showGrid = false;
    std::int32_t bufferChild = -1;
    bool applyTransforms = true;
    // Declared before partitionView and so destroyed after it, because the views hold parts that
    // point into this partition.
    std::unique_ptr<impl::Partition> partition;
    impl::PartitionView partitionView;
    Layers layers_;
};

LayeredViewStrategy::LayeredViewStrategy(Impl* impl) : GraphicViewStrategy(impl) {}

LayeredViewStrategy LayeredViewStrategy::create(const renderer::RenderGroup::Sequence& sequence)
{
    auto impl = std::make_shared<Impl>(sequence);
    return LayeredViewStrategy(impl.get());
}

// The cast is unchecked, so _impl must hold this class's Impl.
LayeredViewStrategy::Impl& LayeredViewStrategy::implementation() const
{
    return *static_cast<Impl*>(_impl.get());
}

renderer::RenderGroup::Sequence LayeredViewStrategy::sequence() const
{
    return implementation().sequence();
}

void LayeredViewStrategy::detachTarget()
{
    Impl& impl = implementation();
    impl.collector.listener().setRoot(nullptr);
    impl.partitionView.detach();
}

void LayeredViewStrategy::setFrame(const geom::Box<float>& frame)
{
    Impl& impl = implementation();
    const geom::Box<float>& old = impl.frame;
    if (old.xmin == frame.xmin && old.xmax == frame.xmax && old.ymin == frame.ymin && old.ymax == frame.ymax)
        return;
    impl.backgroundChanged = true;
    impl.frame = frame;
    impl.setNeedsDisplay(false);
}

geom::Box<float> LayeredViewStrategy::frame() const
{
    return implementation().frame;
}

void LayeredViewStrategy::setShowGrid(bool show)
{
    Impl& impl = implementation();
    if (impl.showGrid == show)
        return;
    impl.showGrid = show;
    // Asks for a full redraw, since no flag like backgroundChanged tells the next update that the
    // grid came or went.
    impl.setNeedsDisplay(true);
}

bool LayeredViewStrategy::showGrid() const
{
    return implementation().showGrid;
}

// The path alone decides whether anything happens, so a file rewritten under the same path is not
// read again. An empty path removes the picture.
void LayeredViewStrategy::setBackgroundImageFilePath(const std::string& path)
{
    if (path == backgroundImageFilePath())
        return;
    setBackgroundImage(path.empty() ? shapes::Image() : shapes::Image::createFromFile(path, ""));
}

void LayeredViewStrategy::setBackgroundImage(const shapes::Image& image)
{
    Impl& impl = implementation();
    const shapes::ImageProvider* provider = image.provider();
    // A picture without a provider counts as having an empty path, so clearing a background that
    // has no picture returns here without a redraw.
    if ((provider ? provider->localPath() : std::string()) == backgroundImageFilePath())
        return;
    impl.backgroundChanged = true;
    impl.backgroundImage = image;
    impl.setNeedsDisplay(false);
}

std::string LayeredViewStrategy::backgroundImageFilePath() const
{
    const shapes::ImageProvider* provider = implementation().backgroundImage.provider();
    return provider ? provider->localPath() : std::string();
}

void LayeredViewStrategy::setBackgroundColor(const geom::Vector<4, float>& color)
{
    Impl& impl = implementation();
    if (!layeredViewStrategyDiffers(impl.backgroundColor, color))
        return;
    impl.backgroundChanged = true;
    impl.backgroundColor = color;
    impl.setNeedsDisplay(false);
}

geom::Vector<4, float> LayeredViewStrategy::backgroundColor() const
{
    return implementation().backgroundColor;
}

void LayeredViewStrategy::setBorderColor(const geom::Vector<4, float>& color)
{
    Impl& impl = implementation();
    if (!layeredViewStrategyDiffers(impl.borderColor, color))
        return;
    impl.backgroundChanged = true;
    impl.borderColor = color;
    impl.setNeedsDisplay(false);
}

geom::Vector<4, float> LayeredViewStrategy::borderColor() const
{
    return implementation().borderColor;
}

// Notifies even when the value stays the same. The flag takes effect in the next scheduleUpdate.
void LayeredViewStrategy::setApplyTransforms(bool apply)
{
    implementation().applyTransforms = apply;
    implementation().notify();
}

bool LayeredViewStrategy::applyTransforms() const
{
    return implementation().applyTransforms;
}

void LayeredViewStrategy::setBufferChild(int index)
{
    implementation().setBufferChild(index);
}

Layers& LayeredViewStrategy::layers()
{
    return implementation().layers_;
}

const Layers& LayeredViewStrategy::layers() const
{
    return implementation().layers_;
}

LayeredViewStrategy::JournalManager& LayeredViewStrategy::journalManager()
{
    return implementation().journalManager;
}

const LayeredViewSource& LayeredViewStrategy::source() const
{
    return implementation();
}

// --- the journal manager

LayerJournal& LayeredViewStrategy::JournalManager::journal(int layer)
{
    return owner_.layers_.at(layer).journal();
}

const LayerJournal& LayeredViewStrategy::JournalManager::journal(int layer) const
{
    return owner_.layers_.at(layer).journal();
}

// The position is a count of elements: with seven children it is 7, and a state stored there
// stands for the first seven. On false, position is left untouched.
bool LayeredViewStrategy::JournalManager::currentPosition(int layer, std::uint64_t& position) const
{
    auto* group = dynamic_cast<const graphics::Group*>(owner_.childAt(layer));
    if (!group)
        return false;
    position = group->numChildren();
    return true;
}

// With the root "/a" the first two calls give "/a/0" and "/a/1"; with no root they give "0" and
// "1". The number goes up on each call, so this manager does not hand out the same one twice.
std::string LayeredViewStrategy::JournalManager::nextStatePath()
{
    const std::string number = std::to_string(stateCounter_++);
    if (rootPath_.empty())
        return number;
    return rootPath_.back() == '/' ? rootPath_ + number : rootPath_ + "/" + number;
}

void LayeredViewStrategy::JournalManager::clear(int layer)
{
    LayerJournal& j = journal(layer);
    j.current().clear(0);
    j.drops().clear();
}

// Called once per file, so several files can make up one state. The first call creates the mapping
// over the folder, and later calls for that index add to it and do not use their folder argument.
// A state kept in another kind of store is replaced.
void LayeredViewStrategy::JournalManager::load(int layer, std::uint64_t index, const std::string& name,
                                               const std::string& folder, const std::string& file)
{
    LayerStates& states = journal(layer).current();
    LayerStates::StatePtr state = states.get(index);
    std::shared_ptr<base::MappedKeyValueStore> mapped =
        state ? std::dynamic_pointer_cast<base::MappedKeyValueStore>(state->store()) : nullptr;
    if (!mapped) {
        mapped = std::make_shared<base::MappedKeyValueStore>(base::FileSystemKeyValueStore::create(folder));
        state = states.put(index, mapped, false, true);
    }
    mapped->insert(name, file);
    state->setDefined();
}

// Pending merges are applied before the states are looked at, so the check below sees the final
// set. Returns without storing when the layer has no position, no render group or no valid backing
// store.
void LayeredViewStrategy::JournalManager::prepareForSave(int layer, bool save)
{
    std::uint64_t position = 0;
    if (!currentPosition(layer, position))
        return;
    waitSync(layer);
    // A state still on the write queue is defining: once the queue is empty it is defined (or, when its
    // write failed, undefined again and written below).
    waitForWrites();
    if (!save)
        return;
    LayerStates& states = journal(layer).current();
    // A state that is already defined at this position is kept as it is; an undefined one is
    // replaced by a fresh store and written here.
    LayerStates::StatePtr existing = states.get(position);
    if (existing && !existing->undefined())
        return;
    const renderer::RenderGroup::Sequence sequence = owner_.partitionView.sequence();
    if (!sequence.valid() || layer >= sequence.count())
        return;
    renderer::RenderGroup::BackingStore backing = sequence.groupAt(layer).backingStore();
    if (!backing.valid())
        return;
    states.put(position, base::FileSystemKeyValueStore::createTemporary(nextStatePath()), false, true);
    BackingStoreWriter writer(backing);
    impl::TiledLayerStates(states).write(position, writer, false);
}

// Blocks until the layer's merges are finished. One that ends without data changes nothing, and
// its state stays in the journal.
void LayeredViewStrategy::JournalManager::waitSync(int layer)
{
    LayerJournal& j = journal(layer);
    for (auto& [index, future] : j.drops()) {
        future.wait();
        if (future.data())
            future.data()->data().apply(j.current());
    }
    j.drops().clear();
}

// True for an undefined state as well: it tells that a state was marked, not that its pixels are
// stored.
bool LayeredViewStrategy::JournalManager::hasMark(int layer, std::uint64_t index) const
{
    return journal(layer).current().get(index) != nullptr;
}

void LayeredViewStrategy::JournalManager::beginGroup(int layer)
{
    journal(layer).beginGroup();
}

void LayeredViewStrategy::JournalManager::endGroup(int layer)
{
    journal(layer).endGroup();
}

void LayeredViewStrategy::JournalManager::abortGroup(int layer)
{
    journal(layer).abortGroup();
}

// Clearing starts at index + 1, so a state at the index itself survives and the add step then
// leaves it alone. A new state has no pixels yet; drawing fills it on reaching that position.
void LayeredViewStrategy::JournalManager::mark(int layer, std::uint64_t index, bool add, bool clear)
{
    LayerStates& states = journal(layer).current();
    if (clear)
        states.clear(index + 1);
    if (!add || states.get(index))
        return;
    // The rank is taken before put adds the state. With the interval at 20, the ranks 0, 20 and 40
    // pass false as the last argument and those between pass true.
    const std::uint64_t rank = states.index_of(index);
    states.put(index, base::FileSystemKeyValueStore::createTemporary(nextStatePath()), false,
               rank % fullStateInterval_ != 0);
}

void LayeredViewStrategy::JournalManager::mark(int layer, bool add, bool clear)
{
    std::uint64_t position = 0;
    if (currentPosition(layer, position))
        mark(layer, position, add, clear);
}

// Lists the states that can go: one goes when the schedule keeps neither its own position nor any
// position between it and the next state. With states at 2, 5 and 9, size 10 and only 3 kept, 2
// stays because 3 follows it, 5 goes, and 9 stays because no later state follows.
void LayeredViewStrategy::JournalManager::applySchedule(const LayerStates& states,
                                                        const LayerStates::Schedule& schedule,
                                                        std::vector<std::uint64_t>& output) const
{
    const std::uint64_t n = schedule.size();
    bool candidate = false;
    std::uint64_t c = 0;
    for (auto it = states.begin(); it != states.end() && it->first < n; ++it) {
        const std::uint64_t k = it->first;
        if (candidate) {
            bool kept = false;
            for (std::uint64_t q = c + 1; q < k && !kept; ++q)
                kept = schedule.keep(q);
            if (!kept)
                output.push_back(c);
        }
        candidate = !schedule.keep(k);
        c = k;
    }
}

// Finished merges are applied first, so the schedule is judged on the states as they now are.
// Unfinished ones are carried over in pending, which replaces the journal's list at the end.
void LayeredViewStrategy::JournalManager::collect(int layer, const LayerStates::Schedule& schedule)
{
    LayerJournal& j = journal(layer);
    LayerStates& states = j.current();
    LayerJournal::Drops pending;
    for (auto& [index, future] : j.drops()) {
        if (future.ready()) {
            if (future.data())
                future.data()->data().apply(states);
        } else {
            pending.emplace(index, future);
        }
    }
    // Collected in a list of their own, because the loop below changes the states and could not do
    // so while walking them.
    std::vector<std::uint64_t> drops;
    applySchedule(states, schedule, drops);
    for (std::uint64_t d : drops) {
        // A merge for this state is already running; starting a second would drop it twice.
        if (pending.count(d))
            continue;
        auto future =
            impl::TiledLayerStates(states).drop(d, base::FileSystemKeyValueStore::createTemporary(nextStatePath()));
        if (!future.ready()) {
            pending.emplace(d, future);
        } else if (future.data()) {
            // A merge that finished at once must keep its result, not only lose the dropped state.
            future.data()->data().apply(states);
        } else {
            // Ready without data means there is no merge result to store, so removing the state is
            // all that is left.
            states.erase(d);
        }
    }
    j.drops() = std::move(pending);
}

// Covers the half-open range from begin to end: with 3 and 6, the states at 3, 4 and 5 are
// reported. Undefined states are passed over.
void LayeredViewStrategy::JournalManager::visit(int layer, std::uint64_t begin, std::uint64_t end,
                                                JournalVisitor& visitor)
{
    // A state still being written counts as written: its files are complete once the queue is empty.
    waitForWrites();
    const LayerStates states = journal(layer).current();
    for (auto it = states.lower_bound(begin); it != states.end() && it->first < end; ++it) {
        if (it->second && it->second->defined())
            visitState(it->second, it->first, visitor);
    }
}

void LayeredViewStrategy::JournalManager::visitState(const LayerStates::StatePtr& state, std::uint64_t index,
                                                     JournalVisitor& visitor)
{
    auto files = std::dynamic_pointer_cast<base::FileSystemKeyValueStore>(state->store());
    if (!files) {
        visitor.visit(index);
        return;
    }
    namespace fs = std::filesystem;
    // With the error code, a folder that is absent or cannot be read ends the loop quietly and
    // throws nothing. The order of the files is not specified.
    std::error_code error;
    for (fs::directory_iterator it(files->root(), error), last; !error && it != last; it.increment(error))
        visitor.visit(index, it->path().filename().string(), it->path().string());
}

} // namespace view
