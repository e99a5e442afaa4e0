/*
 * Collects changes to the page, the grid and a target graphic, and turns them into a new partition
 * of drawables at each update. Setters store their value in the shared Impl and, as a rule, mark
 * damage or call the listener; the partition is rebuilt only in scheduleUpdate(). That call builds
 * the drawables, cuts them into parts, hands them with the gathered damage to the partition view,
 * and clears the damage last. Changes inside the target arrive through the damage collector and
 * take the same route to the listener.
 */
#include "engine/view/CompositedViewStrategy.h"

#include "engine/graphics/Damage.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/Handle.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"
#include "engine/view/Drawables.h"
#include "engine/view/Partition.h"
#include "platform/foundation/Log.h"

#include <cfloat>
#include <exception>
#include <memory>

namespace view {

namespace {

// Exact comparison without tolerance; a NaN component differs even from itself.
bool differs(const geom::Vector<4, float>& a, const geom::Vector<4, float>& b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}

graphics::Handle<graphics::Graphic> handleOf(graphics::Graphic* graphic)
{
    return graphic ? graphics::Handle<graphics::Graphic>(*graphic) : graphics::Handle<graphics::Graphic>();
}

} // namespace

class CompositedViewStrategy::Impl : public GraphicViewStrategy::BaseImpl {
public:
    explicit Impl(const renderer::RenderGroup::Sequence& sequence)
        : partitionView(sequence,
                        renderer::RenderGroup::Observer(
                            base::Closure<Impl, renderer::RenderGroup::ObserverMsg, renderer::RenderGroup::ObserverMsg>(
                                this, &Impl::handleRenderGroupMsg)))
    {
        // Both closures hold this object's address, so an Impl must stay where it was built.
        collector.setDelegate(graphics::Damage::Delegate(
            base::Closure<Impl, graphics::Damage::BaseCollector, graphics::Damage::BaseCollector>(
                this, &Impl::handleTargetChanged)));
    }

    ~Impl() override { collector.listener().setRoot(nullptr); }

    void setListener(const base::closure<GraphicViewStrategy>& l) override { listener = l; }

    void notify()
    {
        if (listener.value())
            (*listener.value())(CompositedViewStrategy(this));
    }

    void handleTargetChanged(const graphics::Damage::BaseCollector&) { notify(); }
    void handleRenderGroupMsg(const renderer::RenderGroup::ObserverMsg&) {}

    // With all set, the finer damage gathered so far is dropped for one unbounded box. Without it
    // only the listener is told; the setters for the page rely on backgroundChanged to carry their
    // change into the next update.
    void setNeedsDisplay(bool all)
    {
        if (all) {
            collector.listener().reset();
            collector.apply(geom::Box<float>::unbounded());
        }
        notify();
    }

    void setTarget(graphics::Graphic* graphic) override
    {
        if (graphic == target())
            return;
        // The root goes first: the damage marked next must belong to the new target, since what
        // was gathered for the old one says nothing about it.
        collector.listener().setRoot(graphic);
        setNeedsDisplay(true);
    }
    graphics::Graphic* target() const override { return const_cast<Impl*>(this)->collector.listener().root(); }

    void setTransform(const geom::Affinity<float>& t) override
    {
        if (t == transform_)
            return;
        // No damage is marked, because the transform is handed to the partition view afresh with
        // each update.
        transform_ = t;
        notify();
    }
    geom::Affinity<float> transform() const override { return transform_; }

    void scheduleUpdate() override
    {
        collector.listener().update();
        auto next = std::make_unique<impl::Partition>();
        if (!frame.isEmpty())
            next->add(
                impl::DrawableBackground(backgroundChanged, frame, backgroundImage, backgroundColor, borderColor));
        backgroundChanged = false;
        if (showGrid)
            next->add(impl::DrawableGrid());
        // A target that is null or not a group adds nothing, leaving just the page and grid. The
        // temporary shared pointer keeps the active child alive until add() returns.
        if (auto* group = dynamic_cast<graphics::Group*>(target()))
            next->add(*group, int(group->numChildren()), isStroking ? activeChild.get().get() : nullptr, false);
        next->finish();
        splitPartition(*next);
        partitionView.update(*next, collector, transform_, applyTransforms, false);
        // The former partition is freed only after the view has been given the new one. Damage is
        // reset last because update() is handed the collector to read it.
        partition = std::move(next);
        collector.listener().reset();
    }

