#pragma once

#include "engine/base/events/Closure.h"
#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/Content.h"
#include "engine/renderer/ContentDescriptor.h"

#include <cstdint>
#include <memory>

namespace base {
class AsynchronousJobQueue;
class KeyValueStore;
} // namespace base

namespace renderer {

class Context;

// The frame loop updates the groups (main thread, synchronously).
struct UpdateGroups : base::Event {};
// Some group or sequence has changes waiting for the next frame.
struct PendingGroups : base::Event {};

// One independently updatable, transformable picture on screen. Copies of the handle share the group; a
// default-made handle is invalid, and every operation but `valid` needs a valid one.
class RenderGroup {
public:
    // What a delegate is given to draw a region.
    class UpdateMsg {
    public:
        UpdateMsg(Context* context, const geom::Box<float>& bounds) : context_(context), bounds_(bounds) {}
        Context* context() const { return context_; }
        // In the group's content coordinates.
        const geom::Box<float>& bounds() const { return bounds_; }

    private:
        Context* context_;
        geom::Box<float> bounds_;
    };

    struct ObserverMsg {
        enum Kind : std::int32_t { kAnimationBegan = 0, kAnimationEnded = 1, kMarkRendered = 2 };
        std::int32_t kind = kAnimationBegan;
        // For kMarkRendered, the render mark reached.
        std::int32_t mark = 0;
    };

    using Observer = base::closure<ObserverMsg>;
    using Delegate = base::closure<UpdateMsg>;

    // The rendered pixels of a group that keeps them; it keeps its group alive.
    class BackingStore {
    public:
        class Impl {
        public:
            virtual ~Impl() = default;
            virtual const ContentDescriptor* contentType() const = 0;
            // Brings the pixels up to date and returns them as content owned by the backing store.
            virtual const Content& acquireContent() const = 0;
            virtual void save(base::KeyValueStore& store) const = 0;
        };

        BackingStore() = default;
        explicit BackingStore(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

        bool valid() const { return impl_ != nullptr; }
        const std::shared_ptr<Impl>& impl() const { return impl_; }
        const ContentDescriptor* contentType() const;
        const Content& acquireContent() const;
        void save(base::KeyValueStore& store) const;

    private:
        std::shared_ptr<Impl> impl_;
    };

    class Impl {
    public:
        virtual ~Impl() = default;
        virtual const ContentDescriptor* contentType() = 0;
        // May be an invalid handle.
        virtual BackingStore backingStore() = 0;
        // Brackets a batch of property changes.
        virtual void lock(bool animate) = 0;
        virtual void unlock() = 0;
        virtual void setObserver(const Observer& observer) = 0;
        virtual void setContent(const std::shared_ptr<Content>& content) = 0;
        virtual bool hasContent() const = 0;
        // The whole group.
        virtual void setNeedsUpdate() = 0;
        // A region, and the first content position that changed.
        virtual void setNeedsUpdate(const geom::Box<float>& box, unsigned long from) = 0;
        virtual bool needsUpdate() const = 0;
        virtual void setOpaque(bool opaque, const geom::Vector<4, float>& color) = 0;
        virtual bool opaque() const = 0;
        virtual void setVisible(bool visible) = 0;
        virtual bool visible() const = 0;
        virtual void setAlpha(float alpha) = 0;
        virtual float alpha() const = 0;
        virtual void setTransform(const geom::Affinity<float>& transform) = 0;
        virtual geom::Affinity<float> transform() const = 0;
    };

