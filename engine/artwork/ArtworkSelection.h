#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/graphics/Events.h"
#include "engine/graphics/Handle.h"
#include "engine/graphics/visits/Traversal.h"

#include <memory>
#include <map>

namespace artwork {

// The graphics picked out of one tree. Listeners hear a Changing event (naming the graphic) whenever a
// graphic is selected or let go. Always owned by a shared pointer.
class ArtworkSelection : public std::enable_shared_from_this<ArtworkSelection>,
                         public base::MultiEventDispatcher<graphics::Adding, graphics::Removing, graphics::Changing> {
public:
    // The tree under the selection's root, walked through the selected graphics and their ancestors only.
    class SelectedSubtree {
    public:
        const graphics::Handle<graphics::Graphic>& root() const { return root_; }
        const graphics::ConstDFTreeTraversal& traversal() const { return traversal_; }

    private:
        friend class ArtworkSelection;
        class Traversal : public graphics::ConstDFTreeTraversal {
        public:
            explicit Traversal(const ArtworkSelection& owner) : owner_(owner) {}
            void visitChildren(const graphics::Group& group, graphics::Graphic::ConstVisitor& visitor) const override;

        private:
            const ArtworkSelection& owner_;
        };

        explicit SelectedSubtree(const ArtworkSelection& owner) : traversal_(owner) {}
        graphics::Handle<graphics::Graphic> root_;
        Traversal traversal_;
    };

    // The root must be owned by a shared pointer (std::bad_weak_ptr otherwise).
    static std::shared_ptr<ArtworkSelection> create(graphics::Graphic& root);
    ArtworkSelection(const ArtworkSelection&) = delete;
    ArtworkSelection& operator=(const ArtworkSelection&) = delete;

    // Graphics outside the root's tree are ignored.
    void select(graphics::Graphic& graphic);
    void deselect(graphics::Graphic& graphic);
    bool isSelected(const graphics::Graphic& graphic) const;
    const SelectedSubtree& selectedSubtree() const { return subtree_; }

private:
    ArtworkSelection() : subtree_(*this) {}
    bool inTree(const graphics::Graphic& graphic) const;
    // Selected, inside a selected group, or an ancestor of a selected graphic.
    bool onPath(const graphics::Graphic& graphic) const;

    SelectedSubtree subtree_;
    // Weakly: a graphic that dies drops out of the selection.
    std::map<const graphics::Graphic*, graphics::Handle<graphics::Graphic>> selected_;
};

} // namespace artwork
