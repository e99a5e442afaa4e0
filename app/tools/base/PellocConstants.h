/*
 * Returns fixed sizes, positions and colours from static functions, so the class needs no instance
 * and keeps no state.
 */
#pragma once

#include "platform/ui/kernel/Geometry.h"

// The fixed metrics and colours of the drawing tool bar, in points for the landscape tablet screen.
class PellocConstants {
public:
    static double toolbarHeight() { return 64; }
    static ui::Color toolbarBackgroundColor() { return {1, 1, 1, 1}; }
    static double markingToolsWidth() { return 408; }
    static double markingToolsTourWidth() { return 300; }
    static double markingToolsPenTipWidth() { return 320; }
    // With the full width of 408 the marking tools reach from 328 to 736.
    static double markingToolsXPosition() { return 328; }
    static ui::Size markingButtonSize() { return {40, 50}; }
    static double markingToolsEditViewWidth() { return 830; }
    static double markingToolsEditViewHeight() { return 44; }
    static ui::Size colorButtonSize() { return {40, 45}; }
    static double brushMenuButtonHeight() { return 136; }
    // Colour channels run from 0 to 1, so 222 of 255 is about 0.87, a light grey.
    static ui::Color borderColor() { return {222 / 255.0, 222 / 255.0, 222 / 255.0, 1}; }
    static double historyLeftRightInset() { return 91; }
    static double selectionBarHeight() { return 2; }
    static double selectionBarAnimationTime() { return 0.3; }
    // A rectangle at the origin despite its name; the size is its 58 by 58 extent.
    static ui::Rect gestureButtonSize() { return {0, 0, 58, 58}; }
};
