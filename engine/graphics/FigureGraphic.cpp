/*
 * Holds one stroke's parts and makes sure listeners hear of an edit before it happens. The mutable
 * accessors and setFigure call aboutToTouch first and only then hand out or replace the part.
 * getState captures the parts, and swapState later exchanges them with the live stroke after the
 * same kind of announcement.
 */
#include "engine/graphics/FigureGraphic.h"

#include "engine/shapes/TightBounds.h"

#include <memory>
#include <new>
#include <utility>

namespace graphics {

// Being nested, it may call the protected constructor, which std::allocate_shared reaches through
// construct; std::make_shared could not.
template <class T> struct FigureGraphic::Allocator {
    using value_type = T;
    Allocator() = default;
    // allocate_shared rebinds the allocator to its own block type, which needs this conversion;
    // there is no state to copy.
    template <class U> Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const Allocator<U>&) const { return true; }
};

std::shared_ptr<FigureGraphic> FigureGraphic::create(Collective* collective, std::uint64_t id)
{
    // Many thousand of these are made as a page is read: one block each instead of the graphic and its count.
    return std::allocate_shared<FigureGraphic>(Allocator<FigureGraphic>(), collective, id);
}

// The reference is good for one edit: writing through it again later changes the figure without an
// announcement.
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
    // Comes first because the base announces Changing, and listeners must still find the old
    // figure in the graphic. The cast above is unchecked, so the graphic has to be a
    // FigureGraphic.
    Leaf::Memento::swapState(figure);
    std::swap(simulation_, figure.simulation_);
    std::swap(figure_, figure.figure_);
    bumper_.swap(figure.bumper_);
}

} // namespace graphics