    // Cuts before and after each drawable that shows the active child. With drawables page, grid,
    // A, B, C and B active, the cuts fall at 3 and 4, so B stands alone. kSplitFirstTwo adds cuts
    // at 1 and 2. The loop keeps its iterator across split(), so cutting must leave the drawables
    // in place.
    void splitPartition(impl::Partition& p)
    {
        Layer::Traits traits;
        traits.descriptor = renderer::kVectorContent;
        p.begin_parts()->setTraits(traits);
        const std::shared_ptr<graphics::Graphic> active = activeChild.get();
        int position = 0;
        for (auto it = p.begin(); it != p.end(); ++it, ++position) {
            const impl::Drawable* drawable = it->value();
            if (active && drawable && drawable->graphic() == active.get()) {
                p.split(position);
                p.split(position + 1);
            } else if (partitionStrategy == kSplitFirstTwo && position < 2) {
                p.split(position + 1);
            }
        }
    }

    // The graphic of the drawable at the position of the current partition, or none.
    const graphics::Graphic* graphicAt(int position) const
    {
        if (!partition || position >= partition->contentsSize())
            return nullptr;
        const impl::Drawable* drawable = (partition->begin() + position)->value();
        return drawable ? drawable->graphic() : nullptr;
    }

    // Switching normally redraws everything, since the cuts around the active child move. When the
    // first two drawables already have parts of their own, changing to the second, or from the
    // second back to the previous child, skips both the redraw and the listener. With A and B
    // first and A active, choosing B records A as previous; choosing A again then matches previous
    // and records B.
    void setActiveChild(graphics::Graphic* child)
    {
        const std::shared_ptr<graphics::Graphic> current = activeChild.get();
        if (child == current.get())
            return;
        bool redisplay = true;
        if (current && partitionStrategy == kSplitFirstTwo && partition && partition->contentsSize() > 1) {
            const graphics::Graphic* second = graphicAt(1);
            const graphics::Graphic* previous = previousActiveChild.get().get();
            if (child == second || (current.get() == second && child == previous)) {
                // Must come before activeChild is overwritten. Other switches leave the previous
                // child as it was.
                previousActiveChild = activeChild;
                redisplay = false;
            }
        }
        activeChild = handleOf(child);
        if (redisplay)
            setNeedsDisplay(true);
    }

    // Frame, colours, grid and transform stay set, and the last partition is held until the next
    // update replaces it.
    void detachTarget()
    {
        collector.listener().setRoot(nullptr);
        activeChild = {};
        previousActiveChild = {};
        partitionView.detach();
    }

