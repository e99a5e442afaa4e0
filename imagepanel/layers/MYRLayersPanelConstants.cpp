/*
 * Supplies the layer list's colours, fonts, layer names and row limit. The row limit is computed
 * from the screen's longer side, so turning the device does not change it.
 */
#include "imagepanel/layers/MYRLayersPanelConstants.h"

#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>

cg::Color MYRLayersPanelConstants::layersPanelGrayColor()
{
    return twk::UIColorWithHexGray(244, 1);
}

cg::Color MYRLayersPanelConstants::layersPaneSelectLayerNameColor()
{
    return twk::UIColorWithHex(0x3F4C56, 1);
}

cg::Color MYRLayersPanelConstants::layersPaneUnselectLayerNameColor()
{
    return twk::UIColorWithHex(0x626B68, 1);
}

cg::Color MYRLayersPanelConstants::layersPanelTitleLabelColor()
{
    return twk::UIColorWithHex(0x38464C, 1);
}

cg::Font MYRLayersPanelConstants::layersPanelTitleFont()
{
    return MYRViewConstants::uiLightFontWithSize(20);
}

cg::Font MYRLayersPanelConstants::layersPanelLayerNameFont()
{
    return MYRViewConstants::uiLightFontWithSize(14);
}

double MYRLayersPanelConstants::layersPanelViewMaxVisibleLayers()
{
    // One expanded row and 100 more are taken off the longer side, the rest is counted in
    // collapsed rows, and 1 is added back for the expanded row. If the heights were 110 and 70, a
    // side of 667 would give 457 / 70 + 1, about 7.5, so 7 rows. The result is a whole number, at
    // most 8.
    const cg::Rect bounds = ui::Screen::mainScreen()->bounds();
    const double longer = std::max(bounds.width(), bounds.height());
    const float rows =
        float(longer - layersPanelViewCellExpandedHeight() - 100) / float(layersPanelViewCellCollapsedHeight()) + 1.0f;
    return std::min(8.0, double(std::floor(rows)));
}

std::string MYRLayersPanelConstants::layersPanelDrawingLayerName()
{
    return myr::LocalizeZString("$$$/MYRLayersPanel/DrawingLayerTitle=Draw Layer");
}

std::string MYRLayersPanelConstants::layersPanelPhotoLayerName()
{
    return myr::LocalizeZString("$$$/MYRLayersPanel/PhotoLayerTitle=Photo Layer");
}
