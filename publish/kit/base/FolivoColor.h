#pragma once

#include "platform/graphics/BitmapContext.h"

// The kit's palette: opaque colours from whole red, green and blue values out of 255. Screens the kit presents
// in a host take the `sdk` entries, the network's own screens the `folivo` ones.
class FolivoColor {
public:
    static cg::Color folivoBackgroundColor();
    static cg::Color folivoTableCellHighlightedBackgroundColor();
    static cg::Color folivoBlueColor();
    static cg::Color folivoBlueDownColor();
    static cg::Color folivoContentBackgroundColor();
    static cg::Color folivoContentHighlightedBackgroundColor();
    static cg::Color folivoContentTitleColor();
    static cg::Color folivoContentOwnerColor();
    static cg::Color folivoContentDetailColor();
    static cg::Color folivoIconLightColor();
    static cg::Color folivoIconDarkColor();
    static cg::Color folivoImagePlaceholderColor();
    static cg::Color folivoDarkHairlineColor();
    static cg::Color folivoLightHairlineColor();
    static cg::Color folivoNavTitleColor();
    static cg::Color folivoNavSubtitleColor();
    static cg::Color folivoNavTitleDisabledColor();
    static cg::Color folivoOverlayTitleColor();
    static cg::Color folivoOverlaySubtitleColor();
    static cg::Color folivoOldOverlayTitleColor();
    static cg::Color folivoOldOverlayTitleColorDisabled();
    static cg::Color folivoOldOverlaySubtitleColor();
    static cg::Color talentSearchLightGrayColor();
    static cg::Color sdkBackgroundColor();
    static cg::Color sdkContentBackgroundColor();
    static cg::Color sdkTintColor();
    static cg::Color sdkTextColor();
    static cg::Color sdkSecondaryTextColor();
    static cg::Color sdkHairlineColor();
};
