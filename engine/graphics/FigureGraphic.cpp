#include "engine/graphics/FigureGraphic.h"

#include "engine/shapes/TightBounds.h"

#include <utility>

namespace graphics {

std::shared_ptr<FigureGraphic> FigureGraphic::create(Collective* collective, std::uint64_t id)
{
    return std::shared_ptr<FigureGraphic>(new FigureGraphic(collective, id));
}

shapes::Figure& FigureGraphic::mutableFigure()
{
    aboutToTouch();
    return figure_;
}

shapes::Figure& FigureGraphic::mutableFigure(const geom::Box<float>& box, bool additive)
{
    aboutToTouch(box, additive);
    return figure_;
}

shapes::Simulation& FigureGraphic::mutableSimulation()
{
    aboutToTouch();
    return simulation_;
}

shapes::Simulation& FigureGraphic::mutableSimulation(bool additive)
{
    aboutToTouch(geom::Box<float>::empty(), additive);
    return simulation_;
}

shapes::Path& FigureGraphic::mutableBumper()
{
    aboutToTouch(geom::Box<float>::empty(), false);
    return bumper_;
}

void FigureGraphic::setFigure(const shapes::Figure& figure)
{
    aboutToTouch();
    figure_ = figure;
}

std::unique_ptr<Graphic::Memento> FigureGraphic::getState() const
{
    return std::make_unique<FigureGraphic::Memento>(*this);
}

geom::Box<float> FigureGraphic::invalidationBounds() const
{
    geom::Box<float> box = geom::Box<float>::empty();
    shapes::TightBounds::add(figure_, box);
    return box;
}

FigureGraphic::Memento::Memento(const FigureGraphic& graphic)
    : Leaf::Memento(graphic), simulation_(graphic.simulation_), figure_(graphic.figure_), bumper_(graphic.bumper_)
{
}

void FigureGraphic::Memento::swapState(Graphic& graphic)
{
    auto& figure = static_cast<FigureGraphic&>(graphic);
    Leaf::Memento::swapState(figure);
    std::swap(simulation_, figure.simulation_);
    std::swap(figure_, figure.figure_);
    bumper_.swap(figure.bumper_);
}

} // namespace graphics
