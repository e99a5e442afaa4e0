/*
 * Keeps the set of selected graphics below one root and lets a traversal see only that part of the
 * tree. Entries are keyed by address and checked through handles, so a graphic that has gone no
 * longer counts as selected. Selecting and deselecting announce a Changing event with an empty
 * box, and only when the set really changes.
 */
#include "engine/artwork/ArtworkSelection.h"

#include "engine/graphics/Group.h"

namespace artwork {

std::shared_ptr<ArtworkSelection> ArtworkSelection::create(graphics::Graphic& root)
{
    std::shared_ptr<ArtworkSelection> selection(new ArtworkSelection());
    selection->subtree_.root_ = graphics::Handle<graphics::Graphic>(root);
    return selection;
}

bool ArtworkSelection::inTree(const graphics::Graphic& graphic) const
{
    // If the root has gone this is null, which matches no graphic in the loop, so the result is
    // false.
    const std::shared_ptr<graphics::Graphic> root = subtree_.root_.get();
    for (const graphics::Graphic* g = &graphic; g; g = g->parent())
        if (g == root.get())
            return true;
    return false;
}

bool ArtworkSelection::isSelected(const graphics::Graphic& graphic) const
{
    auto it = selected_.find(&graphic);
    return it != selected_.end() && it->second.get();
}

bool ArtworkSelection::onPath(const graphics::Graphic& graphic) const
{
    // Inside a selected group everything counts as selected.
    for (const graphics::Graphic* g = &graphic; g; g = g->parent())
        if (isSelected(*g))
            return true;
    // Ancestors of a selected graphic count as well, or a traversal from the root could not reach
    // it.
    for (const auto& [key, handle] : selected_) {
        const std::shared_ptr<graphics::Graphic> alive = handle.get();
        for (const graphics::Graphic* g = alive.get(); g; g = g->parent())
            if (g == &graphic)
                return true;
    }
    return false;
}

void ArtworkSelection::select(graphics::Graphic& graphic)
{
    if (isSelected(graphic) || !inTree(graphic))
        return;
    // Overwrites an entry left by a dead graphic at the same address.
    selected_[&graphic] = graphics::Handle<graphics::Graphic>(graphic);
    dispatchEvent(graphics::Changing(graphic, geom::Box<float>::empty(), false));
}

void ArtworkSelection::deselect(graphics::Graphic& graphic)
{
    if (selected_.erase(&graphic) == 0)
        return;
    dispatchEvent(graphics::Changing(graphic, geom::Box<float>::empty(), false));
}

void ArtworkSelection::SelectedSubtree::Traversal::visitChildren(const graphics::Group& group,
                                                                 graphics::Graphic::ConstVisitor& visitor) const
{
    for (const auto& child : group.children())
        if (owner_.onPath(*child))
            child->visit(visitor);
}

} // namespace artwork
