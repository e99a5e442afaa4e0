/*
 * Keeps a group's ordered children and their parent links in step. Insertions, removals and
 * splices dispatch Adding or Removing while the list is still as it was, then change the vector
 * and last the parent link. The group owns its children jointly with others, while a child's link
 * back is a bare pointer that the destructor clears.
 */
#include "engine/graphics/Group.h"

#include <utility>

namespace graphics {

Group::Group(Collective* collective, std::uint64_t id) : Graphic(collective, id) {}

Group::~Group()
{
    // Children that others still hold (mementos, the journal) must not keep a link to a group that is gone.
    for (const auto& child : children_) {
        if (child->parent() == this) {
            child->setParent(nullptr);
        }
    }
}

std::shared_ptr<Group> Group::create(Collective* collective, std::uint64_t id)
{
    return std::shared_ptr<Group>(new Group(collective, id));
}

std::shared_ptr<Group> Group::groupRef()
{
    // The aliasing constructor shares the Graphic's reference count but points to the Group.
    return std::shared_ptr<Group>(shared_from_this(), this);
}

std::unique_ptr<Graphic::Memento> Group::getState() const
{
    return std::make_unique<Group::Memento>(*this);
}

void Group::visit(Visitor& visitor)
{
    visitor.visitGraphic(*this);
}

void Group::visit(ConstVisitor& visitor) const
{
    visitor.visitGraphic(*this);
}

void Group::visitChildrenBackToFront(Visitor& visitor)
{
    // Goes by index and reads the size afresh, so a visitor that adds children leaves no dangling
    // iterator here.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->visit(visitor);
    }
}

void Group::visitChildrenBackToFront(ConstVisitor& visitor) const
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        static_cast<const Graphic&>(*children_[i]).visit(visitor);
    }
}

void Group::addChild(Graphic& graphic)
{
    insertChild(end(), graphic);
}

Group::iterator Group::insertChild(iterator position, Graphic& graphic)
{
    // Taken first: a graphic without a shared owner fails before anyone is told.
    std::shared_ptr<Graphic> ref = graphic.shared_from_this();
    // An index outlives a reallocation of the vector during the event; the iterator would not.
    const auto index = position - begin();
    dispatchEvent(Adding(*this, graphic));
    auto inserted = children_.insert(children_.begin() + index, std::move(ref));
    graphic.setParent(this);
    return iterator(inserted);
}

Group::iterator Group::removeChild(iterator position)
{
    const auto index = position - begin();
    // Keeps the child alive through the erase so its parent link can still be cleared; the reset
    // below may destroy it.
    std::shared_ptr<Graphic> child = position.ref();
    dispatchEvent(Removing(*this, *child));
    children_.erase(children_.begin() + index);
    child->setParent(nullptr);
    child.reset();
    return begin() + index;
}

void Group::removeLastChild()
{
    if (!children_.empty()) {
        removeChild(end() - 1);
    }
}

Group::iterator Group::find(const Graphic& graphic)
{
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == &graphic) {
            return iterator(it);
        }
    }
    return end();
}

Group::const_iterator Group::find(const Graphic& graphic) const
{
    return const_cast<Group*>(this)->find(graphic);
}

Group::iterator Group::splice(iterator position, Group& source, iterator& first, iterator& last)
{
    const std::ptrdiff_t p = position - begin();
    const std::ptrdiff_t f = first - source.begin();
    const std::ptrdiff_t l = last - source.begin();
    const std::ptrdiff_t n = l - f;
    const bool same = &source == this;
    // Moving a range into itself or to either of its ends changes nothing, so no events are sent.
    if (same && f <= p && p <= l) {
        return last;
    }

    // Everybody hears of every move before anything moves.
    Children moved(source.children_.begin() + f, source.children_.begin() + l);
    for (const auto& g : moved) {
        source.dispatchEvent(Removing(source, *g));
        dispatchEvent(Adding(*this, *g));
    }

    std::ptrdiff_t destination = p;
    std::ptrdiff_t result = f;
    // Within one group the erase shifts what lies behind the range. In A B C D, moving A B in
    // front of D (f 0, l 2, p 3) leaves C D, inserts at 3 - 2 = 1 and gives C A B D, with the
    // follower C at f. Moving C to the front instead puts its follower D at 2 + 1 = 3.
    if (same) {
        source.children_.erase(source.children_.begin() + f, source.children_.begin() + l);
        if (f < p) {
            destination = p - n;
        } else {
            result = f + n;
        }
        children_.insert(children_.begin() + destination, moved.begin(), moved.end());
    } else {
        // Memory is reserved before either list changes, so a failed allocation here leaves both
        // as they were.
        children_.reserve(children_.size() + moved.size());
        children_.insert(children_.begin() + destination, moved.begin(), moved.end());
        source.children_.erase(source.children_.begin() + f, source.children_.begin() + l);
    }
    for (const auto& g : moved) {
        g->setParent(this);
    }
    first = begin() + destination;
    last = first + n;
    return source.begin() + result;
}

void Group::setIsolated(bool isolated)
{
    if (isolated == isolated_) {
        return;
    }
    aboutToTouch();
    isolated_ = isolated;
}

void Group::setOpacity(float opacity)
{
    if (opacity == opacity_) {
        return;
    }
    aboutToTouch();
    opacity_ = opacity;
}

void Group::bubbleEvent(const base::Event& event) const
{
    for (const Group* g = this; g; g = g->parent()) {
        // Qualified to reach just each group's own listeners: the virtual dispatchEvent would tell
        // the collective again and climb once more from every ancestor.
        g->MultiEventDispatcher::dispatchEvent(event);
    }
}

Group::Memento::Memento(const Group& group)
    : Graphic::Memento(group), isolated_(group.isolated_), opacity_(group.opacity_)
{
}

void Group::Memento::swapState(Graphic& graphic)
{
    auto& group = static_cast<Group&>(graphic);
    Graphic::Memento::swapState(group);
    std::swap(isolated_, group.isolated_);
    std::swap(opacity_, group.opacity_);
}

} // namespace graphics
