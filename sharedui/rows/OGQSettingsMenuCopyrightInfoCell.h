#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

// The about menu's small grey copyright paragraph.
class OGQSettingsMenuCopyrightInfoCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuCopyrightInfoCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuCopyrightInfoCell"; }
    static std::string identifier() { return "OGQSettingsMenuCopyrightInfoCell"; }
    static cg::TextAttributes textAttributes();
    // The text wrapped at the width less the about menu's inset, in whole points, and 30 more.
    static double heightForText(const std::string& text, double width);

    void setText(const std::string& text);

    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuCopyrightInfoCell() = default;

private:
    std::shared_ptr<ui::Label> descriptionLabel_;
};
