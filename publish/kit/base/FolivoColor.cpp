#include "publish/kit/base/FolivoColor.h"

namespace {

cg::Color rgb(int red, int green, int blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

} // namespace

cg::Color FolivoColor::folivoBackgroundColor()
{
    return rgb(246, 249, 250);
}

cg::Color FolivoColor::folivoTableCellHighlightedBackgroundColor()
{
    return rgb(224, 227, 228);
}

cg::Color FolivoColor::folivoBlueColor()
{
    return rgb(0, 92, 255);
}

cg::Color FolivoColor::folivoBlueDownColor()
{
    return rgb(0, 74, 204);
}

cg::Color FolivoColor::folivoContentBackgroundColor()
{
    return rgb(255, 255, 255);
}

cg::Color FolivoColor::folivoContentHighlightedBackgroundColor()
{
    return rgb(246, 246, 246);
}

cg::Color FolivoColor::folivoContentTitleColor()
{
    return rgb(60, 60, 60);
}

cg::Color FolivoColor::folivoContentOwnerColor()
{
    return rgb(76, 77, 79);
}

cg::Color FolivoColor::folivoContentDetailColor()
{
    return rgb(173, 173, 173);
}

cg::Color FolivoColor::folivoIconLightColor()
{
    return rgb(196, 196, 196);
}

cg::Color FolivoColor::folivoIconDarkColor()
{
    return rgb(82, 82, 82);
}

cg::Color FolivoColor::folivoImagePlaceholderColor()
{
    return rgb(240, 240, 240);
}

cg::Color FolivoColor::folivoDarkHairlineColor()
{
    return rgb(212, 214, 215);
}

cg::Color FolivoColor::folivoLightHairlineColor()
{
    return rgb(218, 218, 218);
}

cg::Color FolivoColor::folivoNavTitleColor()
{
    return rgb(24, 24, 24);
}

cg::Color FolivoColor::folivoNavSubtitleColor()
{
    return rgb(96, 96, 96);
}

cg::Color FolivoColor::folivoNavTitleDisabledColor()
{
    return rgb(112, 111, 111);
}

cg::Color FolivoColor::folivoOverlayTitleColor()
{
    return rgb(50, 53, 58);
}

cg::Color FolivoColor::folivoOverlaySubtitleColor()
{
    return rgb(154, 159, 167);
}

cg::Color FolivoColor::folivoOldOverlayTitleColor()
{
    return rgb(146, 151, 159);
}

cg::Color FolivoColor::folivoOldOverlayTitleColorDisabled()
{
    return rgb(206, 208, 212);
}

cg::Color FolivoColor::folivoOldOverlaySubtitleColor()
{
    return rgb(50, 53, 58);
}

cg::Color FolivoColor::talentSearchLightGrayColor()
{
    return rgb(160, 160, 160);
}

cg::Color FolivoColor::sdkBackgroundColor()
{
    return rgb(245, 249, 250);
}

cg::Color FolivoColor::sdkContentBackgroundColor()
{
    return rgb(255, 255, 255);
}

cg::Color FolivoColor::sdkTintColor()
{
    return rgb(32, 152, 245);
}

cg::Color FolivoColor::sdkTextColor()
{
    return rgb(63, 76, 86);
}

cg::Color FolivoColor::sdkSecondaryTextColor()
{
    return rgb(136, 145, 152);
}

cg::Color FolivoColor::sdkHairlineColor()
{
    return rgb(237, 240, 241);
}
