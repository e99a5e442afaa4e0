/*
 * Settles where a sideways scroll comes to rest: it asks the base layout for the elements in the
 * view at the proposed offset, then shifts x by the smallest distance from an element's centre to
 * the view's middle, leaving y alone.
 */
#include "publish/project/VoruzaPublishSnappingFlowLayout.h"

#include "platform/ui/lists/CollectionView.h"

#include <cmath>
#include <limits>

std::shared_ptr<VoruzaPublishSnappingFlowLayout> VoruzaPublishSnappingFlowLayout::create()
{
    return std::shared_ptr<VoruzaPublishSnappingFlowLayout>(new VoruzaPublishSnappingFlowLayout());
}

ui::Point VoruzaPublishSnappingFlowLayout::targetContentOffsetForProposedContentOffset(ui::Point proposed,
                                                                                       ui::Point /*velocity*/) const
{
    ui::CollectionView* view = collectionView();
    if (!view)
        return proposed;
    const ui::Size size = view->bounds().size;
    const double middle = proposed.x + size.width / 2;
    double adjustment = std::numeric_limits<float>::max();
    bool found = false;
    for (const auto& attributes :
         CollectionViewFlowLayout::layoutAttributesForElementsInRect({proposed.x, 0, size.width, size.height})) {
        if (!attributes)
            continue;
        const ui::Rect frame = attributes->frame();
        // The distance is signed: with proposed.x 100 and width 320 the middle is 260, so a centre
        // at 240 gives -20 and the offset becomes 80. On a tie the earlier element stays.
        const double d = frame.minX() + frame.width() / 2 - middle;
        if (std::abs(d) < std::abs(adjustment)) {
            adjustment = d;
            found = true;
        }
    }
    return {proposed.x + (found ? adjustment : 0), proposed.y};
}
