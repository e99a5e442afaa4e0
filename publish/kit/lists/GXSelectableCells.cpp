/*
 * Fills and lays out two kinds of list row, one with a check mark and one with a switch. Giving a
 * cell its object leads to itemDidChange, which casts the item to the row type it expects and
 * copies text and starting state into the views. The check row hands that state to setSelected,
 * and updateSelectedState then picks colour and mark together. layoutSubviews lets the base class
 * place its views first and then moves them to fixed offsets.
 */
#include "publish/kit/lists/GXSelectableCells.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "publish/kit/lists/GXSelectableItems.h"

namespace {

const cg::Color kChosenBlue{0, 83 / 255.0, 221 / 255.0, 1};
const cg::Color kRowGrey{74 / 255.0, 78 / 255.0, 84 / 255.0, 1};
// How far a long title shrinks before its tail is cut.
constexpr double kMinimumTitleScale = 0.5;

std::shared_ptr<ui::ImageView> insertedBackground(ui::View& content)
{
    auto background = ui::ImageView::create();
    content.insertSubview(background, 0);
    return background;
}

// The content view can be narrower than the cell around it, so views on the right are measured
// from the superview's width. Without a superview the content's own width serves.
double superviewWidth(const ui::View& content)
{
    return content.superview() ? content.superview()->bounds().width() : content.bounds().width();
}

} // namespace

std::shared_ptr<GXCheckSelectableCell> GXCheckSelectableCell::create(const std::string& reuseIdentifier)
{
    auto cell = make<GXCheckSelectableCell>();
    cell->setUpKitCell(ui::TableViewCellStyle::Default, reuseIdentifier);
    return cell;
}

std::shared_ptr<ui::ImageView> GXCheckSelectableCell::bgView()
{
    if (!bgView_) {
        bgView_ = insertedBackground(*contentView());
    }
    return bgView_;
}

void GXCheckSelectableCell::itemDidChange()
{
    // An item of another type, or none, ends here and leaves the label and the selection as they
    // were.
    auto row = std::dynamic_pointer_cast<GXCheckSelectableItem>(item());
    if (!row) {
        return;
    }
    auto label = textLabel();
    label->setText(row->text);
    label->setFont(cg::Font::boldSystemFont(16));
    label->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kMinimumTitleScale);
    setSelected(row->isDefaultOn());
}

void GXCheckSelectableCell::setSelected(bool selected)
{
    // The base stores the state first, because updateSelectedState reads it back through
    // isSelected().
    GXTableViewCell::setSelected(selected, false);
    updateSelectedState();
}

// The colour setters only store their value, so a new colour shows the next time this runs.
void GXCheckSelectableCell::updateSelectedState()
{
    if (isSelected()) {
        textLabel()->setTextColor(selectedTextColor_.value_or(kChosenBlue));
        setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    } else {
        textLabel()->setTextColor(textColor_.value_or(kRowGrey));
        setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
}

void GXCheckSelectableCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    const auto& content = contentView();
    bgView()->setFrame({10, 0, 300, GXCheckSelectableCell::rowHeightForObject(item())});
    auto label = textLabel();
    // The x from the base layout is read before the frame is replaced, and it counts in the width:
    // with x at 15 in a 320-point content view the label starts at 21 and is 320 - 15 - 21 = 284
    // wide.
    const double baseX = label->frame().minX();
    label->setFrame({21, 10, content->bounds().width() - baseX - 21, content->bounds().height() - 20});
    if (auto accessory = accessoryView()) {
        // In a 320-point cell this runs from 282 to 295.
        accessory->setFrame({superviewWidth(*content) - 38, 17, 13, 14});
    }
}

std::shared_ptr<GXServiceShareCell> GXServiceShareCell::create(const std::string& reuseIdentifier)
{
    auto cell = make<GXServiceShareCell>();
    cell->setUpKitCell(ui::TableViewCellStyle::Default, reuseIdentifier);
    return cell;
}

std::shared_ptr<ui::ImageView> GXServiceShareCell::bgView()
{
    if (!bgView_) {
        bgView_ = insertedBackground(*contentView());
    }
    return bgView_;
}

std::shared_ptr<ui::Switch> GXServiceShareCell::selectedSwitch()
{
    if (!switch_) {
        switch_ = ui::Switch::create();
        contentView()->addSubview(switch_);
    }
    return switch_;
}

void GXServiceShareCell::itemDidChange()
{
    auto row = std::dynamic_pointer_cast<GXServiceShareItem>(item());
    if (!row) {
        return;
    }
    textLabel()->setText(row->text);
    textLabel()->setFont(cg::Font::boldSystemFont(16));
    textLabel()->setTextColor(kRowGrey);
    imageView()->setImage(row->image);
    selectedSwitch()->setOn(row->isDefaultOn(), false);
}

void GXServiceShareCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    const auto& content = contentView();
    bgView()->setFrame({11, 0, 299, 46});
    imageView()->setFrame({22, 14, 17, 17});
    const ui::Rect text = textLabel()->frame();
    // The icon's frame must be set first, since the title starts 8 points past it: 22 + 17 + 8 =
    // 47.
    textLabel()->setFrame({imageView()->frame().maxX() + 8, text.minY(), text.width(), text.height()});
    selectedSwitch()->setFrame({superviewWidth(*content) - 100, 9, 78, 27});
}
