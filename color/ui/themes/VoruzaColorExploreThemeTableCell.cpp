/*
 * Builds the row for one explore theme, turns touches on it into delegate calls, and runs the
 * confirmation shown after a copy. A prototype is laid out first, then gets its button actions,
 * and last its recognisers and hidden confirmation label in awakeFromNib, which relies on the
 * outlets being filled by then. The touch handlers decide nothing themselves: they pass the row,
 * or a swatch's position, to the delegate if it still exists. The confirmation is a chain of fade
 * in, wait and fade out, each step started by the end of the one before.
 */
#include "color/ui/themes/VoruzaColorExploreThemeTableCell.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorDeferred.h"
#include "color/ui/themes/VoruzaColorThemeRowLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "platform/foundation/text/Format.h"
#include "platform/graphics/Text.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <algorithm>

namespace {

// Wraps a member function as a recogniser action. The recogniser belongs to a view inside the
// cell, so a strong pointer to the cell would form a cycle; with the weak one, an action that
// fires after the cell is gone does nothing.
ui::GestureRecognizer::Action onCell(VoruzaColorExploreThemeTableCell& cell,
                                     void (VoruzaColorExploreThemeTableCell::*handler)(ui::GestureRecognizer&))
{
    // shared_from_this needs a cell already owned by a shared pointer, so recognisers cannot be
    // added from the constructor. The downcast on firing is valid because the pointer was taken
    // from a cell of this class.
    std::weak_ptr<ui::View> weakCell = std::static_pointer_cast<ui::View>(cell.shared_from_this());
    return [weakCell, handler](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<VoruzaColorExploreThemeTableCell>(weakCell.lock())) {
            ((*self).*handler)(recognizer);
        }
    };
}

// The same weak arrangement for buttons, whose handlers take no argument. The raw pointer only
// names the target; the call itself goes through the weak pointer.
ns::Selector buttonAction(const std::shared_ptr<VoruzaColorExploreThemeTableCell>& cell, const char* name,
                          void (VoruzaColorExploreThemeTableCell::*handler)())
{
    std::weak_ptr<VoruzaColorExploreThemeTableCell> weak = cell;
    return ns::Selector(cell.get(), name, [weak, handler] {
        if (auto self = weak.lock()) {
            ((*self).*handler)();
        }
    });
}

} // namespace

std::shared_ptr<VoruzaColorExploreThemeTableCell>
VoruzaColorExploreThemeTableCell::initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<VoruzaColorExploreThemeTableCell>();
    cell->setUpCell(style, reuseIdentifier);
    return cell;
}

std::shared_ptr<VoruzaColorExploreThemeTableCell> VoruzaColorExploreThemeTableCell::prototype()
{
    auto cell = initWithStyle(ui::TableViewCellStyle::Default, kReuseIdentifier);
    auto outlets = voruzacolor::buildThemeRow(*cell, "THEME_ROW_EDIT", "THEME_ROW_COPY");
    cell->backGroundEmptyView = outlets.backGroundEmptyView;
    cell->expandedTheme = outlets.expandedTheme;
    cell->swatches = outlets.swatches;
    // Stored weakly, so themeConstraint() can return null and its callers have to test for that.
    cell->themeConstraint_ = outlets.themeConstraint;
    cell->themeTitleLabel = outlets.themeTitleLabel;
    cell->themeAuthorLabel = outlets.themeAuthorLabel;
    cell->editButton = outlets.firstButton;
    cell->themeCopyButton = outlets.secondButton;
    // Both buttons are used without a null test, so buildThemeRow has to supply them.
    cell->editButton->addTarget(
        buttonAction(cell, "editButtonClicked:", &VoruzaColorExploreThemeTableCell::editButtonClicked),
        ui::ControlEventTouchUpInside);
    cell->themeCopyButton->addTarget(
        buttonAction(cell, "copyButtonClicked:", &VoruzaColorExploreThemeTableCell::copyButtonClicked),
        ui::ControlEventTouchUpInside);
    // Has to come after the outlets are assigned: awakeFromNib skips outlets that are null, and
    // called earlier it would leave the row without gestures and the label without a parent.
    cell->awakeFromNib();
    return cell;
}

