/*
 * Builds a table row of five colour slots and turns taps and long presses on them into delegate
 * calls. A recogniser on each slot calls back into the cell, which derives the slot number from
 * the view's place among its siblings. enabledSwatches_ separates filled slots from empty ones,
 * while deleteMenuShown_ and indexOfdeletButton_ record which slot shows its delete badge. Those
 * two change together when the badge is hidden.
 */
#include "color/ui/themes/VoruzaColorSwatchTableCell.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/themes/VoruzaColorThemeRowLayout.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {

constexpr long kSlots = 5;
// The prototype's sizes, which the lists replace on the widths they know.
constexpr double kSlotSize = 60;
// At these sizes the row is 5 * 60 + 4 * 6 = 324 wide.
constexpr double kSlotSpacing = 6;
constexpr double kBadgeSize = 22;

// Wraps a member handler as a recogniser action. The cell is held weakly, since it owns the slots
// whose recognisers store the action; once the cell is gone the action does nothing. The cell must
// already be owned by a shared_ptr.
ui::GestureRecognizer::Action onCell(VoruzaColorSwatchTableCell& cell,
                                     void (VoruzaColorSwatchTableCell::*handler)(ui::GestureRecognizer&))
{
    std::weak_ptr<ui::View> weakCell = std::static_pointer_cast<ui::View>(cell.shared_from_this());
    return [weakCell, handler](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<VoruzaColorSwatchTableCell>(weakCell.lock())) {
            ((*self).*handler)(recognizer);
        }
    };
}

} // namespace

// Makes a cell without slots, for which cell() returns null at every number; prototype adds them.
std::shared_ptr<VoruzaColorSwatchTableCell>
VoruzaColorSwatchTableCell::initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<VoruzaColorSwatchTableCell>();
    cell->setUpCell(style, reuseIdentifier);
    return cell;
}

// Builds the slots and files their constraints by kind, so that a list can later change sizes and
// gaps without searching for them.
std::shared_ptr<VoruzaColorSwatchTableCell> VoruzaColorSwatchTableCell::prototype(const std::string& reuseIdentifier)
{
    using voruzacolor::pin;
    using voruzacolor::pinSize;
    using A = ui::LayoutAttribute;
    auto cell = initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier);
    const auto content = cell->contentView();
    // The slots are the only subviews of their container, so a slot's place among them is its number.
    auto container = ui::View::create();
    content->addSubview(container);
    pin(container, A::Leading, content, A::Leading);
    pin(container, A::Trailing, content, A::Trailing);
    pin(container, A::Top, content, A::Top);
    pin(container, A::Bottom, content, A::Bottom);
    const auto bundle = VoruzaColorAppModel::getFrameworkBundle();
    const cg::Image badgeBack = ui::imageNamed("swatch_delete_background", bundle);
    const cg::Image badgeMark = ui::imageNamed("swatch_delete_mark", bundle);
    std::shared_ptr<ui::View> previous;
    for (long i = 0; i < kSlots; ++i) {
        auto slot = ui::View::create();
        slot->setBackgroundColor(ui::Color{1, 1, 1, 1});
        slot->setAccessibilityLabel("swatchSlot" + std::to_string(i));
        container->addSubview(slot);
        // The background goes in before the mark, so the mark is drawn over it. The pair must stay
        // the slot's first two subviews, because setBadgeHidden looks only there.
        for (const cg::Image& image : {badgeBack, badgeMark}) {
            auto badge = ui::ImageView::create(image);
            badge->setHidden(true);
            slot->addSubview(badge);
            pinSize(badge, A::Width, kBadgeSize);
            pinSize(badge, A::Height, kBadgeSize);
            // Shifts the badge by a third of its size, about 7.3, up and to the right, so it
            // overhangs the slot's corner.
            pin(badge, A::Top, slot, A::Top, -kBadgeSize / 3);
            pin(badge, A::Trailing, slot, A::Trailing, kBadgeSize / 3);
        }
        // Width and height alternate in this list: slot i has its width at 2 * i and its height at
        // 2 * i + 1.
        cell->swatchheightWidthConstraints.push_back(pinSize(slot, A::Width, kSlotSize));
        cell->swatchheightWidthConstraints.push_back(pinSize(slot, A::Height, kSlotSize));
        cell->swatchCellVerticalConstraints.push_back(pin(slot, A::CenterY, container, A::CenterY));
        // The first slot has no left neighbour, so five slots give four gap constraints.
        if (previous) {
            cell->swatchCellHorizontalConstraints.push_back(pin(slot, A::Leading, previous, A::Trailing, kSlotSpacing));
        }
        // Only the middle slot, number 2, is tied to the container horizontally; the others follow
        // through the gaps. At the default sizes the centres lie at -132, -66, 0, 66 and 132 from
        // the middle.
        if (i == kSlots / 2) {
            pin(slot, A::CenterX, container, A::CenterX);
        }
        cell->slots_.push_back(slot);
        previous = slot;
    }
    // Comes last because it attaches recognisers to the slots collected above.
    cell->awakeFromNib();
    return cell;
}

