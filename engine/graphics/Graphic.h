#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/geom/Affinity.h"
#include "engine/graphics/Events.h"

#include <cstdint>
#include <memory>

namespace graphics {

class Collective;
class FigureGraphic;
class Group;
class ImageGraphic;

// A node of the scene graph. Every change is announced (Changing, Adding, Removing) before it is made.
class Graphic : public base::MultiEventDispatcher<Adding, Removing, Changing, base::NullEvent4, base::NullEvent5,
                                                  base::NullEvent6>,
                public std::enable_shared_from_this<Graphic> {
public:
    class Memento;

    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void visitGraphic(Group& group) = 0;
        virtual void visitGraphic(FigureGraphic& figure) = 0;
        virtual void visitGraphic(ImageGraphic& image) = 0;
    };

    class ConstVisitor {
    public:
        virtual ~ConstVisitor() = default;
        virtual void visitGraphic(const Group& group) = 0;
        virtual void visitGraphic(const FigureGraphic& figure) = 0;
        virtual void visitGraphic(const ImageGraphic& image) = 0;
    };

    ~Graphic() override;

    // Own listeners, then the collective, then the ancestors' own listeners up to the root.
    void dispatchEvent(const base::Event& event) const override;
    // A new memento of the graphic's own state (not its children).
    virtual std::unique_ptr<Memento> getState() const = 0;
    virtual void visit(Visitor& visitor) = 0;
    virtual void visit(ConstVisitor& visitor) const = 0;
    // In the graphic's own coordinates; the unbounded box unless a graphic knows better.
    virtual geom::Box<float> invalidationBounds() const;

    // The collective's id of this graphic; 0 without a collective or id.
    std::uint64_t graphicId() const;

    Collective* collective() const { return collective_; }
    // Leaves the old collective and joins the new one; with a shared id set the graphic gets a new id.
    void setCollective(Collective* collective) const;

    Group* parent() const { return parent_; }
    // Sets the link only; the group and its members memento keep it in step with the children.
    void setParent(Group* parent) { parent_ = parent; }

    const geom::Affinity<float>& transform() const { return transform_; }
    // Announces the change even when the transform is equal to the old one.
    void setTransform(const geom::Affinity<float>& transform);

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    // Maps this graphic's coordinates into the ancestor's (with null: into the root's parent space).
    geom::Affinity<float> globalTransform(const Graphic* ancestor) const;

    void aboutToTouch();
    void aboutToTouch(const geom::Box<float>& box, bool additive);

protected:
    // Enters the collective (which may hand out an id), then takes the given id when it is not 0.
    Graphic(Collective* collective, std::uint64_t id);

    friend class Memento;

private:
    mutable Collective* collective_;
    Group* parent_;
    geom::Affinity<float> transform_;
    bool visible_;
};

// The captured transform and visible flag of a graphic; swapping exchanges them with the live graphic, so one
// memento serves undo and redo.
class Graphic::Memento {
public:
    explicit Memento(const Graphic& graphic);
    virtual ~Memento() = default;
    // Announces Changing on the graphic, then exchanges the state. Only with the graphic it was made from.
    virtual void swapState(Graphic& graphic);

    const geom::Affinity<float>& transform() const { return transform_; }
    bool isVisible() const { return visible_; }

private:
    geom::Affinity<float> transform_;
    bool visible_;
};

// A graphic without children.
class Leaf : public Graphic {
public:
    class Memento : public Graphic::Memento {
    public:
        using Graphic::Memento::Memento;
    };

protected:
    using Graphic::Graphic;
};

} // namespace graphics
