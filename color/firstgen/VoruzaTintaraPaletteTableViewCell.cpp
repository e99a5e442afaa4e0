/*
 * Builds a palette row in code, returns it to its closed, blank state for reuse and reports the
 * delete button to the delegate. create keeps a fixed order: build makes the subviews and the two
 * stored constraints, then awakeFromNib runs prepareForReuse, which uses those constraints
 * unchecked. Nothing here opens a row; that is done from outside, by changing the constants of the
 * exposed constraints. The subviews are held weakly and live through the content view.
 */
#include "color/firstgen/VoruzaTintaraPaletteTableViewCell.h"

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace {

const cg::Color kPaletteTableViewCellWhite{1, 1, 1, 1};
const cg::Color kPaletteTableViewCellText{0.24, 0.24, 0.26, 1};
const cg::Color kSubtle{0.55, 0.55, 0.58, 1};
const cg::Color kDelete{1, 0.231, 0.188, 1};
// The storyboard's row: 330 wide and 91 high, the labels over a 55-point strip.
constexpr double kRowWidth = 330;
constexpr double kRowHeight = 91;
constexpr double kStripTop = 36;

// Pins one attribute of item and activates the constraint at once, so both views must already be
// in the same tree. With a null toItem the multiplier is 0 and the constant alone is the size.
// Only item gives up its autoresizing mask; toItem keeps its own.
ui::LayoutConstraintPtr constrain(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute,
                                  const std::shared_ptr<ui::View>& toItem, ui::LayoutAttribute toAttribute,
                                  double constant)
{
    item->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto constraint = ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, toItem, toAttribute,
                                                   toItem ? 1.0 : 0.0, constant);
    constraint->setActive(true);
    return constraint;
}

} // namespace

std::shared_ptr<VoruzaTintaraPaletteTableViewCell> VoruzaTintaraPaletteTableViewCell::create(const std::string& id)
{
    auto cell = make<VoruzaTintaraPaletteTableViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, id);
    cell->build();
    cell->awakeFromNib();
    return cell;
}