VoruzaColorExploreThemeTableCell::~VoruzaColorExploreThemeTableCell()
{
    // Drops a hide of the confirmation that is still waiting on the main run loop for this cell.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Meant to run once per cell, since a second call would add another set of recognisers and a
// second label.
void VoruzaColorExploreThemeTableCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    if (backGroundEmptyView) {
        addGestureRecognizerToBackGroundView(backGroundEmptyView);
    }
    if (expandedTheme) {
        addGestureRecognizerToTheme(expandedTheme);
    }
    // One recogniser per swatch, so that the recogniser's view tells themeTapHandle which swatch
    // was tapped.
    for (const auto& swatch : swatches) {
        addGestureRecognizerToSwatch(swatch);
    }
    // Of this frame only the height of 40 lasts; showCopiedThemeLabel works out position and width
    // from the text.
    themeCopiedLabel = ui::Label::create({10, 10, 200, 40});
    themeCopiedLabel->setBackgroundColor(ui::Color{0, 0, 0, 0.6});
    themeCopiedLabel->setTextColor(ui::Color{1, 1, 1, 1});
    themeCopiedLabel->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(15));
    themeCopiedLabel->setClipsToBounds(true);
    themeCopiedLabel->setTextAlignment(cg::TextAlignment::Center);
    themeCopiedLabel->layer()->setCornerRadius(10);
    themeCopiedLabel->setHidden(true);
    // Added behind the swatches in child order, which leaves their sibling positions alone: with
    // five swatches they stay 0 to 4 and the label is 5.
    if (expandedTheme) {
        expandedTheme->addSubview(themeCopiedLabel);
    }
}

void VoruzaColorExploreThemeTableCell::addGestureRecognizerToBackGroundView(const std::shared_ptr<ui::View>& view)
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "bcViewTapHandle:", onCell(*this, &VoruzaColorExploreThemeTableCell::bcViewTapHandle));
    view->addGestureRecognizer(tap);
}

void VoruzaColorExploreThemeTableCell::addGestureRecognizerToTheme(const std::shared_ptr<ui::View>& view)
{
    // Two recognisers, one for each direction, so the handler that runs already tells which way
    // the swipe went.
    for (const bool left : {true, false}) {
        auto swipe = ui::SwipeGestureRecognizer::create();
        swipe->setDirection(left ? ui::SwipeGestureRecognizerDirectionLeft : ui::SwipeGestureRecognizerDirectionRight);
        swipe->setNumberOfTouchesRequired(1);
        swipe->setDelegate(voruzacolor::swipesAlongsideScrolling());
        swipe->addTarget(this, left ? "themeSwipeHandleLeft:" : "themeSwipeHandleRight:",
                         onCell(*this, left ? &VoruzaColorExploreThemeTableCell::themeSwipeHandleLeft
                                            : &VoruzaColorExploreThemeTableCell::themeSwipeHandleRight));
        view->addGestureRecognizer(swipe);
    }
}

void VoruzaColorExploreThemeTableCell::addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& view)
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "themeTapHandle:", onCell(*this, &VoruzaColorExploreThemeTableCell::themeTapHandle));
    view->addGestureRecognizer(tap);
}

void VoruzaColorExploreThemeTableCell::themeSwipeHandleLeft(ui::GestureRecognizer&)
{
    if (auto d = delegate()) {
        d->cellSelected(true, *this);
    }
}

void VoruzaColorExploreThemeTableCell::themeSwipeHandleRight(ui::GestureRecognizer&)
{
    if (auto d = delegate()) {
        d->cellSelected(false, *this);
    }
}

