#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

#include <string>

// The layers panel's sizes, colours, fonts, names and notification, shared by its views and the image-source
// menu's widest row.
class MYRLayersPanelConstants {
public:
    static double layersPanelNominalWidth() { return 320.0; }
    static cg::Color layersPanelGrayColor();
    static cg::Color layersPaneSelectLayerNameColor();
    static cg::Color layersPaneUnselectLayerNameColor();
    static cg::Color layersPanelTitleLabelColor();
    static cg::Font layersPanelTitleFont();
    static cg::Font layersPanelLayerNameFont();
    static double layersPanelViewCellExpandedHeight() { return 100.0; }
    static double layersPanelViewCellCollapsedHeight() { return 67.0; }
    // The rows the panel grows to on this screen before its list scrolls, at most 8.
    static double layersPanelViewMaxVisibleLayers();
    static std::string layersPanelDrawingLayerName();
    static std::string layersPanelPhotoLayerName();
    static const char* layersPanelDismissOperationsView() { return "layersPanelDismissOperationsView"; }
};
