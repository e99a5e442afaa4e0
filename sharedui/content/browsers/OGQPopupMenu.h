#pragma once

#include "imagepanel/MYRPopupMenu.h"

// The browser's popup menu is the image panel's, under the library's names: entries sized by their titles and
// icons in a common popover on the accent colour, the rounded narrow background for style 1 on a phone (its arrow
// kept on the body), the chosen entry's block run before the menu closes and the dismissed block once after.
using OGQPopupMenu = MYRPopupMenu;
using OGQPopupMenuViewController = MYRPopupMenuViewController;
using OGQPopupMenuViewDelegate = MYRPopupMenuViewDelegate;
using OGQPopupMenuCell = MYRPopupMenuCell;
using OGQPopupMenuRoundedNarrowBackground = MYRPopupMenuRoundedNarrowBackground;
