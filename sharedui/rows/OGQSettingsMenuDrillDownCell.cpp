/*
 * Builds a label row with two chevrons in the same spot, a plain one and a template one that takes
 * a tint, and shows one at a time. The open flag and the accent colour arrive in either order, so
 * both setters go through updateTextColor, which combines them. The setters use the label and
 * chevrons unchecked, so the set-up has to run first, as initWithFrame sees to.
 */
#include "sharedui/rows/OGQSettingsMenuDrillDownCell.h"

#include "platform/ui/controls/ImageView.h"
#include "sharedui/base/OGQResources.h"

namespace {

constexpr const char* kChevron = "settings_chevron_right.png";
constexpr double kChevronRightInset = 13;

} // namespace

std::shared_ptr<OGQSettingsMenuDrillDownCell> OGQSettingsMenuDrillDownCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuDrillDownCell>();
    cell->setUpDrillDownCell(frame);
    return cell;
}

void OGQSettingsMenuDrillDownCell::setUpDrillDownCell(const ui::Rect& frame)
{
    // Comes first because the base set-up gives the row its frame and label.
    setUpLabelCell(frame);
    unselectedChevron_ = ui::ImageView::create(OGQResources::imageNamed(kChevron));
    selectedChevron_ = ui::ImageView::create(OGQResources::templateImageNamed(kChevron));
    selectedChevron_->setRenderingMode(ui::ImageRenderingMode::AlwaysTemplate);
    for (const auto& chevron : {unselectedChevron_, selectedChevron_}) {
        const cg::Size size = chevron->image().size();
        // Right-aligned and centred: in a 320 by 44 row an 8 by 12 chevron gets x = 320 - 8 - 13 =
        // 299 and y = (44 - 12) / 2 = 16.
        chevron->setFrame({frame.width() - size.width - kChevronRightInset, (frame.height() - size.height) / 2,
                           size.width, size.height});
        chevron->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);
        contentView()->addSubview(chevron);
    }
    selectedChevron_->setHidden(true);
}

// Keeps the 13 point gap on both sides of the chevron out of the text width: with an 8 point
// chevron, 320 becomes 320 - (8 + 26) = 286.
double OGQSettingsMenuDrillDownCell::heightForText(const std::string& text, double width)
{
    const double chevron = OGQResources::imageNamed(kChevron).size().width;
    return OGQSettingsMenuLabelCellBase::heightForText(text, width - (chevron + 2 * kChevronRightInset));
}

void OGQSettingsMenuDrillDownCell::setAccentColor(std::optional<ui::Color> color)
{
    // Two empty optionals compare equal too, so clearing a colour that was never set does nothing.
    if (color == accentColor_)
        return;
    accentColor_ = std::move(color);
    selectedChevron_->setTintColor(accentColor_);
    updateTextColor();
}

void OGQSettingsMenuDrillDownCell::setSubmenuOpen(bool open)
{
    // There is no early return for an unchanged flag: prepareForReuse puts back the plain look but
    // leaves the flag, so a reused open row needs setSubmenuOpen(true) to do its work again.
    submenuOpen_ = open;
    updateTextColor();
    unselectedChevron_->setHidden(open);
    selectedChevron_->setHidden(!open);
}

void OGQSettingsMenuDrillDownCell::updateTextColor()
{
    // Without an accent colour yet an open row keeps the plain text colour.
    setTextColor(submenuOpen_ && accentColor_ ? *accentColor_ : OGQSettingsConstants::textColor());
}

void OGQSettingsMenuDrillDownCell::prepareForReuse()
{
    OGQSettingsMenuLabelCellBase::prepareForReuse();
    unselectedChevron_->setHidden(false);
    selectedChevron_->setHidden(true);
}
