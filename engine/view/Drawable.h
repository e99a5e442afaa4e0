#pragma once

#include "engine/base/Any.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/graphics/Damage.h"

#include <memory>
#include <vector>

namespace graphics {
class Graphic;
}

namespace renderer {
class Context;
}

namespace view::impl {

using StartState = base::Any<void, 16, true>;

// Drawable content frozen for drawing: elements 0 to size, drawn from any element on.
class Snapshot {
public:
    virtual ~Snapshot() = default;
    virtual Snapshot* clone() const = 0;
    virtual unsigned long size() const { return 1; }
    // The element that may still grow; `size()` when there is none.
    virtual unsigned long back() const { return size(); }
    // What drawing needs to resume at `back()`.
    virtual StartState fback() const { return {}; }
    // Elements [first, end); `transform` maps content to pixels, `inverse` back.
    virtual void draw(renderer::Context& context, bool alone, const geom::Affinity<float>& transform,
                      const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
                      const geom::Box<float>& pixelBox, unsigned long first, const StartState& start,
                      unsigned long end) const = 0;
};

using DamageCollector = graphics::Damage::ChildCollector;

// One element of a partition.
class Drawable {
public:
    virtual ~Drawable() = default;
    // Each kind also takes its own kind and passes it on here: with only this one, C++20 finds it for two of a
    // kind both ways round, the reversed way as good as the other.
    virtual bool operator==(const Drawable& other) const = 0;
    // The caller owns the snapshot.
    virtual Snapshot* snap() const = 0;
    virtual bool changed(const DamageCollector& collector) const = 0;
    virtual void addDamage(const DamageCollector& collector, bool alone, geom::Box<float>& box,
                           unsigned& firstChanged) const = 0;
    virtual bool opaque() const = 0;
    virtual bool visible() const = 0;
    virtual float alpha() const = 0;
    virtual geom::Affinity<float> transform() const = 0;
    virtual const graphics::Graphic* graphic() const = 0;
};

using DrawableHolder = base::Any<Drawable, 80, false>;

// Child snapshots one after another; positions run on across them.
class SnapshotVector : public Snapshot {
public:
    SnapshotVector() = default;
    SnapshotVector(const SnapshotVector& other);
    SnapshotVector& operator=(const SnapshotVector&) = delete;

    // Takes ownership.
    void push_back(Snapshot* adopted);
    bool empty() const { return children_.empty(); }

    Snapshot* clone() const override { return new SnapshotVector(*this); }
    unsigned long size() const override { return size_; }
    unsigned long back() const override { return back_; }
    StartState fback() const override { return fback_; }
    void draw(renderer::Context& context, bool alone, const geom::Affinity<float>& transform,
              const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
              const geom::Box<float>& pixelBox, unsigned long first, const StartState& start,
              unsigned long end) const override;

private:
    std::vector<std::unique_ptr<Snapshot>> children_;
    unsigned long size_ = 0;
    unsigned long back_ = 0;
    StartState fback_;
};

} // namespace view::impl