    // The ordered stack of groups one host layer shows, bottom first, over a background colour.
    class Sequence {
    public:
        class Impl {
        public:
            virtual ~Impl() = default;
            virtual void setObserver(const Observer& observer) = 0;
            // Every group, whole.
            virtual void setNeedsUpdate();
            // Every group, the region from position 0.
            virtual void setNeedsUpdate(const geom::Box<float>& box);
            // True when any group needs an update.
            virtual bool needsUpdate() const;
            // Width, height and scale 0: the group follows the sequence's size and scale.
            virtual RenderGroup createGroup(const ContentDescriptor* descriptor);
            // The new group is not yet appended.
            virtual RenderGroup createGroup(const ContentDescriptor* descriptor, float width, float height,
                                            float contentsScale) = 0;
            virtual void setBackgroundColor(const geom::Vector<4, float>& color) = 0;
            virtual geom::Vector<4, float> backgroundColor() const = 0;
            virtual void setAsyncHint(bool async) = 0;
            virtual bool asyncHint() const = 0;
            virtual std::int32_t mark() = 0;
            virtual int count() const = 0;
            // Bottom is 0.
            virtual RenderGroup groupAt(int index) = 0;
            // `count()` when absent.
            virtual int indexOf(const RenderGroup& group) const = 0;
            // On top.
            virtual void append(RenderGroup& group) = 0;
            virtual void erase(int index) = 0;
            virtual void move(int from, int to) = 0;
        };

        Sequence() = default;
        explicit Sequence(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

        bool valid() const { return impl_ != nullptr; }
        const std::shared_ptr<Impl>& impl() const { return impl_; }
        void setObserver(const Observer& observer) const;
        RenderGroup createGroup(const ContentDescriptor* descriptor, float width, float height,
                                float contentsScale) const;
        void setBackgroundColor(const geom::Vector<4, float>& color) const;
        geom::Vector<4, float> backgroundColor() const;
        bool needsUpdate() const;
        std::int32_t mark() const;
        int count() const;
        RenderGroup groupAt(int index) const;
        int indexOf(const RenderGroup& group) const;
        void append(RenderGroup& group) const;
        void erase(int index) const;
        void move(int from, int to) const;

    private:
        std::shared_ptr<Impl> impl_;
    };

    class Coordinator;

    RenderGroup() = default;
    explicit RenderGroup(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    bool valid() const { return impl_ != nullptr; }
    const std::shared_ptr<Impl>& impl() const { return impl_; }
    friend bool operator==(const RenderGroup& a, const RenderGroup& b) { return a.impl_ == b.impl_; }

    const ContentDescriptor* contentType() const;
    BackingStore backingStore() const;
    void lock(bool animate) const;
    void unlock() const;
    void setObserver(const Observer& observer) const;
    void setContent(const std::shared_ptr<Content>& content) const;
    // Replaces the content by one that hands each region to the closure.
    void setDelegate(const Delegate& delegate) const;
    bool hasContent() const;
    void setNeedsUpdate() const;
    // From position 0.
    void setNeedsUpdate(const geom::Box<float>& box) const;
    void setNeedsUpdate(const geom::Box<float>& box, unsigned long from) const;
    bool needsUpdate() const;
    // Opaque white.
    void setOpaque(bool opaque) const;
    bool opaque() const;
    void setVisible(bool visible) const;
    bool visible() const;
    void setAlpha(float alpha) const;
    float alpha() const;
    void setTransform(const geom::Affinity<float>& transform) const;
    geom::Affinity<float> transform() const;

private:
    Impl& checked() const;

    std::shared_ptr<Impl> impl_;
};

// Turns any number of change notifications into one `PendingGroups` per frame; the frame loop answers with
// `updateGroups`. Its state belongs to the main thread; only `notifyPending` may be called from elsewhere.
class RenderGroup::Coordinator : public base::MultiEventDispatcher<UpdateGroups, PendingGroups> {
public:
    static Coordinator& instance();

    // Clears `pending`, then dispatches UpdateGroups; a listener's exception passes out.
    void updateGroups();
    // Dispatches PendingGroups unless one is pending; from another thread, the same later on the main thread.
    void notifyPending();
    // Stops the render job queue starting jobs; with `wait`, returns once the running job has finished.
    void suspend(bool wait);
    void resume();

    bool pending() const { return pending_; }

private:
    Coordinator() = default;
    static void notifyOnMainThread(void* coordinator);

    bool pending_ = false;
};

// The render job queue: one worker, made on first use, never destroyed.
base::AsynchronousJobQueue& job_queue();

} // namespace renderer
