#pragma once

#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Geometry.h"

namespace ui {
class View;
}

// The comment panel's metrics, shared by the badge, the panel, its sources and its cells.
class VoruzaPublishCommentsConstants {
public:
    // 380 on a tablet; on a phone, or a device that reports no idiom, the main screen's width.
    [[nodiscard]] static double panelWidth();
    [[nodiscard]] static double thumbnailWidth() { return panelWidth() - 50; }
    [[nodiscard]] static double textHorizontalInset() { return 26; }
    // Seconds of the cells' fade-in.
    [[nodiscard]] static double fadeDuration() { return 0.3; }
};

// The comment widgets' fonts, divider and frame helper.
class VoruzaPublishViewConstants {
public:
    [[nodiscard]] static cg::Font uiNormalFontWithSize(double size);
    [[nodiscard]] static cg::Font uiBoldFontWithSize(double size);
    [[nodiscard]] static cg::Font uiMediumFontWithSize(double size);
    [[nodiscard]] static cg::Font uiLightFontWithSize(double size);
    [[nodiscard]] static cg::Font uiItalicFontWithSize(double size);
    [[nodiscard]] static ui::Color dividerColor();
    [[nodiscard]] static double dividerSize() { return 1; }
    // The main screen's bounds, turned a quarter when the view's orientation and the bounds' shape disagree.
    [[nodiscard]] static ui::Rect appFrameWithReferenceView(const ui::View& view);
};
