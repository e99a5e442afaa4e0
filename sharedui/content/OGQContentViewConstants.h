#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>

// The content browser's sizes, insets, frames, colours and page-count texts, chosen by the device's idiom (the
// pad's when it is a pad). Main thread.
class OGQContentViewConstants {
public:
    static cg::Rect fullScreenFrame();
    static double iPadContentToolsViewWidth() { return 63; }
    static double iPhoneContentToolsViewHeight() { return 55; }
    static double defaultStatusBarHeight() { return 20; }
    static double dividerSize() { return 1; }
    static cg::Color dividerColor();
    // The phone's width also when the device cannot tell its kind.
    static double toolTipWidth();
    static cg::Color gridBackgroundColor();
    static cg::Size pageCollectionHeroCellSize();
    static cg::Size pageCollectionSmallCellSize();
    static cg::EdgeInsets pageCollectionInset();
    static cg::Size pageCollectionHeaderSize();
    static cg::EdgeInsets horizontalViewControllerProjectSectionInset() { return {0, 179, 0, 0}; }
    static cg::Size horizontalViewControllerProjectSectionItemSize() { return {666, 768}; }
    // Both follow the screen's orientation at the time of the call; the right one is as wide as the left inset.
    static cg::Rect projectEditModeLeftCoverFrame();
    static cg::Rect projectEditModeRightCoverFrame();
    // Formats with one placeholder for the count, resolved once for the process: the same string every time.
    static const std::string& onePageString();
    static const std::string& multiplePagesString();
    // "1 Drawing", "12 Drawings": the resolved format filled by the checked formatter, which falls back to the
    // built-in text when a downloaded table's format does not fit a number.
    static std::string pageCountText(std::uint64_t count);
};
