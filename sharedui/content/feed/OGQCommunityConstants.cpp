/*
 * Chooses the community grid's sizes and gaps by device idiom on each call; nothing is cached, so
 * a changed application frame shows in the next phone item size.
 */
#include "sharedui/content/feed/OGQCommunityConstants.h"

#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

cg::Size OGQCommunityConstants::galleryProjectCollectionItemSize()
{
    if (OGQUIDeviceCurrentDeviceIsPad())
        return galleryProjectImageSize();
    // A frame 320 wide gives a width of 296 and 0.38 * 296 = 112.48, so a height of 112.
    const double width = OGQViewConstants::appFrame().width() - 24;
    // The product is taken in single precision before the floor.
    return {width, std::floor(float(0.38 * width))};
}

double OGQCommunityConstants::galleryProjectCollectionInteritemSpacing()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 11 : 0;
}

double OGQCommunityConstants::galleryProjectCollectionLineSpacing()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 10 : 12;
}

cg::EdgeInsets OGQCommunityConstants::galleryProjectCollectionInset()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? cg::EdgeInsets{0, 0, 38, 0} : cg::EdgeInsets{0, 0, 12, 0};
}