// The position among siblings serves as the colour index, so the order of the swatches must match
// the order of the theme's colours. A recogniser without a view is ignored.
void VoruzaColorExploreThemeTableCell::themeTapHandle(ui::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    if (auto d = delegate(); d && view) {
        d->swatchTappedForCell(*this, voruzacolor::indexAmongSiblings(*view));
    }
}

void VoruzaColorExploreThemeTableCell::bcViewTapHandle(ui::GestureRecognizer&)
{
    if (auto d = delegate()) {
        d->bcViewTapped();
    }
}

void VoruzaColorExploreThemeTableCell::editButtonClicked()
{
    if (auto d = delegate()) {
        d->editButtonClickedForCell(*this);
    }
}

void VoruzaColorExploreThemeTableCell::copyButtonClicked()
{
    if (auto d = delegate()) {
        d->copyButtonClickedForCell(*this);
    }
}

void VoruzaColorExploreThemeTableCell::deleteButtonClicked()
{
    if (auto d = delegate()) {
        d->deleteButtonClickedForCell(*this);
    }
}

void VoruzaColorExploreThemeTableCell::showCopiedThemeLabel(const std::string& destinationName)
{
    // A cell made by initWithStyle alone has neither label nor strip, and shows nothing.
    if (!themeCopiedLabel || !expandedTheme) {
        return;
    }
    const std::string message = ns::formatLocalized(VoruzaColorAppModel::localizedString("MENU_ITEM_THEMES_COPIED_TO"),
                                                    "%@", {destinationName});
    themeCopiedLabel->setText(message);
    const double cellWidth = bounds().width();
    cg::TextStyle style{themeCopiedLabel->font()};
    style.wrapWidth = cellWidth;
    const auto textWidth = static_cast<float>(cg::measureText(message, style).width);
    // Adds 30 of padding and caps the label at 40 less than the cell. In a cell 320 wide, text of
    // 120 gives 150, while text of 300 is cut to 250 and gives 280.
    const double width = std::min(cellWidth - 70, static_cast<double>(textWidth)) + 30;
    const double height = themeCopiedLabel->frame().height();
    // The frame is in the strip's coordinates. A width of 150 in a 320 cell starts at 85, and a
    // height of 40 in a strip of 60 starts at 10.
    themeCopiedLabel->setFrame(
        {(cellWidth - width) * 0.5, (expandedTheme->bounds().height() - height) * 0.5, width, height});
    expandedTheme->bringSubviewToFront(themeCopiedLabel.get());
    // Made transparent before it is unhidden, so it does not flash at full strength ahead of the
    // fade.
    themeCopiedLabel->setAlpha(0);
    themeCopiedLabel->setHidden(false);
    // The animation holds the label itself but the cell only weakly, so a running confirmation
    // does not keep a discarded row alive.
    auto label = themeCopiedLabel;
    auto self = std::static_pointer_cast<VoruzaColorExploreThemeTableCell>(shared_from_this());
    std::weak_ptr<VoruzaColorExploreThemeTableCell> weak = self;
    ui::View::animateWithDuration(
        kFadeTime, [label] { label->setAlpha(1); },
        [weak](bool) {
            if (auto cell = weak.lock()) {
                // The wait starts when the fade in ends, so the label is on screen for 0.4 + 1.0 +
                // 0.4 = 1.8 seconds in total.
                voruzacolor::performLater<VoruzaColorExploreThemeTableCell>(
                    cell, "hideThemeCopiedLabel", kShownTime,
                    [](VoruzaColorExploreThemeTableCell& c) { c.hideThemeCopiedLabel(); });
            }
        });
}

// Hiding waits for the completion, because a label hidden at the start would vanish without a
// visible fade.
void VoruzaColorExploreThemeTableCell::hideThemeCopiedLabel()
{
    auto label = themeCopiedLabel;
    if (!label) {
        return;
    }
    ui::View::animateWithDuration(
        kFadeTime, [label] { label->setAlpha(0); }, [label](bool) { label->setHidden(true); });
}
