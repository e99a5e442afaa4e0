#pragma once

#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"

#include <optional>

namespace ui {
class ImageView;
}

// A row that opens a submenu: the label with a chevron at its right. While the submenu is open the text and a
// template chevron take the accent colour.
class OGQSettingsMenuDrillDownCell : public OGQSettingsMenuLabelCellBase {
public:
    static std::shared_ptr<OGQSettingsMenuDrillDownCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuDrillDownCell"; }
    static std::string identifier() { return "SettingsMenuDrillDownIdentifier"; }
    // The label row's height at the width left beside the chevron.
    static double heightForText(const std::string& text, double width);

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color);
    bool submenuOpen() const { return submenuOpen_; }
    void setSubmenuOpen(bool open);
    void updateTextColor();
    // Shows the plain chevron again; the open flag stays until the menu sets it.
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& unselectedChevron() const { return unselectedChevron_; }
    const std::shared_ptr<ui::ImageView>& selectedChevron() const { return selectedChevron_; }

protected:
    friend class ui::View;
    OGQSettingsMenuDrillDownCell() = default;
    void setUpDrillDownCell(const ui::Rect& frame);

private:
    std::shared_ptr<ui::ImageView> unselectedChevron_;
    std::shared_ptr<ui::ImageView> selectedChevron_;
    bool submenuOpen_ = false;
    std::optional<ui::Color> accentColor_;
};
