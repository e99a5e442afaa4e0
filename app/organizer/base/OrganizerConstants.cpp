#include "app/organizer/base/OrganizerConstants.h"

#include "app/model/AppDataConstants.h"
#include "app/model/ViewConstants.h"

double OrganizerConstants::cellBorderWidth()
{
    return ViewConstants::dividerSize();
}

// A cover is as wide as the project section's left inset; the right one starts where a centred card ends.
cg::Rect OrganizerConstants::projectEditModeLeftCoverFrame()
{
    const double inset = projectCollectionProjectSectionInset().left;
    return {0, 0, inset, ViewConstants::appFrame().height()};
}

cg::Rect OrganizerConstants::projectEditModeRightCoverFrame()
{
    const double inset = projectCollectionProjectSectionInset().left;
    return {inset + projectCollectionProjectSectionItemSize().width, 0, inset, ViewConstants::appFrame().height()};
}

cg::Size OrganizerConstants::galleryProjectCollectionItemSize()
{
    return AppDataConstants::galleryProjectImageSize();
}
