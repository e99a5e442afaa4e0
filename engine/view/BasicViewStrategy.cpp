/*
 * Redraws a graphic into a render group when it changes. Damage from the target gathers in a
 * collector, which calls the listener; scheduleUpdate then turns the gathered box into an update
 * request on the group, and the group answers by calling back to have the target drawn. Changes to
 * the target, the transform or the root setting mark everything as damaged.
 */
#include "engine/view/BasicViewStrategy.h"

#include "engine/graphics/Damage.h"
#include "engine/graphics/visits/GraphicsRenderer.h"
#include "engine/renderer/Context.h"

#include <cfloat>

namespace view {

class BasicViewStrategy::Impl : public GraphicViewStrategy::BaseImpl {
public:
    explicit Impl(const renderer::RenderGroup& group) : group(group)
    {
        // Both delegates are bound to this object by pointer, which is why the destructor has to
        // undo them.
        collector.setDelegate(graphics::Damage::Delegate(
            base::Closure<Impl, graphics::Damage::BaseCollector, graphics::Damage::BaseCollector>(
                this, &Impl::handleTargetChanged)));
        if (group.valid())
            group.setDelegate(renderer::RenderGroup::Delegate(
                base::Closure<Impl, renderer::RenderGroup::UpdateMsg, renderer::RenderGroup::UpdateMsg>(
                    this, &Impl::handleUpdateGroup)));
    }

    // Stops listening to the target and gives the group an empty delegate, since the group may
    // have other holders and must not call into a destroyed object.
    ~Impl() override
    {
        collector.listener().setRoot(nullptr);
        if (group.valid())
            group.setDelegate(renderer::RenderGroup::Delegate());
    }

    void notify()
    {
        // Wraps this object in a new handle for the call; without a listener nothing happens.
        if (listener.value())
            (*listener.value())(BasicViewStrategy(this));
    }

    void handleTargetChanged(const graphics::Damage::BaseCollector&) { notify(); }

    void setNeedsDisplay()
    {
        // Drops the damage gathered so far, as the box that follows covers it all. That box, with
        // FLT_MAX on every side, is the mark for "everything" that scheduleUpdate looks for.
        collector.listener().reset();
        collector.apply(geom::Box<float>{-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX});
        notify();
    }

    void setListener(const base::closure<GraphicViewStrategy>& l) override { listener = l; }

    void setTarget(graphics::Graphic* graphic) override
    {
        if (graphic == target())
            return;
        collector.listener().setRoot(graphic);
        setNeedsDisplay();
    }
    // The cast is needed because this method is const and the listener is reached through a
    // non-const object.
    graphics::Graphic* target() const override { return const_cast<Impl*>(this)->collector.listener().root(); }

    void setTransform(const geom::Affinity<float>& t) override
    {
        if (t == transform_)
            return;
        transform_ = t;
        setNeedsDisplay();
    }
    geom::Affinity<float> transform() const override { return transform_; }

    void setIgnoresRootProperties(bool ignores)
    {
        if (ignores == ignoresRootProperties)
            return;
        ignoresRootProperties = ignores;
        setNeedsDisplay();
    }

    void scheduleUpdate() override
    {
        // Brings the listener up to date before its damage is read. The references taken next
        // point into the collector, so they must not be used after the reset at the end.
        collector.listener().update();
        const graphics::Damage::Set& damage = collector.damage();
        const geom::Box<float>& box = damage.box;
        // With root properties ignored, an update is asked for only if some notice did not come
        // from the owner: 2 of 2 from the owner is skipped, 1 of 2 is not.
        if (!box.isEmpty() && (!ignoresRootProperties || damage.ownerNotices < damage.notices) && group.valid()) {
            // The full box is matched exactly and not transformed, because scaling FLT_MAX by 2,
            // for example, would overflow to infinity.
            if (box.xmin == -FLT_MAX && box.xmax == FLT_MAX && box.ymin == -FLT_MAX && box.ymax == FLT_MAX)
                group.setNeedsUpdate();
            else
                group.setNeedsUpdate(transform_.transform(box));
        }
        // Runs even if no update was requested, so skipped damage does not carry over to the next
        // call.
        collector.listener().reset();
    }

    void handleUpdateGroup(const renderer::RenderGroup::UpdateMsg& message)
    {
        renderer::Context* context = message.context();
        graphics::Graphic* graphic = target();
        if (!context || !graphic)
            return;
        // The target is drawn in its own coordinates under this matrix, so the message's bounds go
        // through the inverse to find what is visible. The matrix must be popped again to leave
        // the context as it was.
        context->pushMatrix(transform_);
        graphics::VisibleInBoxGraphicsRenderer renderer(*context, transform_.inverse().transform(message.bounds()),
                                                        ignoresRootProperties ? 1 : 0);
        renderer.draw(*graphic);
        context->popMatrix();
    }

    base::closure<GraphicViewStrategy> listener;
    graphics::Damage::SingularCollector collector;
    renderer::RenderGroup group;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    bool ignoresRootProperties = false;
};

BasicViewStrategy::BasicViewStrategy(Impl* impl) : GraphicViewStrategy(impl) {}

BasicViewStrategy BasicViewStrategy::create(const renderer::RenderGroup& group)
{
    auto impl = std::make_shared<Impl>(group);
    // The handle is built from the raw pointer and must hold its own share, as the local one ends
    // on return.
    return BasicViewStrategy(impl.get());
}

void BasicViewStrategy::setIgnoresRootProperties(bool ignores)
{
    // The cast holds because the constructor takes an Impl; it is needed since this setter is not
    // an override of the base class.
    static_cast<Impl*>(_impl.get())->setIgnoresRootProperties(ignores);
}

bool BasicViewStrategy::ignoresRootProperties() const
{
    return static_cast<Impl*>(_impl.get())->ignoresRootProperties;
}

} // namespace view