// Null for a number outside the row and for a slot view that no longer exists.
std::shared_ptr<ui::View> VoruzaColorSwatchTableCell::cell(long slot) const
{
    return slot >= 0 && slot < static_cast<long>(slots_.size()) ? slots_[static_cast<std::size_t>(slot)].lock()
                                                                : nullptr;
}

void VoruzaColorSwatchTableCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    for (const auto& weakSlot : slots_) {
        if (auto slot = weakSlot.lock()) {
            addGestureRecognizerToSwatch(slot);
        }
    }
    // With a count of 0 long presses show no badge until the count is raised.
    enabledSwatches_ = 0;
    deleteMenuShown_ = false;
    indexOfdeletButton_ = kNoSlot;
}

// Adds a fresh tap and long-press pair on each call, so call it once per slot.
void VoruzaColorSwatchTableCell::addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& view)
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "themeTapHandle:", onCell(*this, &VoruzaColorSwatchTableCell::themeTapHandle));
    view->addGestureRecognizer(tap);
    auto press = ui::LongPressGestureRecognizer::create();
    press->setMinimumPressDuration(0.5);
    press->addTarget(this, "longPressHandle:", onCell(*this, &VoruzaColorSwatchTableCell::longPressHandle));
    view->addGestureRecognizer(press);
}

void VoruzaColorSwatchTableCell::themeTapHandle(ui::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    if (!view) {
        return;
    }
    const long index = voruzacolor::indexAmongSiblings(*view);
    // A tap on an empty slot closes an open badge; a tap on a filled slot leaves it open. The
    // delegate hears of both, so it has to check the index against its own colours.
    if (index >= static_cast<long>(enabledSwatches_) && deleteMenuShown_) {
        hideDeleteIcon();
    }
    if (auto d = delegate()) {
        d->colorSwatchTappedForCell(*this, index);
    }
}

void VoruzaColorSwatchTableCell::longPressHandle(ui::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    // A long press reports further states as the finger moves and lifts. Without this check the
    // next report would find the badge open and close it again.
    if (recognizer.state() != ui::GestureRecognizerState::Began || !view) {
        return;
    }
    const long index = voruzacolor::indexAmongSiblings(*view);
    // While a badge is open, a long press on any slot only closes it; a second press is needed to
    // open another.
    if (deleteMenuShown_) {
        hideDeleteIcon();
        return;
    }
    if (index < 0 || index >= static_cast<long>(enabledSwatches_)) {
        return;
    }
    setBadgeHidden(index, false);
    indexOfdeletButton_ = index;
    if (auto d = delegate()) {
        // Set before the call, so the delegate already finds the menu open and may close it with
        // hideDeleteIcon.
        deleteMenuShown_ = true;
        d->deleteButtonClickedForCell(*this, index);
    }
}

void VoruzaColorSwatchTableCell::hideDeleteIcon()
{
    // Needs the stored index, so it runs before the index is reset.
    setBadgeHidden(static_cast<long>(indexOfdeletButton_), true);
    indexOfdeletButton_ = kNoSlot;
    deleteMenuShown_ = false;
}

void VoruzaColorSwatchTableCell::setBadgeHidden(long slot, bool hidden)
{
    auto view = cell(slot);
    if (!view) {
        return;
    }
    const auto& parts = view->subviews();
    // Stops after two subviews and skips anything that is not an image view, so other content in a
    // slot keeps its visibility.
    for (std::size_t i = 0; i < parts.size() && i < 2; ++i) {
        if (std::dynamic_pointer_cast<ui::ImageView>(parts[i])) {
            parts[i]->setHidden(hidden);
        }
    }
}