void VoruzaTintaraPaletteTableViewCell::build()
{
    using A = ui::LayoutAttribute;
    setFrame({0, 0, kRowWidth, kRowHeight});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = contentView();

    auto name = ui::Label::create({12, 4, kRowWidth - 24, 18});
    name->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    name->setFont(VoruzaTintaraViewConstants::uiRegularFontWithSize(14));
    name->setTextColor(kPaletteTableViewCellText);
    content->addSubview(name);
    name_ = name;
    auto author = ui::Label::create({12, 20, kRowWidth - 24, 14});
    author->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    author->setFont(VoruzaTintaraViewConstants::uiLightFontWithSize(11));
    author->setTextColor(kSubtle);
    content->addSubview(author);
    author_ = author;

    // Beneath the strip: the delete button in the part an open row uncovers.
    auto choice = ui::View::create();
    choice->setBackgroundColor(cg::Color{0.93, 0.93, 0.94, 1});
    auto remove = ui::Button::buttonWithType(ui::ButtonType::Custom);
    remove->setBackgroundColor(kDelete);
    remove->setTitle(tintara::localizedString("IDS_BUTTON_DELETE_THEME"), ui::ControlStateNormal);
    remove->setTitleColor(kPaletteTableViewCellWhite, ui::ControlStateNormal);
    remove->titleLabel()->setFont(VoruzaTintaraViewConstants::uiBoldFontWithSize(14));
    // The cell owns the button through its content view, so the action may refer back to it only
    // weakly.
    std::weak_ptr<VoruzaTintaraPaletteTableViewCell> weak =
        std::static_pointer_cast<VoruzaTintaraPaletteTableViewCell>(shared_from_this());
    remove->addTarget(ns::Selector(this, "buttonDeleteCell:",
                                   [weak] {
                                       if (auto self = weak.lock())
                                           self->buttonDeleteCell();
                                   }),
                      ui::ControlEventTouchUpInside);
    choice->addSubview(remove);
    // Inside the 264 points an open row uncovers, whatever the row's width.
    constrain(remove, A::Trailing, choice, A::Trailing, -16);
    // 264 - 32 = 232 points wide; with the 16 points on the trailing side, this leaves 16 on the
    // leading side of the uncovered part.
    constrain(remove, A::Width, nullptr, A::NotAnAttribute, kOpenTrailing - 32);
    constrain(remove, A::Top, choice, A::Top, 8);
    constrain(remove, A::Bottom, choice, A::Bottom, -8);
    content->addSubview(choice);
    constrain(choice, A::Leading, content, A::Leading, 0);
    constrain(choice, A::Trailing, content, A::Trailing, 0);
    constrain(choice, A::Top, content, A::Top, kStripTop);
    constrain(choice, A::Bottom, content, A::Bottom, 0);
    choice_ = choice;
    delete_ = remove;

    // Added after the choice view and therefore drawn over it: a closed strip covers the delete
    // button completely.
    auto strip = ui::View::create();
    content->addSubview(strip);
    strip_ = strip;
    constrain(strip, A::Leading, content, A::Leading, 0);
    constrain(strip, A::Top, content, A::Top, kStripTop);
    constrain(strip, A::Bottom, content, A::Bottom, 0);
    // The content view keeps its own frame: only the strip is placed by constraints.
    trailing_ = ui::LayoutConstraint::create(content, A::Trailing, ui::LayoutRelation::Equal, strip, A::Trailing, 1,
                                             kClosedTrailing);
    // The content's trailing edge equals the strip's plus the constant, so a larger constant
    // shortens the strip. In a 330-point row, 0 gives it the full width and 264 leaves 66.
    trailing_->setActive(true);
    std::shared_ptr<ui::View> previous;
    // The bars form a chain, each starting where the one before ends. Closed, the first takes 66
    // of 330 points and the other four share 264, again 66 each; open, the first takes 13 of 66
    // and the others get 13.25 each.
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        auto bar = ui::View::create();
        bar->setBackgroundColor(kPaletteTableViewCellWhite);
        strip->addSubview(bar);
        constrain(bar, A::Top, strip, A::Top, 0);
        constrain(bar, A::Bottom, strip, A::Bottom, 0);
        constrain(bar, A::Leading, previous ? previous : strip, previous ? A::Trailing : A::Leading, 0);
        // The first bar has a width of its own and the third to fifth copy the second. The second
        // gets none here: its width follows from the space left over.
        if (i == 0)
            firstWidth_ = constrain(bar, A::Width, nullptr, A::NotAnAttribute, kClosedFirstWidth);
        else if (i > 1)
            constrain(bar, A::Width, swatches_[1].lock(), A::Width, 0);
        // Stored before the next turn, since the later bars look up the second one through this
        // array.
        swatches_[i] = bar;
        previous = bar;
    }
    // Closes the chain at the strip's end; without it nothing would determine the width the last
    // four bars share.
    constrain(previous, A::Trailing, strip, A::Trailing, 0);
}

std::shared_ptr<ui::View> VoruzaTintaraPaletteTableViewCell::viewSwatch(int number) const
{
    // Numbers start at 1, so 1 reads index 0 and 5 reads index 4; 0, 6 or a negative number gives
    // null.
    return number >= 1 && number <= 5 ? swatches_[std::size_t(number - 1)].lock() : nullptr;
}

void VoruzaTintaraPaletteTableViewCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    prepareForReuse();
}

// Resets what an earlier theme or an open row left behind. The delegate is kept, so a reused row
// goes on reporting to the same one.
void VoruzaTintaraPaletteTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    for (auto& swatch : swatches_)
        if (auto bar = swatch.lock())
            bar->setBackgroundColor(kPaletteTableViewCellWhite);
    firstWidth_->setConstant(kClosedFirstWidth);
    trailing_->setConstant(kClosedTrailing);
    if (auto label = author_.lock())
        label->setText("");
    if (auto label = name_.lock())
        label->setText("");
    if (auto button = delete_.lock())
        button->setHidden(false);
    // The choice view is hidden as well as covered, so opening a row takes more than the two
    // constants: it must also be shown again.
    if (auto choice = choice_.lock())
        choice->setHidden(true);
}

void VoruzaTintaraPaletteTableViewCell::buttonDeleteCell()
{
    // The locked pointers keep the delegate and the button alive during the call, even if the row
    // is removed by it. A delegate that does not declare the operation, as is the default, leaves
    // the tap without effect.
    auto d = delegate_.lock();
    auto button = delete_.lock();
    if (d && button && d->implementsButtonThemeDelete())
        d->buttonThemeDelete(*this, *button);
}
