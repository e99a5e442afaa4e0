/*
 * Declares what a view can paint: a recorded graphic, the page background, a grid and the
 * placeholder of an empty group. A drawable answers questions about itself, such as equality,
 * damage, opacity and transform, while its snap() builds a separate Snapshot that does the
 * painting without referring back to the drawable. For a graphic, the snapshot holds a display
 * list; size(), back() and fback() tell how far that list reaches, and draw() takes a matching
 * first element, start state and end, so that a growing stroke can be continued instead of
 * repainted.
 */
#pragma once

#include "engine/graphics/Handle.h"
#include "engine/graphics/visits/Traversal.h"
#include "engine/renderer/DisplayListContext.h"
#include "engine/shapes/Image.h"
#include "engine/view/Drawable.h"
#include "engine/view/Layer.h"

#include <memory>
#include <vector>

namespace graphics {
class Group;
}

namespace view::impl {

// A graphic recorded as a display list with one position per group, figure and image, so that it replays
// from any element and resumes inside the last figure, the live one.
class GraphicDisplayList : public graphics::ConstDFVisitor {
public:
    // The default, all zeros, is the very start of a figure. Equality compares time exactly, so
    // two offsets are equal only when all three fields are.
    struct Offset {
        int subpath = 0;
        int segments = 0;
        float time = 0;
        bool operator==(const Offset& other) const = default;
    };

    // Draws the first figure or simulation from the offset on, everything after it whole.
    class OffsetFilterContext : public renderer::FilterContext {
    public:
        // Takes the fields by value, so that clear() can zero them in the middle of a replay
        // without touching the caller's offset.
        OffsetFilterContext(renderer::Context& target, const Offset& offset)
            : FilterContext(target), subpath_(offset.subpath), segments_(offset.segments), time_(offset.time)
        {
        }
        // Declaring these two overloads hides the other draw() overloads of the base class; the
        // using-declaration after them makes those callable again.
        void draw(const shapes::Simulation& simulation) override;
        void draw(const shapes::Figure& figure) override;
        using FilterContext::draw;

    private:
        // Zeros are the default Offset, which skips nothing, so the figures that follow come out
        // whole.
        void clear() { subpath_ = segments_ = 0, time_ = 0; }
        int subpath_, segments_;
        float time_;
    };

    void beginGraphic(const graphics::Group& group) override;
    void endGraphic(const graphics::Group&) override {}
    void visitGraphic(const graphics::FigureGraphic& figure) override;
    void visitGraphic(const graphics::ImageGraphic& image) override;

    renderer::DisplayListContext& context() { return context_; }
    unsigned long size() const { return positions_.size(); }
    const Offset& offset() const { return offset_; }
    void play(renderer::Context& target, unsigned long first, unsigned long end) const;
    void play(renderer::Context& target, unsigned long first, const Offset& offset, unsigned long end) const;

private:
    renderer::DisplayListContext context_;
    // One entry per element rather than per drawing call, and its length is what size() reports.
    std::vector<unsigned long> positions_;
    Offset offset_;
};

// Pairs a graphic with a filter, so two drawables can share one group: of five children,
// AllButLast shows the first four and LastChild the fifth, which lets the growing child be
// repainted apart from the finished ones.
class DrawableGraphic : public Drawable {
public:
    // Which children of a group it shows; other graphics are shown whole whatever the filter.
    enum Filter { All = 0, LastChild = 1, AllButLast = 2 };

    class Snap : public Snapshot {
    public:
        Snap(const DrawableGraphic& drawable, std::shared_ptr<const Layer::Dictionary> dictionary, bool alone);
        // Copies the display list but shares the dictionary, which is const and so cannot change
        // under either copy.
        Snapshot* clone() const override { return new Snap(*this); }
        unsigned long size() const override { return list_.size(); }
        // The index of the last element, 2 for a size of 3. An empty list gives 0, because the
        // unsigned 0 - 1 would wrap to a huge index.
        unsigned long back() const override { return list_.size() == 0 ? 0 : list_.size() - 1; }
        // Completes back(): that names the last element, this the place reached inside it, so a
        // later draw() can take both as first and start.
        StartState fback() const override { return list_.offset(); }
        void draw(renderer::Context& context, bool alone, const geom::Affinity<float>& transform,
                  const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
                  const geom::Box<float>& pixelBox, unsigned long first, const StartState& start,
                  unsigned long end) const override;

    private:
        // Shared with the layer. Layer::setDictionary installs a new map instead of editing the
        // old one, so a snapshot keeps the map it was made with.
        std::shared_ptr<const Layer::Dictionary> dictionary_;
        GraphicDisplayList list_;
    };

    DrawableGraphic(const graphics::Graphic& graphic, Filter filter);

    bool operator==(const Drawable& other) const override;
    // The cast selects the virtual overload above; without it this operator would call itself
    // endlessly.
    bool operator==(const DrawableGraphic& other) const { return *this == static_cast<const Drawable&>(other); }
    Snapshot* snap() const override { return new Snap(*this, nullptr, false); }
    Snapshot* snap(std::shared_ptr<const Layer::Dictionary> dictionary, bool alone) const
    {
        return new Snap(*this, std::move(dictionary), alone);
    }
    bool changed(const DamageCollector& collector) const override;
    void addDamage(const DamageCollector& collector, bool alone, geom::Box<float>& box,
                   unsigned& firstChanged) const override;
    bool opaque() const override { return false; }
    bool visible() const override;
    float alpha() const override;
    geom::Affinity<float> transform() const override;
    const graphics::Graphic* graphic() const override { return graphic_.get().get(); }
    Filter filter() const { return filter_; }

private:
    graphics::Handle<const graphics::Graphic> graphic_;
    Filter filter_;
};

// The page: a frame filled with the background colour inside a border colour, or an image stretched to it.
class DrawableBackground : public Drawable {
public:
    class Snap : public Snapshot {
    public:
        // Leaves changed_ behind, since it matters for damage and not for painting.
        explicit Snap(const DrawableBackground& drawable)
            : frame_(drawable.frame_), image_(drawable.image_), background_(drawable.background_),
              border_(drawable.border_)
        {
        }
        Snapshot* clone() const override { return new Snap(*this); }
        void draw(renderer::Context& context, bool alone, const geom::Affinity<float>& transform,
                  const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
                  const geom::Box<float>& pixelBox, unsigned long first, const StartState& start,
                  unsigned long end) const override;

