/*
 * Decides where the horizontal project list comes to rest, both after a drag and after its items
 * change.
 */
#include "app/organizer/projects/ProjectCollectionViewLayout.h"

#include "app/organizer/projects/ProjectCollectionView.h"
#include "sharedui/content/browsers/OGQContentStripRules.h"

std::shared_ptr<ProjectCollectionViewLayout> ProjectCollectionViewLayout::create()
{
    auto layout = std::shared_ptr<ProjectCollectionViewLayout>(new ProjectCollectionViewLayout());
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    return layout;
}

// The velocity is ignored; a flick counts only through the proposed offset.
ui::Point ProjectCollectionViewLayout::targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point) const
{
    return OGQOffsetCentringNearestCell(*this, proposed);
}

void ProjectCollectionViewLayout::finalizeCollectionViewUpdates()
{
    ui::CollectionViewFlowLayout::finalizeCollectionViewUpdates();
    // The base class finishes its update first. The jump is not animated, and the cast skips a
    // missing list or one of another type.
    if (auto* list = dynamic_cast<ProjectCollectionView*>(collectionView()))
        list->scrollToProjectIndex(list->focusedIndex(), false);
}
