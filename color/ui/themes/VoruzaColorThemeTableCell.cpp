/*
 * Turns the touches on a theme row into delegate calls and changes nothing in the row itself.
 * prototype() builds the views, stores them as outlets, connects the buttons and then runs
 * awakeFromNib(), which attaches the recognisers. A gesture travels from its recogniser through
 * onCell() to a handler, which passes it to the delegate with the cell or a patch number. The
 * delegate is held weakly, so without one the touches are dropped.
 */
#include "color/ui/themes/VoruzaColorThemeTableCell.h"

#include "color/ui/themes/VoruzaColorThemeRowLayout.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {

// A recogniser's action on the cell, which it does not keep alive.
ui::GestureRecognizer::Action onCell(VoruzaColorThemeTableCell& cell,
                                     void (VoruzaColorThemeTableCell::*handler)(ui::GestureRecognizer&))
{
    // shared_from_this() needs a cell that a shared_ptr already owns, so recognisers cannot be
    // attached in the constructor. A strong capture would make a cycle, since the cell holds the
    // view, the view its recogniser and the recogniser this action.
    std::weak_ptr<ui::View> weakCell = std::static_pointer_cast<ui::View>(cell.shared_from_this());
    return [weakCell, handler](ui::GestureRecognizer& recognizer) {
        // Casting an expired lock() gives null, so a gesture that outlives the cell does nothing.
        if (auto self = std::static_pointer_cast<VoruzaColorThemeTableCell>(weakCell.lock())) {
            ((*self).*handler)(recognizer);
        }
    };
}

} // namespace

std::shared_ptr<VoruzaColorThemeTableCell> VoruzaColorThemeTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                                    const std::string& reuseIdentifier)
{
    auto cell = make<VoruzaColorThemeTableCell>();
    cell->setUpCell(style, reuseIdentifier);
    return cell;
}

std::shared_ptr<VoruzaColorThemeTableCell> VoruzaColorThemeTableCell::prototype(const std::string& reuseIdentifier)
{
    auto cell = initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier);
    // The order of the keys matters: the first button becomes editButton below and the second
    // deleteButton.
    auto outlets = voruzacolor::buildThemeRow(*cell, "THEME_ROW_EDIT", "THEME_ROW_DELETE");
    cell->backGroundEmptyView = outlets.backGroundEmptyView;
    cell->expandedTheme = outlets.expandedTheme;
    cell->swatches = outlets.swatches;
    cell->themeConstraint_ = outlets.themeConstraint;
    cell->themeTitleLabel = outlets.themeTitleLabel;
    cell->themeAuthorLabel = outlets.themeAuthorLabel;
    cell->editButton = outlets.firstButton;
    cell->deleteButton = outlets.secondButton;
    // The cell owns both buttons, so their actions hold it weakly for the same reason as in
    // onCell().
    std::weak_ptr<VoruzaColorThemeTableCell> weak = cell;
    cell->editButton->addTarget(ns::Selector(cell.get(), "editButtonClicked:",
                                             [weak] {
                                                 if (auto self = weak.lock()) {
                                                     self->editButtonClicked();
                                                 }
                                             }),
                                ui::ControlEventTouchUpInside);
    cell->deleteButton->addTarget(ns::Selector(cell.get(), "deleteButtonClicked:",
                                               [weak] {
                                                   if (auto self = weak.lock()) {
                                                       self->deleteButtonClicked();
                                                   }
                                               }),
                                  ui::ControlEventTouchUpInside);
    // Has to come last: awakeFromNib() skips outlets that are still empty, and the row would then
    // ignore gestures.
    cell->awakeFromNib();
    return cell;
}

void VoruzaColorThemeTableCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    // A cell from initWithStyle() alone has no outlets and gets no recognisers. Run this once per
    // cell, as another call would attach a second set and report each gesture twice.
    if (backGroundEmptyView) {
        addGestureRecognizerToBackGroundView(backGroundEmptyView);
    }
    if (expandedTheme) {
        addGestureRecognizerToTheme(expandedTheme);
    }
    for (const auto& swatch : swatches) {
        addGestureRecognizerToSwatch(swatch);
    }
}

void VoruzaColorThemeTableCell::addGestureRecognizerToBackGroundView(const std::shared_ptr<ui::View>& view)
{
    // The background lies behind the strip as its sibling, so this tap is reached only on the part
    // that an open strip uncovers.
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "bcViewTapHandle:", onCell(*this, &VoruzaColorThemeTableCell::bcViewTapHandle));
    view->addGestureRecognizer(tap);
}

void VoruzaColorThemeTableCell::addGestureRecognizerToTheme(const std::shared_ptr<ui::View>& view)
{
    // Each direction gets its own recogniser and handler, so the handlers need not ask which way
    // the finger went.
    auto left = ui::SwipeGestureRecognizer::create();
    left->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
    left->setNumberOfTouchesRequired(1);
    left->setDelegate(voruzacolor::swipesAlongsideScrolling());
    left->addTarget(this, "themeSwipeHandleLeft:", onCell(*this, &VoruzaColorThemeTableCell::themeSwipeHandleLeft));
    view->addGestureRecognizer(left);
    auto right = ui::SwipeGestureRecognizer::create();
    right->setDirection(ui::SwipeGestureRecognizerDirectionRight);
    right->setNumberOfTouchesRequired(1);
    right->setDelegate(voruzacolor::swipesAlongsideScrolling());
    right->addTarget(this, "themeSwipeHandleRight:", onCell(*this, &VoruzaColorThemeTableCell::themeSwipeHandleRight));
    view->addGestureRecognizer(right);
}

void VoruzaColorThemeTableCell::addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& view)
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "themeTapHandle:", onCell(*this, &VoruzaColorThemeTableCell::themeTapHandle));
    view->addGestureRecognizer(tap);
}

void VoruzaColorThemeTableCell::themeSwipeHandleLeft(ui::GestureRecognizer&)
{
    // The strip does not move here; the delegate does that through themeConstraint().
    if (auto d = delegate()) {
        d->cellSelected(true, *this);
    }
}

void VoruzaColorThemeTableCell::themeSwipeHandleRight(ui::GestureRecognizer&)
{
    if (auto d = delegate()) {
        d->cellSelected(false, *this);
    }
}

void VoruzaColorThemeTableCell::themeTapHandle(ui::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    if (!view) {
        return;
    }
    // The number is the patch's place among the strip's subviews, not in swatches: the third patch
    // gives 2 as long as the five patches stay first and in order. A patch without a superview is
    // reported as -1.
    const long index = voruzacolor::indexAmongSiblings(*view);
    if (auto d = delegate()) {
        d->swatchTappedForCell(*this, index);
    }
}

void VoruzaColorThemeTableCell::bcViewTapHandle(ui::GestureRecognizer&)
{
    if (auto d = delegate()) {
        // No cell is passed, so the delegate cannot tell from this call which row was tapped.
        d->bcViewTapped();
    }
}

void VoruzaColorThemeTableCell::editButtonClicked()
{
    if (auto d = delegate()) {
        d->editButtonClickedForCell(*this);
    }
}

void VoruzaColorThemeTableCell::deleteButtonClicked()
{
    // The row stays as it is; removing the theme is up to the delegate. The local pointer keeps
    // the delegate alive until the call returns.
    if (auto d = delegate()) {
        d->deleteButtonClickedForCell(*this);
    }
}
