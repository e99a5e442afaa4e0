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

// The about menu's invitation to review the application, in the accent colour; the menu handles the tap.
class OGQSettingsMenuSubmitReviewCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuSubmitReviewCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuSubmitReviewCell"; }
    static std::string identifier() { return "settingsMenuSubmitReviewCell"; }
    // The prompt's format, "%@" for the application's name.
    static std::string appStoreReviewLink();
    static cg::TextAttributes actionAttributes(const ui::Color& color);
    static double heightForActionTextWithAppName(const std::string& appName, double width);

    void setAppName(const std::string& appName);
    double leftInset() const { return leftInset_; }
    void setLeftInset(double inset);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // Used from the next setAppName on.
    void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }

    const std::shared_ptr<ui::Label>& submitReviewLabel() const { return submitReviewLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuSubmitReviewCell() = default;

private:
    std::shared_ptr<ui::Label> submitReviewLabel_;
    std::optional<ui::Color> accentColor_;
    double leftInset_ = 0;
};
