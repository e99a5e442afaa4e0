#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// The row under the usage switch: a grey paragraph and, under it, a short action text in the accent colour.
// Selecting the row is the menu's business.
class OGQSettingsMenuUsageLearnMoreCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuUsageLearnMoreCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuUsageLearnMoreCell"; }
    static std::string identifier() { return "settingsMenuUsageLearnMoreCell"; }
    static cg::TextAttributes textAttributes();
    static cg::TextAttributes actionAttributes(const ui::Color& color);
    // Both texts wrapped at the width less the about menu's inset, each in whole points, and 30 more.
    static double heightForText(const std::string& text, const std::string& actionText, double width);

    void setText(const std::string& text, const std::string& actionText);
    double leftInset() const { return leftInset_; }
    void setLeftInset(double inset);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // Used from the next setText:actionText: on.
    void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }

    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::Label>& learnMoreLabel() const { return learnMoreLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuUsageLearnMoreCell() = default;

private:
    std::optional<ui::Color> accentColor_;
    double leftInset_ = 0;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Label> learnMoreLabel_;
};
