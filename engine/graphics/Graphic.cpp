/*
 * Implements what all scene graph nodes share: membership in a collective, the parent link,
 * transform and visibility. A change of transform or visibility first sends Changing through
 * dispatchEvent and only then writes the field, so listeners can still read the old state.
 * Mementos swap state by the same route.
 */
#include "engine/graphics/Graphic.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/IdSet.h"

#include <stdexcept>
#include <utility>

namespace graphics {

// Joining happens while the derived part does not exist yet, so insertMember cannot rely on the
// graphic's virtual methods or on shared_from_this.
Graphic::Graphic(Collective* collective, std::uint64_t id)
    : collective_(collective), parent_(nullptr), transform_(geom::Affinity<float>::identity()), visible_(true)
{
    // Refused before joining, so a failed construction leaves no member behind in the collective.
    if (id > IdSet::kMaxId) {
        throw std::out_of_range("Graphic: id out of range");
    }
    if (collective_) {
        collective_->insertMember(*this);
        if (id != 0) {
            try {
                collective_->updateGraphicId(id, *this);
            } catch (...) {
                // The destructor does not run for an object whose constructor threw, so the
                // membership is undone by hand.
                collective_->removeMember(*this);
                throw;
            }
        }
    }
}

Graphic::~Graphic()
{
    if (collective_) {
        collective_->removeMember(*this);
    }
}

void Graphic::dispatchEvent(const base::Event& event) const
{
    // Qualified to call the own listeners only; an unqualified call would recurse into this
    // override.
    MultiEventDispatcher::dispatchEvent(event);
    if (collective_) {
        collective_->dispatchEvent(event);
    }
    if (parent_) {
        parent_->bubbleEvent(event);
    }
}

geom::Box<float> Graphic::invalidationBounds() const
{
    return geom::Box<float>::unbounded();
}

std::uint64_t Graphic::graphicId() const
{
    return collective_ ? collective_->idForGraphic(*this) : 0;
}

void Graphic::setCollective(Collective* collective) const
{
    if (collective == collective_) {
        return;
    }
    if (collective_) {
        collective_->removeMember(*this);
    }
    collective_ = collective;
    if (collective_) {
        collective_->insertMember(*this);
    }
}

void Graphic::setTransform(const geom::Affinity<float>& transform)
{
    aboutToTouch();
    transform_ = transform;
}

void Graphic::setVisible(bool visible)
{
    if (visible == visible_) {
        return;
    }
    aboutToTouch();
    visible_ = visible;
}

geom::Affinity<float> Graphic::globalTransform(const Graphic* ancestor) const
{
    if (ancestor == this) {
        return geom::Affinity<float>::identity();
    }
    geom::Affinity<float> result = transform_;
    // With parent P and grandparent G this builds G * P * T. The ancestor's own transform is left
    // out, and an ancestor that is not on the chain gives the same result as null.
    for (const Group* p = parent_; p && p != ancestor; p = p->parent()) {
        result = p->transform() * result;
    }
    return result;
}

void Graphic::aboutToTouch()
{
    aboutToTouch(geom::Box<float>::empty(), false);
}

void Graphic::aboutToTouch(const geom::Box<float>& box, bool additive)
{
    dispatchEvent(Changing(*this, box, additive));
}

Graphic::Memento::Memento(const Graphic& graphic) : transform_(graphic.transform_), visible_(graphic.visible_) {}

void Graphic::Memento::swapState(Graphic& graphic)
{
    graphic.aboutToTouch();
    std::swap(transform_, graphic.transform_);
    std::swap(visible_, graphic.visible_);
}

} // namespace graphics
