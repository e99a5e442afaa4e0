/*
 * Shows the app's own themes and the community's in one table and lets the user pick a colour, or
 * swipe a row open to edit or copy its theme. Appearing starts a fetch and disappearing stops it;
 * a successful fetch or a collection notification reloads the table, which asks sectionThemes for
 * its rows again. Row events arrive through the cell delegate and are matched to a theme by the
 * cell's current place in the table. The open row is described by several members that are cleared
 * together when a closing animation ends. A copy runs from button to menu to library, then closes
 * the row and shows the confirmation on it.
 */
#include "color/ui/themes/VoruzaColorExploreViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorDeferred.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/themes/VoruzaColorThemeRowLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/kernel/Screen.h"

namespace {

using A = ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

constexpr double kHeaderHeight = 30;
// These are the table's section numbers, so their order is the order on screen.
enum Section : long { kAppThemes = 0, kCommunity = 1 };

VoruzaColorAppModel& model()
{
    return VoruzaColorAppModel::sharedModel();
}

std::shared_ptr<VoruzaColorUXConfiguration> colors()
{
    return VoruzaColorConstants::sharedConstants()->uxColors();
}

std::string text(const std::string& key)
{
    return VoruzaColorAppModel::localizedString(key);
}

} // namespace

std::shared_ptr<VoruzaColorExploreViewController> VoruzaColorExploreViewController::create()
{
    return make<VoruzaColorExploreViewController>();
}

// Two observer keys are in use, this for the menu and the token for what is watched while on
// screen. Both are removed here because the controller may be destroyed without viewDidDisappear
// having run.
VoruzaColorExploreViewController::~VoruzaColorExploreViewController()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    ns::NotificationCenter::defaultCenter().removeObserver(&appearanceToken_);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Works only while a shared pointer owns the controller, so not from the constructor or
// destructor.
std::shared_ptr<VoruzaColorExploreViewController> VoruzaColorExploreViewController::self()
{
    return std::static_pointer_cast<VoruzaColorExploreViewController>(shared_from_this());
}

void VoruzaColorExploreViewController::loadView()
{
    auto view = ui::View::create(ui::Screen::mainScreen()->bounds());
    view->setBackgroundColor(VoruzaColorConstants::sharedConstants()->uxColors()->offWhite);
    view->setAccessibilityLabel(std::string("exploreThemesView"));
    setView(view);

    themeTable = ui::TableView::create({});
    themeTable->setAccessibilityLabel(std::string("exploreThemesTable"));
    themeTable->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Registers the prototype factory, so that a dequeued row comes with its outlets, recognisers
    // and label.
    themeTable->registerClass([] { return VoruzaColorExploreThemeTableCell::prototype(); },
                              VoruzaColorExploreThemeTableCell::kReuseIdentifier);
    view->addSubview(themeTable);
    pin(themeTable, A::Leading, view, A::Leading);
    pin(themeTable, A::Trailing, view, A::Trailing);
    pin(themeTable, A::Top, view, A::Top);
    pin(themeTable, A::Bottom, view, A::Bottom);
    communityThemeHeader = ui::View::create();
    // Has to exist before the table asks for header heights, since
    // tableViewHeightForHeaderInSection sets its hidden flag without a null test.
    appThemeHeader = ui::View::create();

    // The banner is owned by this controller, so its action holds the controller weakly to avoid a
    // cycle.
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    internetConnectionBanner =
        voruzacolor::addOfflineBanner(view, ns::Selector(this, "hideInternetConnectionBanner:", [weak] {
                                          if (auto s = weak.lock()) {
                                              s->hideInternetConnectionBanner();
                                          }
                                      }));
}

void VoruzaColorExploreViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    isShrinkingTheme_ = false;
    // Gives theme_ a value before any row has been swiped; cellSelected later replaces it with the
    // swiped theme.
    theme_ = VoruzaColorThemeModel::create();
    theme_->generateRandomColors();
    view()->setAccessibilityLabel(std::string("voruzaColorThemesViewMain"));
    view()->setUserInteractionEnabled(true);
    auto me = self();
    themeTable->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    themeTable->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    std::weak_ptr<VoruzaColorExploreViewController> weak = me;
    // Registered under this rather than the token, so it stays in place while the page is off
    // screen and goes only with the controller.
    ns::NotificationCenter::defaultCenter().addObserver(this, ui::MenuController::kDidHideMenuNotification, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto s = weak.lock()) {
                                                                s->didHideDeleteMenu();
                                                            }
                                                        });
}

void VoruzaColorExploreViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto community = model().exploreThemeCollection()) {
        model().exploreThemeDisplayCollection = community->collection();
    }
    // Shows the themes already at hand first; the fetch that follows reloads again if it succeeds.
    reloadData();
    refreshThemes();
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    auto& center = ns::NotificationCenter::defaultCenter();
    // The address of a member serves as a second observer identity, so these registrations can be
    // dropped without losing the menu observer. Removing first prevents double callbacks if the
    // page appears twice without disappearing in between.
    const void* token = &appearanceToken_;
    center.removeObserver(token);
    // The helper captures by reference because it is used only inside this method. The callback it
    // registers outlives the method and therefore copies the weak pointer and the handler.
    auto on = [&](const char* name, void (VoruzaColorExploreViewController::*handler)()) {
        center.addObserver(token, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto s = weak.lock()) {
                ((*s).*handler)();
            }
        });
    };
    on(VoruzaColorThemeCollection::kUpdatedNotification, &VoruzaColorExploreViewController::reloadData);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaColorExploreViewController::wentOnline);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaColorExploreViewController::wentOffline);
    // A page opened while already offline gets its banner from this check, not from a
    // notification.
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    if (reachability && reachability->networkStatus() == VoruzaNetworkStatusNone) {
        showInternetConnectionBanner();
    }
}

void VoruzaColorExploreViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    auto& sync = VoruzaColorSyncManager::sharedManager();
    // Stays in force until refreshThemes clears it on the next appearance.
    sync.setStopSync(true);
    sync.setFetchMyThemesStartIndex(0);
    hideInternetConnectionBanner();
}

void VoruzaColorExploreViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Drops only the registrations made in viewWillAppear.
    ns::NotificationCenter::defaultCenter().removeObserver(&appearanceToken_);
}

void VoruzaColorExploreViewController::refreshThemes()
{
    auto& sync = VoruzaColorSyncManager::sharedManager();
    // Undoes the stop set by viewWillDisappear before fetching, and the zero index makes the fetch
    // begin at the start of the list.
    sync.setStopSync(false);
    sync.setFetchMyThemesStartIndex(0);
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    sync.fetchMostPopularThemesWithSuccessCompletion([weak](bool success) {
        // A failed fetch leaves the rows as they were.
        if (!success) {
            return;
        }
        if (auto s = weak.lock()) {
            s->reloadData();
        }
    });
}

// Touches the table on the main thread whichever thread the caller is on. Does nothing if the
// controller is gone by then or the table has not been built.
void VoruzaColorExploreViewController::reloadData()
{
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    ns::RunLoop::performOnMainThread(
        [weak] {
            if (auto s = weak.lock(); s && s->themeTable) {
                s->themeTable->reloadData();
            }
        },
        true);
}

// Fetches from the start again, since a fetch made while offline may have failed and left old
// rows.
void VoruzaColorExploreViewController::wentOnline()
{
    hideInternetConnectionBanner();
    refreshThemes();
}

void VoruzaColorExploreViewController::wentOffline()
{
    showInternetConnectionBanner();
}

void VoruzaColorExploreViewController::showInternetConnectionBanner()
{
    // The width is passed on each showing, so the banner fits the view's present size. The banner
    // is created in loadView and used here without a null test.
    voruzacolor::showOfflineBanner(*internetConnectionBanner, view()->bounds().width());
    view()->bringSubviewToFront(internetConnectionBanner.get());
}

void VoruzaColorExploreViewController::hideInternetConnectionBanner()
{
    internetConnectionBanner->setHidden(true);
}

// Table.

