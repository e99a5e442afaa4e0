/*
 * Makes the horizontal project list come to rest with a card in the middle, both when a scroll is
 * about to end and after the list's items have changed.
 */
#include "app/organizer/ProjectCollectionViewLayout.h"

#include "app/organizer/ProjectCollectionView.h"

#include <cmath>
#include <limits>

std::shared_ptr<ProjectCollectionViewLayout> ProjectCollectionViewLayout::create()
{
    auto layout = std::shared_ptr<ProjectCollectionViewLayout>(new ProjectCollectionViewLayout());
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    return layout;
}

// With a width of 1000 and a proposed x of 300 the middle is 800; cards centred at 600 and 1300
// lie -200 and 500 away, so the result is x 100.
ui::Point ProjectCollectionViewLayout::targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point) const
{
    ui::CollectionView* view = collectionView();
    if (!view)
        return proposed;
    const double w = view->bounds().width(), h = view->bounds().height();
    const double middle = proposed.x + w * 0.5;
    double best = std::numeric_limits<double>::max();
    // On a tie the earlier card wins.
    for (const auto& attributes : layoutAttributesForElementsInRect({proposed.x, 0, w, h})) {
        if (!attributes || attributes->representedElementCategory() != ui::CollectionElementCategory::Cell)
            continue;
        const double d = attributes->center().x - middle;
        if (std::abs(d) < std::abs(best))
            best = d;
    }
    // No card in the proposed area: the offset stays as it was.
    if (best == std::numeric_limits<double>::max())
        return proposed;
    return {proposed.x + best, proposed.y};
}

void ProjectCollectionViewLayout::finalizeCollectionViewUpdates()
{
    ui::CollectionViewFlowLayout::finalizeCollectionViewUpdates();
    // Runs after the base class has finished; other kinds of collection view are left alone.
    if (auto* list = dynamic_cast<ProjectCollectionView*>(collectionView()))
        list->scrollToProjectIndex(list->focusedIndex(), false);
}
