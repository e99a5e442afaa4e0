#pragma once

#include "engine/graphics/Graphic.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Simulation.h"

namespace graphics {

// One stroke: its figure, its watercolour state and the snapping path the document files carry with it.
// The graphic's own transform stays the identity; drawing treats the figure in the parent's coordinates.
class FigureGraphic : public Leaf {
public:
    class Memento;

    static std::shared_ptr<FigureGraphic> create(Collective* collective, std::uint64_t id = 0);

    const shapes::Figure& figure() const { return figure_; }
    const shapes::Simulation& simulation() const { return simulation_; }
    const shapes::Path& bumper() const { return bumper_; }

    // Each announces Changing, then hands out the part for editing.
    shapes::Figure& mutableFigure();
    // The box (own coordinates) bounds what the edit touches; additive: it only adds paint on top.
    shapes::Figure& mutableFigure(const geom::Box<float>& box, bool additive);
    shapes::Simulation& mutableSimulation();
    shapes::Simulation& mutableSimulation(bool additive);
    shapes::Path& mutableBumper();
    // Shares the given figure's data.
    void setFigure(const shapes::Figure& figure);

    std::unique_ptr<Graphic::Memento> getState() const override;
    void visit(Visitor& visitor) override { visitor.visitGraphic(*this); }
    void visit(ConstVisitor& visitor) const override { visitor.visitGraphic(*this); }
    // The figure's tight bounds, computed afresh; empty without paint or points.
    geom::Box<float> invalidationBounds() const override;

protected:
    FigureGraphic(Collective* collective, std::uint64_t id) : Leaf(collective, id) {}

private:
    friend class Memento;
    // Lets create make the graphic and its count in one block through the protected constructor.
    template <class T> struct Allocator;

    shapes::Simulation simulation_;
    shapes::Figure figure_;
    shapes::Path bumper_;
};

// Shares the figure and the simulation (copy-on-write keeps the old stroke when the graphic changes later) and
// copies the bumper.
class FigureGraphic::Memento : public Leaf::Memento {
public:
    explicit Memento(const FigureGraphic& graphic);
    void swapState(Graphic& graphic) override;

    const shapes::Figure& figure() const { return figure_; }
    const shapes::Simulation& simulation() const { return simulation_; }
    const shapes::Path& bumper() const { return bumper_; }

private:
    shapes::Simulation simulation_;
    shapes::Figure figure_;
    shapes::Path bumper_;
};

} // namespace graphics