VoruzaColorThemeSetPtr VoruzaColorExploreViewController::sectionThemes(long section) const
{
    // Although const, this writes to the shared model: the display collection becomes the set of
    // whichever section was asked for last. Use the returned pointer instead of reading that
    // member later; asking for section 0 and then 1 leaves the community set there.
    auto& appModel = model();
    if (section == kAppThemes) {
        appModel.exploreThemeDisplayCollection = appModel.appThemeCollection;
    } else if (auto community = appModel.exploreThemeCollection()) {
        appModel.exploreThemeDisplayCollection = community->collection();
    }
    return appModel.exploreThemeDisplayCollection;
}

long VoruzaColorExploreViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    // A missing set counts as an empty section.
    auto themes = sectionThemes(section);
    return themes ? static_cast<long>(themes->count()) : 0;
}

std::optional<double> VoruzaColorExploreViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                         const ns::IndexPath&)
{
    // Depends on the view's width, with 414 itself on the larger side: 375 gives 92 and 414 gives
    // 102.
    return view()->bounds().width() >= 414 ? 102.0 : 92.0;
}

std::optional<double> VoruzaColorExploreViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section)
{
    if (section == kCommunity) {
        return kHeaderHeight;
    }
    // The same test stands in tableViewViewForHeaderInSection, and the two must agree, or a header
    // would get a view without height or height without a title.
    const bool hostThemes = model().appThemeCollection && model().appThemeCollection->count() > 0;
    appThemeHeader->setHidden(!hostThemes);
    return hostThemes ? kHeaderHeight : 0.0;
}

std::shared_ptr<ui::View> VoruzaColorExploreViewController::tableViewViewForHeaderInSection(ui::TableView&,
                                                                                            long section)
{
    const bool hostThemes = model().appThemeCollection && model().appThemeCollection->count() > 0;
    if (section == kAppThemes && !hostThemes) {
        return ui::View::create();
    }
    const double width = view()->bounds().width();
    auto header = ui::View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Leaves 14 on the left and 26 on the right: in a width of 375 the label is 335 wide and ends
    // at 349.
    auto label = ui::Label::create({14, 10, width - 40, 15});
    label->setFont(VoruzaColorViewConstants::uiLightFontWithSize(13));
    label->setTextColor(colors()->lightNeutralTone);
    label->setText(text(section == kCommunity ? "MENU_ITEM_THEMES_COMMUNITY_THEMES" : "MENU_ITEM_THEMES_APP_THEMES"));
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell>
VoruzaColorExploreViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    // The cast gives null both when no cell came back and when it is of another class; either way
    // a bare cell is made below. That one has no outlets, hence the null tests that follow.
    auto cell = std::dynamic_pointer_cast<VoruzaColorExploreThemeTableCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaColorExploreThemeTableCell::kReuseIdentifier));
    if (!cell) {
        cell = VoruzaColorExploreThemeTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                               VoruzaColorExploreThemeTableCell::kReuseIdentifier);
    }
    // Both buttons need bit 2 of the picker options, and editing also needs bit 1 and a harmony
    // option other than 2. So options 3 show both buttons, 2 shows only copy, and 1 shows neither.
    const bool noEdit = harmonyOptions_ == 2 || (colorPickerOptions_ & 1) == 0;
    const bool noMyThemes = (colorPickerOptions_ & 2) == 0;
    if (cell->editButton) {
        cell->editButton->setHidden(noEdit || noMyThemes);
    }
    if (cell->themeCopyButton) {
        cell->themeCopyButton->setHidden(noMyThemes);
        // Separate from hiding: with the cloud feature off, the copy button can still be seen but
        // does not respond.
        cell->themeCopyButton->setEnabled(cloudFeatureEnabled_);
    }
    cell->setDelegate(std::static_pointer_cast<VoruzaColorExploreThemeTableCellDelegate>(self()));
    cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto themes = sectionThemes(path.section);
    // Covers a row asked for after the set has shrunk, and the bare cell, which has no strip to
    // colour.
    if (!themes || path.row() >= static_cast<long>(themes->count()) || !cell->expandedTheme) {
        return cell;
    }
    const auto theme = themes->objects()[static_cast<std::size_t>(path.row())];
    // A reused row lays out again only when its strip moves.
    if (auto constraint = cell->themeConstraint()) {
        // A reused cell may still carry the offset of the row it showed before. Openness follows
        // the theme object, not the cell, so an open theme scrolled away and back is drawn open
        // and others return to 0.
        const double offset = theme == shrinkedTheme_ ? voruzacolor::openThemeOffset(view()->bounds().width()) : 0;
        if (constraint->constant() != offset) {
            constraint->setConstant(offset);
            cell->layoutIfNeeded();
        }
    }
    cell->themeTitleLabel->setText(theme->label());
    cell->themeTitleLabel->setTextColor(colors()->mediumNeutralTone);
    // The empty string matters on reuse, since otherwise the previous theme's author would remain.
    cell->themeAuthorLabel->setText(
        theme->authorName().empty()
            ? std::string()
            : ns::formatLocalized(text("IDS_LABEL_THEME_CREATED_BY"), "by %@", {theme->authorName()}));
    cell->themeAuthorLabel->setTextColor(colors()->lightNeutralTone);
    const auto& strip = cell->expandedTheme->subviews();
    const auto& themeColors = *theme->colors();
    // Stops at the shorter of the two lists. The confirmation label is also a child of the strip
    // but comes after the swatches, so with five swatches and five colours the loop ends before
    // reaching it.
    for (std::size_t i = 0; i < strip.size() && i < themeColors.size(); ++i) {
        strip[i]->setBackgroundColor(themeColors[i]->uicolor());
    }
    return cell;
}

void VoruzaColorExploreViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    // Clears the highlight at once, because picking happens through the swatches and not through
    // row selection.
    if (!table.isEditing()) {
        table.deselectRowAtIndexPath(path, true);
    }
}

// Rows.

VoruzaColorThemeModelPtr VoruzaColorExploreViewController::themeOfCell(VoruzaColorExploreThemeTableCell& cell) const
{
    // Looks the row up afresh, as rows may have moved since the cell was filled. Null means the
    // cell is no longer in the table or its row lies past the end of the set, and callers drop the
    // event.
    auto path = themeTable->indexPathForCell(cell);
    if (!path) {
        return nullptr;
    }
    auto themes = sectionThemes(path->section);
    if (!themes || path->row() >= static_cast<long>(themes->count())) {
        return nullptr;
    }
    return themes->objects()[static_cast<std::size_t>(path->row())];
}

void VoruzaColorExploreViewController::hideMenu()
{
    // Leaves isMenuShown_ as it is; the menu's own hide notification is what leads to
    // didHideDeleteMenu.
    ui::MenuController::sharedMenuController().setMenuVisible(false, false);
}

void VoruzaColorExploreViewController::cellSelected(bool selected, VoruzaColorExploreThemeTableCell& withCell)
{
    // While the menu is up, a touch on a row only dismisses it. The swatch and edit handlers
    // follow the same rule.
    if (isMenuShown_) {
        hideMenu();
        return;
    }
    // Ignores swipes during an animation, since its completion rewrites the open-row members and
    // would overwrite the state of a second one.
    if (isShrinkingTheme_) {
        return;
    }
    auto swiped = themeOfCell(withCell);
    if (!swiped) {
        return;
    }
    // Set before the animation begins and reset in the completion of each branch below. A new
    // branch must reset it too, or later swipes would be ignored.
    isShrinkingTheme_ = true;
    // The two have different readers: copyAction takes theme_, while row drawing and the edit
    // button go by shrinkedTheme_.
    theme_ = swiped;
    shrinkedTheme_ = swiped;
    withCell.themeTitleLabel->setText(swiped->label());
    auto cell = std::static_pointer_cast<VoruzaColorExploreThemeTableCell>(withCell.shared_from_this());
    // Taken now, because the completion replaces shrinkedCell_ and the animation still needs the
    // row that was open before.
    auto previous = shrinkedCell_;
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    // Accepts a null cell, which is the case when no row was open.
    auto close = [](const std::shared_ptr<VoruzaColorExploreThemeTableCell>& c) {
        if (c && c->themeConstraint()) {
            c->themeConstraint()->setConstant(0);
            c->layoutIfNeeded();
        }
    };
    auto cleared = [weak](bool) {
        if (auto s = weak.lock()) {
            s->shrinkedThemeView_ = nullptr;
            s->shrinkedTheme_ = nullptr;
            s->shrinkedCell_ = nullptr;
            s->isShrinkingTheme_ = false;
        }
    };
    // A left swipe on the row that is already open closes it; on another row it opens that one.
    if (selected && cell->expandedTheme == shrinkedThemeView_) {
        ui::View::animateWithDuration(
            0.3, [cell, close] { close(cell); }, cleared);
    } else if (selected) {
        const double offset = voruzacolor::openThemeOffset(view()->bounds().width());
        ui::View::animateWithDuration(
            0.3,
            [cell, previous, close, offset] {
                // Changing the constant moves nothing by itself. Laying out inside the animation
                // block is what makes the strip slide instead of jump.
                if (auto c = cell->themeConstraint()) {
                    c->setConstant(offset);
                }
                cell->layoutIfNeeded();
                // The comparison keeps the row that has just been opened from being closed again.
                if (previous && previous != cell) {
                    close(previous);
                }
            },
            [weak, cell](bool) {
                if (auto s = weak.lock()) {
                    // Recorded only once the row is fully open; shrinkedTheme_ was set before the
                    // animation, so a reload in between already draws the row open.
                    s->shrinkedThemeView_ = cell->expandedTheme;
                    s->shrinkedCell_ = cell;
                    s->isShrinkingTheme_ = false;
                }
            });
    } else {
        // A right swipe closes the open row, whichever row was swiped: with row 2 open, a swipe on
        // row 5 closes row 2.
        ui::View::animateWithDuration(
            0.3, [previous, close] { close(previous); }, cleared);
    }
}

