#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

// The plain text row of the settings menus: a multi-line label over a divider that lies just below the row,
// as the line between it and the next one.
class OGQSettingsMenuLabelCellBase : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuLabelCellBase> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuLabelCellBase"; }
    static std::string identifier() { return "OGQSettingsMenuLabelCellBaseIdentifier"; }
    // The text wrapped at the width in the row's font, with the vertical inset above and below, in whole points.
    static double heightForText(const std::string& text, double width);

    void prepareForReuse() override;
    ui::Rect labelFrame(const ui::Rect& rect) const { return {leftInset_, 0, rect.width(), rect.height()}; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const ui::Color& textColor() const { return textColor_; }
    void setTextColor(ui::Color color);
    double leftInset() const { return leftInset_; }
    // Rows that lay out more than the label follow the inset in theirs.
    virtual void setLeftInset(double inset);
    bool dividerHidden() const { return dividerHidden_; }
    void setDividerHidden(bool hidden);
    bool dividerIgnoresInset() const { return dividerIgnoresInset_; }
    void setDividerIgnoresInset(bool ignores);
    void updateLayout();

    const std::shared_ptr<ui::Label>& cellLabel() const { return cellLabel_; }
    const std::shared_ptr<ui::View>& bottomDivider() const { return bottomDivider_; }

protected:
    friend class ui::View;
    OGQSettingsMenuLabelCellBase() = default;
    // What initWithFrame: builds; subclasses call it from theirs.
    void setUpLabelCell(const ui::Rect& frame);

private:
    std::string text_;
    ui::Color textColor_ = OGQSettingsConstants::textColor();
    double leftInset_ = 0;
    bool dividerHidden_ = false;
    bool dividerIgnoresInset_ = false;
    std::shared_ptr<ui::Label> cellLabel_;
    std::shared_ptr<ui::View> bottomDivider_;
};