    base::closure<GraphicViewStrategy> listener;
    graphics::Damage::ChildCollector collector;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    // Starts true so that the first update treats the page as changed; each update clears it.
    bool backgroundChanged = true;
    geom::Box<float> frame = geom::Box<float>::empty();
    shapes::Image backgroundImage;
    geom::Vector<4, float> backgroundColor{1, 1, 1, 1};
    geom::Vector<4, float> borderColor{0.75f, 0.75f, 0.75f, 1};
    bool showGrid = false;
    graphics::Handle<graphics::Graphic> activeChild;
    graphics::Handle<graphics::Graphic> previousActiveChild;
    bool applyTransforms = true;
    PartitionStrategy partitionStrategy = kSplitAroundActive;
    std::unique_ptr<impl::Partition> partition;
    // Declared after the collector and the partition, so it is destroyed before both.
    impl::PartitionView partitionView;
    bool isStroking = false;
};

CompositedViewStrategy::CompositedViewStrategy(Impl* impl) : GraphicViewStrategy(impl) {}

CompositedViewStrategy CompositedViewStrategy::create(const renderer::RenderGroup::Sequence& sequence)
{
    auto impl = std::make_shared<Impl>(sequence);
    return CompositedViewStrategy(impl.get());
}

CompositedViewStrategy::Impl& CompositedViewStrategy::implementation() const
{
    return *static_cast<Impl*>(_impl.get());
}

void CompositedViewStrategy::detachTarget()
{
    implementation().detachTarget();
}

void CompositedViewStrategy::setFrame(const geom::Box<float>& frame)
{
    Impl& impl = implementation();
    const geom::Box<float>& old = impl.frame;
    if (old.xmin == frame.xmin && old.xmax == frame.xmax && old.ymin == frame.ymin && old.ymax == frame.ymax)
        return;
    impl.frame = frame;
    impl.backgroundChanged = true;
    impl.setNeedsDisplay(false);
}

geom::Box<float> CompositedViewStrategy::frame() const
{
    return implementation().frame;
}

void CompositedViewStrategy::setShowGrid(bool show)
{
    Impl& impl = implementation();
    if (impl.showGrid == show)
        return;
    impl.showGrid = show;
    // The grid is a drawable of its own, so toggling it shifts the positions of the drawables
    // after it.
    impl.setNeedsDisplay(true);
}

bool CompositedViewStrategy::showGrid() const
{
    return implementation().showGrid;
}

void CompositedViewStrategy::setBackgroundImageFilePath(const std::string& path)
{
    Impl& impl = implementation();
    // After a failed read the image has no provider, so the stored path reads as empty and setting
    // the same path again tries the file once more.
    if (path == backgroundImageFilePath())
        return;
    impl.backgroundChanged = true;
    // Cleared before loading, so a failed read leaves no image rather than the former one.
    impl.backgroundImage = shapes::Image();
    if (!path.empty()) {
        try {
            impl.backgroundImage = shapes::Image::createFromFile(path, "");
        } catch (const std::exception& e) {
            ns::logDebug(std::string("Background image not read: ") + e.what());
        }
    }
    impl.setNeedsDisplay(false);
}

std::string CompositedViewStrategy::backgroundImageFilePath() const
{
    const shapes::ImageProvider* provider = implementation().backgroundImage.provider();
    return provider ? provider->localPath() : std::string();
}

void CompositedViewStrategy::setBackgroundColor(const geom::Vector<4, float>& color)
{
    Impl& impl = implementation();
    if (!differs(impl.backgroundColor, color))
        return;
    impl.backgroundColor = color;
    impl.backgroundChanged = true;
    impl.setNeedsDisplay(false);
}

geom::Vector<4, float> CompositedViewStrategy::backgroundColor() const
{
    return implementation().backgroundColor;
}

void CompositedViewStrategy::setBorderColor(const geom::Vector<4, float>& color)
{
    Impl& impl = implementation();
    if (!differs(impl.borderColor, color))
        return;
    impl.borderColor = color;
    impl.backgroundChanged = true;
    impl.setNeedsDisplay(false);
}

geom::Vector<4, float> CompositedViewStrategy::borderColor() const
{
    return implementation().borderColor;
}

void CompositedViewStrategy::setActiveChild(graphics::Graphic* child)
{
    implementation().setActiveChild(child);
}

graphics::Graphic* CompositedViewStrategy::activeChild() const
{
    return implementation().activeChild.get().get();
}

graphics::Graphic* CompositedViewStrategy::previousActiveChild() const
{
    return implementation().previousActiveChild.get().get();
}

void CompositedViewStrategy::setApplyTransforms(bool apply)
{
    // The old value is not compared: the listener is told on each call, but no damage is marked.
    implementation().applyTransforms = apply;
    implementation().notify();
}

bool CompositedViewStrategy::applyTransforms() const
{
    return implementation().applyTransforms;
}

void CompositedViewStrategy::setPartitionStrategy(PartitionStrategy strategy)
{
    implementation().partitionStrategy = strategy;
    implementation().setNeedsDisplay(true);
}

CompositedViewStrategy::PartitionStrategy CompositedViewStrategy::partitionStrategy() const
{
    return implementation().partitionStrategy;
}

void CompositedViewStrategy::setIsStroking(bool stroking)
{
    implementation().isStroking = stroking;
}

bool CompositedViewStrategy::isStroking() const
{
    return implementation().isStroking;
}

} // namespace view