void VoruzaColorExploreViewController::swatchTappedForCell(VoruzaColorExploreThemeTableCell& cell, long index)
{
    if (isMenuShown_) {
        hideMenu();
        return;
    }
    auto picked = themeOfCell(cell);
    // The negative case is tested before the cast, which would turn it into a huge number. With
    // five colours, indexes 0 to 4 pass.
    if (!picked || index < 0 || static_cast<std::size_t>(index) >= picked->colors()->size()) {
        return;
    }
    // Set before the host is told, because the host receives this same theme object and can read
    // the index from it.
    picked->setSelectedIndex(static_cast<std::uint64_t>(index));
    if (auto d = delegate()) {
        d->designerColorSet((*picked->colors())[static_cast<std::size_t>(index)]);
        d->setColorTheme(picked);
        // Comes last, when the host already has both the colour and the theme.
        d->colorChosen();
    }
}

void VoruzaColorExploreViewController::bcViewTapped()
{
    if (isMenuShown_) {
        hideMenu();
    }
}

void VoruzaColorExploreViewController::editButtonClickedForCell(VoruzaColorExploreThemeTableCell&)
{
    if (isMenuShown_) {
        hideMenu();
        return;
    }
    // Works on the open row's theme and not on the cell passed in, so without an open row nothing
    // happens.
    if (!shrinkedTheme_) {
        return;
    }
    theme_ = shrinkedTheme_;
    theme_->setHarmonyRule(6);
    if (auto d = delegate()) {
        const auto& themeColors = *theme_->colors();
        // An index outside the colours skips only the colour; the host is still asked to edit the
        // theme.
        if (theme_->selectedIndex() < themeColors.size()) {
            d->designerColorSet(themeColors[theme_->selectedIndex()]);
        }
        d->editExploreTheme(theme_);
    }
}

// Supplies the name for both the menu title and the confirmation, so the two follow one rule.
// Empty when there is no current library or it has no name.
std::string VoruzaColorExploreViewController::copyDestination() const
{
    if (model().tintaraThemesShown) {
        return text("MY_THEMES");
    }
    auto current = VoruzaColorDesignLibrary::sharedInstance()->currentLibrary();
    return current ? current->name().value_or("") : std::string();
}

