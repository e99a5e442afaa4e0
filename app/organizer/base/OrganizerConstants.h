/*
 * Gives the organizer's layouts their sizes, insets and colours through static functions that keep
 * no state. The border width, the cover frames and the gallery item size are worked out in the
 * source file from other constants; the rest are literals. Several literals depend on each other
 * through a screen 1024 wide and 768 high, so one cannot be changed alone.
 */
#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

// The organizer's fixed metrics and colours for the landscape tablet screen. Insets are (top, left, bottom,
// right); colours are made afresh on each call; the two cover frames take the application frame's height
// at the time of the call.
class OrganizerConstants {
public:
    static cg::Color cellBorderColor() { return {0xCC / 255.0, 0xCC / 255.0, 0xCC / 255.0, 0.4}; }
    static double cellBorderWidth();
    static cg::Color translucentBackgroundColor() { return {0, 0, 0, 1}; }
    static double translucentBackgroundAlpha() { return 0.6; }
    static double toolbarWidth() { return 62; }
    static cg::Rect projectEditModeLeftCoverFrame();
    static cg::Rect projectEditModeRightCoverFrame();
    static cg::EdgeInsets projectCollectionProjectSectionInsetNoProjects() { return {0, 0, 0, 0}; }
    // The left inset centres a card: 179 + 666 + 179 = 1024. Both cover frames are derived from
    // it, the right one starting at 179 + 666 = 845.
    static cg::EdgeInsets projectCollectionProjectSectionInset() { return {0, 179, 0, 0}; }
    static cg::Size projectCollectionProjectSectionItemSize() { return {666, 768}; }
    static double projectCollectionCellSpacing() { return 72; }
    // Centres the one item across the screen: 174 + 676 + 174 = 1024.
    static cg::EdgeInsets projectCollectionGallerySectionInsetNoProjects() { return {0, 174, 0, 174}; }
    static cg::EdgeInsets projectCollectionGallerySectionInset() { return {0, 70, 0, 174}; }
    static cg::Size projectCollectionGallerySectionItemSize() { return {676, 768}; }
    static cg::EdgeInsets pageCollectionInset() { return {40, 0, 40, 0}; }
    static cg::Size pageCollectionHeaderSize() { return {666, 80}; }
    static double pageCollectionCellDragHandleRightPadding() { return 15; }
    static double pageCollectionCellUnreadCommentsPadding() { return 15; }
    // Three columns fill the width exactly: 168 + 3 * 221 + 2 * 38 + 117 = 1024.
    static cg::EdgeInsets gridCollectionInset() { return {41, 168, 41, 117}; }
    static cg::Size gridCollectionItemSize() { return {221, 247}; }
    static double gridCollectionInteritemSpacing() { return 38; }
    static double gridCollectionLineSpacing() { return 38; }
    static double galleryProjectCollectionInteritemSpacing() { return 11; }
    static double galleryProjectCollectionLineSpacing() { return 10; }
    static cg::Size galleryProjectCollectionItemSize();
    static cg::EdgeInsets galleryProjectCollectionInset() { return {0, 0, 38, 0}; }
};
