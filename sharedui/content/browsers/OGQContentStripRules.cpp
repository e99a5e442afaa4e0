/*
 * Decides where a dragged strip comes to rest, as two stateless functions: one aligns an offset
 * with a cell, the other picks a neighbouring index for a flick.
 */
#include "sharedui/content/browsers/OGQContentStripRules.h"

#include "platform/ui/lists/CollectionView.h"

#include <cmath>
#include <limits>

ui::Point OGQOffsetCentringNearestCell(const ui::CollectionViewLayout& layout, ui::Point proposed)
{
    ui::CollectionView* view = layout.collectionView();
    if (!view)
        return proposed;
    const double w = view->bounds().width(), h = view->bounds().height();
    const double middle = proposed.x + w / 2;
    double best = std::numeric_limits<float>::max();
    bool found = false;
    for (const auto& attributes : layout.layoutAttributesForElementsInRect({proposed.x, 0, w, h})) {
        if (!attributes || attributes->representedElementCategory() != ui::CollectionElementCategory::Cell)
            continue;
        // The sign is kept so the distance can be added to the offset. At offset 100 and width 300
        // the middle is 250; centres 220 and 310 give -30 and 60, so the result is 70.
        const double e = attributes->center().x - middle;
        if (std::abs(e) < std::abs(best)) {
            best = e;
            found = true;
        }
    }
    // Headers alone give no place to rest on.
    if (!found)
        return proposed;
    return {proposed.x + best, proposed.y};
}

std::optional<long> OGQFlickStepIndex(const OGQStripRelease& release, long targetIndex, long lastIndex)
{
    const double v = release.velocity;
    if (std::abs(v) <= 0.1)
        return std::nullopt;
    long index = 0;
    // A target at or behind the drag start or the current offset would not advance: velocity 0.5,
    // both at 300, target index 2 steps to 3.
    if (v > 0 && (release.target <= release.dragStart || release.target <= release.current))
        index = targetIndex + 1;
    else if (v < 0 && (release.target >= release.dragStart || release.target >= release.current))
        index = targetIndex - 1;
    else
        return std::nullopt;
    // An empty strip, with lastIndex -1, gives none.
    if (index < 0 || index > lastIndex)
        return std::nullopt;
    return index;
}