    private:
        geom::Box<float> frame_;
        shapes::Image image_;
        geom::Vector<4, float> background_, border_;
    };

    DrawableBackground(bool changed, const geom::Box<float>& frame, const shapes::Image& image,
                       const geom::Vector<4, float>& background, const geom::Vector<4, float>& border)
        : changed_(changed), frame_(frame), image_(image), background_(background), border_(border)
    {
    }

    bool operator==(const Drawable& other) const override;
    bool operator==(const DrawableBackground& other) const { return *this == static_cast<const Drawable&>(other); }
    Snapshot* snap() const override { return new Snap(*this); }
    bool changed(const DamageCollector&) const override { return false; }
    // changed() is constantly false here, so the flag from the constructor acts through the damage
    // box alone: when set, the box becomes unbounded, since a new frame, image or colour can alter
    // the whole view; otherwise the box stays as it came.
    void addDamage(const DamageCollector&, bool, geom::Box<float>& box, unsigned&) const override
    {
        if (changed_)
            box = geom::Box<float>::unbounded();
    }
    bool opaque() const override { return true; }
    bool visible() const override { return true; }
    float alpha() const override { return 1; }
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }
    // The page stands for no graphic, so code that walks drawables must expect null here, as from
    // the grid.
    const graphics::Graphic* graphic() const override { return nullptr; }

private:
    bool changed_;
    geom::Box<float> frame_;
    shapes::Image image_;
    geom::Vector<4, float> background_, border_;
};

// A two-level grid whose spacing follows the zoom.
class DrawableGrid : public Drawable {
public:
    // Has no fields: the grid is worked out at each draw from the transform and boxes passed in,
    // so a snapshot does not go stale when the zoom changes.
    class Snap : public Snapshot {
    public:
        Snapshot* clone() const override { return new Snap(*this); }
        void draw(renderer::Context& context, bool alone, const geom::Affinity<float>& transform,
                  const geom::Affinity<float>& inverse, const geom::Box<float>& contentBox,
                  const geom::Box<float>& pixelBox, unsigned long first, const StartState& start,
                  unsigned long end) const override;

        // Doubles the major spacing until it is wide enough, then merges divisions until the minor one is.
        static void adjust(float& spacing, int& divisions, float leastMajor, float leastMinor);
        static void drawGraph(renderer::Context& context, const geom::Affinity<float>& transform,
                              const geom::Box<float>& box, float sx, float sy, int cx, int cy,
                              const geom::Vector<4, float>& major, const geom::Vector<4, float>& minor);
        static void drawSolidGrate(renderer::Context& context, const geom::Affinity<float>& transform,
                                   geom::Vector<2, float> from, geom::Vector<2, float> to,
                                   const geom::Vector<2, float>& step, long count, const geom::Vector<4, float>& color);
    };

    // A grid carries no state, so any two are equal; the cast gives null, hence false, for another
    // kind of drawable.
    bool operator==(const Drawable& other) const override { return dynamic_cast<const DrawableGrid*>(&other); }
    bool operator==(const DrawableGrid& other) const { return *this == static_cast<const Drawable&>(other); }
    Snapshot* snap() const override { return new Snap(); }
    bool changed(const DamageCollector&) const override { return false; }
    void addDamage(const DamageCollector&, bool, geom::Box<float>&, unsigned&) const override {}
    bool opaque() const override { return false; }
    bool visible() const override { return true; }
    float alpha() const override { return 1; }
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }
    const graphics::Graphic* graphic() const override { return nullptr; }
};

// Holds the place of an empty group, so that its first child gets a part of its own.
class EmptyGraphic : public Drawable {
public:
    class Snap : public Snapshot {
    public:
        Snapshot* clone() const override { return new Snap(*this); }
        // No elements, so there is nothing to replay, and draw() is empty to match.
        unsigned long size() const override { return 0; }
        void draw(renderer::Context&, bool, const geom::Affinity<float>&, const geom::Affinity<float>&,
                  const geom::Box<float>&, const geom::Box<float>&, unsigned long, const StartState&,
                  unsigned long) const override
        {
        }
    };

    EmptyGraphic(const graphics::Graphic& graphic, int index);

    bool operator==(const Drawable& other) const override;
    bool operator==(const EmptyGraphic& other) const { return *this == static_cast<const Drawable&>(other); }
    Snapshot* snap() const override { return new Snap(); }
    bool changed(const DamageCollector&) const override { return false; }
    void addDamage(const DamageCollector&, bool, geom::Box<float>&, unsigned&) const override {}
    bool opaque() const override { return false; }
    bool visible() const override { return true; }
    float alpha() const override { return 1; }
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }
    const graphics::Graphic* graphic() const override { return graphic_.get().get(); }
    int index() const { return index_; }

private:
    graphics::Handle<const graphics::Graphic> graphic_;
    int index_;
};

} // namespace view::impl