void VoruzaColorExploreViewController::copyButtonClickedForCell(VoruzaColorExploreThemeTableCell& cell)
{
    // Set before the menu appears, so that touches on rows from here on dismiss it. The cell
    // becomes first responder because the menu needs one to show its item.
    isMenuShown_ = true;
    (void)cell.becomeFirstResponder();
    const std::string title = ns::formatLocalized(text("MENU_ITEM_THEMES_COPY_TO"), "Copy to %@", {copyDestination()});
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    auto& menu = ui::MenuController::sharedMenuController();
    menu.setMenuItems({ui::MenuItem{title, ns::Selector(this, "copyAction:", [weak] {
                                        if (auto s = weak.lock()) {
                                            s->copyAction();
                                        }
                                    })}});
    ui::Rect anchor = cell.themeCopyButton ? cell.themeCopyButton->frame() : cell.bounds();
    if (cell.themeCopyButton && cell.themeCopyButton->superview()) {
        // A frame is given in the superview's coordinates, so it is converted to the cell here and
        // to the main view below. Without the button, the whole row is the anchor.
        anchor = cell.themeCopyButton->superview()->convertRectToView(anchor, &cell);
    }
    // Moves the anchor down by 10 and keeps its size: a top of 30 becomes 40.
    anchor = ui::Rect{anchor.minX(), anchor.minY() + 10, anchor.width(), anchor.height()};
    // The rectangle and the view passed with it must use the same coordinate system.
    menu.setTargetRect(cell.convertRectToView(anchor, view().get()), view());
    menu.setMenuVisible(true, true);
}

void VoruzaColorExploreViewController::copyAction()
{
    if (!theme_) {
        return;
    }
    // Works on a copy, so the resets below do not alter the theme shown in the explore list.
    auto copy = theme_->copy();
    // The id, guid and sort order belong to the source entry and are cleared, and the author
    // becomes the current user's name from the sync manager.
    copy->setThemeID(0);
    copy->setGuid(std::nullopt);
    copy->setSort_order(0);
    copy->setCurrentSaveState(1);
    copy->setExpectedSaveState(3);
    copy->setAuthorName(VoruzaColorSyncManager::sharedManager().authorName());
    const auto element = VoruzaColorDesignLibrary::sharedInstance()->addAssetToCurrentLibrary(
        copy, VoruzaColorDesignLibrary::kThemeAssetType);
    // "Copied" only for a theme the library took; either way the row closes.
    std::optional<std::string> destination;
    // Unset and empty mean different things: an unset destination shows no confirmation, while a
    // library without a name still counts as a successful copy.
    if (element) {
        destination = copyDestination();
    }
    // The destination is captured by value, so switching libraries during the delay does not
    // change the name shown. The destructor cancels the call if the controller goes first.
    voruzacolor::performLater<VoruzaColorExploreViewController>(
        self(), "showCopyThemeLabel", kCopiedLabelDelay,
        [destination](VoruzaColorExploreViewController& s) { s.closeOpenRowAfterCopy(destination); });
}

void VoruzaColorExploreViewController::showCopyThemeLabel(const std::string& destination)
{
    closeOpenRowAfterCopy(destination);
}

void VoruzaColorExploreViewController::closeOpenRowAfterCopy(const std::optional<std::string>& destination)
{
    // Held strongly through the animation, so the confirmation still has its row after the member
    // is cleared. With no open row this is null, and only the state is reset.
    auto cell = shrinkedCell_;
    std::weak_ptr<VoruzaColorExploreViewController> weak = self();
    ui::View::animateWithDuration(
        0.3,
        [cell] {
            if (cell && cell->themeConstraint()) {
                cell->themeConstraint()->setConstant(0);
                cell->layoutIfNeeded();
            }
        },
        [weak, cell, destination](bool) {
            // Waits until the row has closed, because the label lies on the strip and would slide
            // along with it.
            if (cell && destination) {
                cell->showCopiedThemeLabel(*destination);
            }
            // The reset is needed even when the copy failed, so that the row is no longer treated
            // as open and swipes are accepted again.
            if (auto s = weak.lock()) {
                s->shrinkedThemeView_ = nullptr;
                s->shrinkedTheme_ = nullptr;
                s->shrinkedCell_ = nullptr;
                s->isShrinkingTheme_ = false;
            }
        });
}
