#pragma once

#include "engine/base/events/Closure.h"
#include "engine/geom/Affinity.h"

#include <memory>

namespace graphics {
class Graphic;
}

namespace view {

// The handle of every view strategy; copies share one implementation.
class GraphicViewStrategy {
public:
    class BaseImpl : public std::enable_shared_from_this<BaseImpl> {
    public:
        virtual ~BaseImpl() = default;
        // Called with a handle on the strategy whenever its shown contents must be brought up to date.
        virtual void setListener(const base::closure<GraphicViewStrategy>& listener) = 0;
        virtual void scheduleUpdate() = 0;
        virtual void setTarget(graphics::Graphic* target) = 0;
        virtual graphics::Graphic* target() const = 0;
        virtual void setTransform(const geom::Affinity<float>& transform) = 0;
        virtual geom::Affinity<float> transform() const = 0;
    };

    GraphicViewStrategy() = default;
    // The implementation must already be owned by a shared pointer (std::bad_weak_ptr otherwise).
    explicit GraphicViewStrategy(BaseImpl* impl) : _impl(impl ? impl->shared_from_this() : nullptr) {}
    virtual ~GraphicViewStrategy() = default;

    void setListener(const base::closure<GraphicViewStrategy>& listener) { _impl->setListener(listener); }
    void scheduleUpdate() { _impl->scheduleUpdate(); }
    void setTarget(graphics::Graphic* target) { _impl->setTarget(target); }
    graphics::Graphic* target() const { return _impl->target(); }
    void setTransform(const geom::Affinity<float>& transform) { _impl->setTransform(transform); }
    geom::Affinity<float> transform() const { return _impl->transform(); }

    BaseImpl* impl() const { return _impl.get(); }
    bool operator==(const GraphicViewStrategy& other) const { return _impl == other._impl; }

protected:
    std::shared_ptr<BaseImpl> _impl;
};

} // namespace view
