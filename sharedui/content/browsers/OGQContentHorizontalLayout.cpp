/*
 * Picks the offset at which a released strip stops, centring a cell and rounding the result.
 */
#include "sharedui/content/browsers/OGQContentHorizontalLayout.h"

#include "sharedui/content/browsers/OGQContentStripRules.h"

#include <cmath>

std::shared_ptr<OGQContentHorizontalLayout> OGQContentHorizontalLayout::init()
{
    auto layout = std::shared_ptr<OGQContentHorizontalLayout>(new OGQContentHorizontalLayout());
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    return layout;
}

ui::Point OGQContentHorizontalLayout::targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point) const
{
    // Offsets are whole points, halves away from zero, in single precision.
    const ui::Point centred = OGQOffsetCentringNearestCell(*this, proposed);
    // The velocity plays no part. For example 737.5 becomes 738 and -0.5 becomes -1, so callers
    // can compare resting offsets exactly.
    return {double(std::round(float(centred.x))), double(std::round(float(centred.y)))};
}
