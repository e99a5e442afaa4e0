/*
 * Runs the tab that lists the themes and swatches of the current library and lets them be picked,
 * opened, edited or deleted. The table reads two collections on the shared app model;
 * handleLibraryChangeApp refills them from the library, and reloadData redraws the table later on
 * the main queue. Taps in the cells arrive as cell delegate calls and go on to the panel through
 * the controller's own delegate. One theme at a time is open, held in shrinkedTheme_, while
 * isMenuShown_ and isShrinkingTheme_ hold back taps during a delete menu or an animation.
 */
#include "color/ui/VoruzaColorMyThemesViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorDeferred.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "color/ui/themes/VoruzaColorThemeRowLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "color/ui/VoruzaColorViewController.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

using A = ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

constexpr long kSwatchesPerRow = 5;
constexpr double kMyThemesViewControllerHeaderHeight = 30;
constexpr double kButtonHeight = 50;

std::shared_ptr<VoruzaColorDesignLibrary> myThemesViewControllerBridge()
{
    return VoruzaColorDesignLibrary::sharedInstance();
}

VoruzaColorAppModel& myThemesViewControllerModel()
{
    return VoruzaColorAppModel::sharedModel();
}

std::shared_ptr<VoruzaColorUXConfiguration> myThemesViewControllerColors()
{
    return VoruzaColorConstants::sharedConstants()->uxColors();
}

// Having no reachability object counts as online, so the banner needs a reported loss of network.
bool offline()
{
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    return reachability && reachability->networkStatus() == VoruzaNetworkStatusNone;
}

// Themes or swatches; the swatch section while the service's own themes are shown does not exist.
enum MyThemesViewControllerSection : long { kThemes = 0, kSwatches = 1 };

} // namespace

std::shared_ptr<VoruzaColorMyThemesViewController> VoruzaColorMyThemesViewController::create()
{
    return make<VoruzaColorMyThemesViewController>();
}

// Observers are registered under two identities, this and the address of appearanceToken_, so both
// are removed. Delayed requests on this object are cancelled too. The raw pointer is used because
// shared_from_this no longer works in a destructor.
VoruzaColorMyThemesViewController::~VoruzaColorMyThemesViewController()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    ns::NotificationCenter::defaultCenter().removeObserver(&appearanceToken_);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Needs a shared_ptr to own the controller already, which create provides; called from the
// constructor it would throw.
std::shared_ptr<VoruzaColorMyThemesViewController> VoruzaColorMyThemesViewController::self()
{
    return std::static_pointer_cast<VoruzaColorMyThemesViewController>(shared_from_this());
}

std::string VoruzaColorMyThemesViewController::text(const std::string& key) const
{
    return VoruzaColorAppModel::localizedString(key);
}

// Lays the page out by constraints: the 50-point library button on top, the table under it, and
// the empty message, which starts 60 points below the button and so lies over the table. The cell
// classes are registered here, before viewDidLoad gives the table its data source.
void VoruzaColorMyThemesViewController::loadView()
{
    auto view = ui::View::create(ui::Screen::mainScreen()->bounds());
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    view->setAccessibilityLabel(std::string("myThemesView"));
    setView(view);

    changeLibraryButtonView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    changeLibraryButtonView->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(15));
    changeLibraryButtonView->setBackgroundColor(myThemesViewControllerColors()->offWhite);
    view->addSubview(changeLibraryButtonView);
    pin(changeLibraryButtonView, A::Leading, view, A::Leading);
    pin(changeLibraryButtonView, A::Trailing, view, A::Trailing);
    pin(changeLibraryButtonView, A::Top, view, A::Top);
    pinSize(changeLibraryButtonView, A::Height, kButtonHeight);

    themeTable = ui::TableView::create({});
    themeTable->setAccessibilityLabel(std::string("myThemesTable"));
    themeTable->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    themeTable->registerClass([] { return VoruzaColorThemeTableCell::prototype(); },
                              VoruzaColorThemeTableCell::kReuseIdentifier);
    themeTable->registerClass([] { return VoruzaColorSwatchTableCell::prototype(); },
                              VoruzaColorSwatchTableCell::kReuseIdentifier);
    view->addSubview(themeTable);
    pin(themeTable, A::Leading, view, A::Leading);
    pin(themeTable, A::Trailing, view, A::Trailing);
    pin(themeTable, A::Top, changeLibraryButtonView, A::Bottom);
    // The bounds at this point are still the screen's, so this height is provisional. The
    // constraint is kept in a member because viewWillAppear sets it again from the page's laid-out
    // bounds.
    tableHeightConstraint = pinSize(themeTable, A::Height, view->bounds().height() - kButtonHeight);

    emptyLibraryView = ui::View::create();
    // The hidden state doubles as the flag by which updateEmptyMessage and showEmptyMessage tell
    // whether the message is up.
    emptyLibraryView->setHidden(true);
    view->addSubview(emptyLibraryView);
    pin(emptyLibraryView, A::Leading, view, A::Leading, 20);
    pin(emptyLibraryView, A::Trailing, view, A::Trailing, -20);
    pin(emptyLibraryView, A::Top, changeLibraryButtonView, A::Bottom, 60);
    pinSize(emptyLibraryView, A::Height, 200);
    noThemesLabel = ui::Label::create();
    noThemesLabel->setTextAlignment(cg::TextAlignment::Center);
    noThemesLabel->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(17));
    emptyLibraryView->addSubview(noThemesLabel);
    pin(noThemesLabel, A::Leading, emptyLibraryView, A::Leading);
    pin(noThemesLabel, A::Trailing, emptyLibraryView, A::Trailing);
    pin(noThemesLabel, A::Top, emptyLibraryView, A::Top);
    pinSize(noThemesLabel, A::Height, 24);
    emptyLibTextView = ui::Label::create();
    // Zero means no limit on lines, so the message wraps within what the label above leaves: 200 -
    // 24 - 12 = 164 points.
    emptyLibTextView->setNumberOfLines(0);
    emptyLibraryView->addSubview(emptyLibTextView);
    pin(emptyLibTextView, A::Leading, emptyLibraryView, A::Leading);
    pin(emptyLibTextView, A::Trailing, emptyLibraryView, A::Trailing);
    pin(emptyLibTextView, A::Top, noThemesLabel, A::Bottom, 12);
    pin(emptyLibTextView, A::Bottom, emptyLibraryView, A::Bottom);

    // The handlers hold the controller weakly. It owns the button, and a strong capture in the
    // button's handler would keep it alive through its own view.
    std::weak_ptr<VoruzaColorMyThemesViewController> weak = self();
    changeLibraryButtonView->addTarget(ns::Selector(this, "changeLibraryButtonClicked:",
                                                    [weak] {
                                                        if (auto s = weak.lock()) {
                                                            s->changeLibraryButtonClicked();
                                                        }
                                                    }),
                                       ui::ControlEventTouchUpInside);
    internetConnectionBanner =
        voruzacolor::addOfflineBanner(view, ns::Selector(this, "hideInternetConnectionBanner:", [weak] {
                                          if (auto s = weak.lock()) {
                                              s->hideInternetConnectionBanner();
                                          }
                                      }));
}

void VoruzaColorMyThemesViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setAccessibilityLabel(std::string("voruzaColorMyLibrariesViewMain"));
    isShrinkingTheme_ = false;
    auto me = self();
    themeTable->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    themeTable->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // Stays empty when the parent is not the panel's root, and createInitialLibrary is then called
    // without an id.
    std::optional<std::string> libraryId;
    if (auto root = dynamic_cast<VoruzaColorViewController*>(parentViewController())) {
        libraryId = root->defaultLibraryId();
    }
    myThemesViewControllerBridge()->createInitialLibrary(libraryId);
    // theme_ is what handleLibrarySelected copies into a library, so it gets random colours now
    // and is non-null before a row has been opened.
    theme_ = VoruzaColorThemeModel::create();
    theme_->generateRandomColors();
    changeLibraryButtonView->setTitle(text("MENU_ITEM_MYLIBRARY_CHANGE"), ui::ControlStateNormal);
    changeLibraryButtonView->setTitleColor(myThemesViewControllerColors()->darkNeutralTone, ui::ControlStateNormal);
    noThemesLabel->setText(text("IDS_INFO_NO_THEMES"));

    std::weak_ptr<VoruzaColorMyThemesViewController> weak = me;
    auto& center = ns::NotificationCenter::defaultCenter();
    // This observer and the next are registered under this and last until the destructor, unlike
    // those of addAppearanceObservers. This one leads to didHideDeleteMenu, which clears
    // isMenuShown_ once the menu has gone.
    center.addObserver(this, ui::MenuController::kDidHideMenuNotification, nullptr, [weak](const ns::Notification&) {
        if (auto s = weak.lock()) {
            s->didHideDeleteMenu();
        }
    });
    center.addObserver(this, "InitialSyncDone", nullptr, [weak](const ns::Notification&) {
        if (auto s = weak.lock()) {
            s->handleLibraryNameChange();
        }
    });
}

// Registers what matters while the page is on show, under the address of appearanceToken_. That
// separate identity lets viewDidDisappear drop these observers in one call without touching those
// that viewDidLoad registered under this.
void VoruzaColorMyThemesViewController::addAppearanceObservers()
{
    std::weak_ptr<VoruzaColorMyThemesViewController> weak = self();
    auto& center = ns::NotificationCenter::defaultCenter();
    const void* token = &appearanceToken_;
    // The closure that gets stored copies weak and handler, so it can outlive this function; what
    // the helper takes by reference is used just during the calls below.
    auto on = [&](const char* name, void (VoruzaColorMyThemesViewController::*handler)()) {
        center.addObserver(token, name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto s = weak.lock()) {
                ((*s).*handler)();
            }
        });
    };
    on(VoruzaColorThemeCollection::kUpdatedNotification, &VoruzaColorMyThemesViewController::reloadData);
    // The flag is read when the notification arrives, not when the observer is made, so switching
    // between the service's themes and a library needs no new registration.
    center.addObserver(token, "elementAdded", nullptr, [weak](const ns::Notification&) {
        if (auto s = weak.lock(); s && !myThemesViewControllerModel().tintaraThemesShown) {
            s->reloadData();
        }
    });
    on("elementRemoved", &VoruzaColorMyThemesViewController::handleLibraryChangeApp);
    on(VoruzaColorDesignLibraryChangedNotification, &VoruzaColorMyThemesViewController::handleLibraryChangeApp);
    on(VoruzaNetworkReachabilityOnlineNotification, &VoruzaColorMyThemesViewController::wentOnline);
    on(VoruzaNetworkReachabilityOfflineNotification, &VoruzaColorMyThemesViewController::wentOffline);
}

void VoruzaColorMyThemesViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    isMenuShown_ = false;
    if (auto service = myThemesViewControllerModel().myThemeCollection()) {
        myThemesViewControllerModel().themeDisplayCollection = service->collection();
    }
    handleLibraryChangeApp();
    // Removed first, so that two appearances without a disappearance between them do not leave
    // each handler registered twice.
    ns::NotificationCenter::defaultCenter().removeObserver(&appearanceToken_);
    addAppearanceObservers();
    // Collapsing the table and laying out takes its old height out of the reckoning before the
    // bounds are read. A page 568 points high then gives the table 568 - 50 = 518.
    tableHeightConstraint->setConstant(0);
    view()->layoutIfNeeded();
    tableHeightConstraint->setConstant(view()->bounds().height() - kButtonHeight);
    if (offline()) {
        showInternetConnectionBanner();
    }
}

// The library list and the banner go with the page, so the next appearance starts without them;
// viewWillAppear brings the banner back if the network is still gone.
void VoruzaColorMyThemesViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    hideDesignLibraryMenu();
    hideInternetConnectionBanner();
}

void VoruzaColorMyThemesViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    ns::NotificationCenter::defaultCenter().removeObserver(&appearanceToken_);
}

// The work waits for a later turn of the main queue, and the block reads the collections when it
// runs. Code on the main thread may therefore still change them after calling this and have the
// change shown. If the controller is released in the meantime, the block does nothing.
void VoruzaColorMyThemesViewController::reloadData()
{
    std::weak_ptr<VoruzaColorMyThemesViewController> weak = self();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto s = weak.lock()) {
            s->handleLibraryNameChange();
            s->updateEmptyMessage();
            s->themeTable->reloadData();
        }
    });
}

// Library changes.

void VoruzaColorMyThemesViewController::handleLibraryChangeApp()
{
    // The order matters: the token and the current library are refreshed before the two
    // collections are read, because both are taken from whichever library is current. Reading them
    // earlier could show the contents of the library just left.
    auto library = myThemesViewControllerBridge();
    library->refreshAccessTokenwithSync(VoruzaColorLibrarySync::Skip);
    library->refreshCurrentLibrary();
    handleLibraryNameChange();
    myThemesViewControllerModel().themeDisplayCollection = library->currentLibraryThemes();
    myThemesViewControllerModel().colorSwatchDisplayCollection = library->currentLibrarySwatches();
    reloadData();
}

// Does the same refresh as handleLibraryChangeApp and then closes the library list. The empty
// message is checked at once here, ahead of the queued reload that checks it again.
void VoruzaColorMyThemesViewController::handleLibraryChangeUser()
{
    handleLibraryChangeApp();
    handleLibraryNameChange();
    hideDesignLibraryMenu();
    updateEmptyMessage();
}

// With no current library, or one without a name, the title stays empty and setLibraryTitle puts
// the general library title in its place.
void VoruzaColorMyThemesViewController::handleLibraryNameChange()
{
    std::string title;
    if (myThemesViewControllerModel().tintaraThemesShown) {
        title = text("MY_THEMES");
    } else if (auto current = myThemesViewControllerBridge()->currentLibrary()) {
        title = current->name().value_or("");
    }
    setLibraryTitle(title, true);
}

// Copies theme_, the theme last opened or the random one from viewDidLoad, into the picked
// library. Nothing is copied when the service itself was picked or the library is null; the list
// closes either way.
void VoruzaColorMyThemesViewController::handleLibrarySelected(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                                              bool orTintaraBackendSelected)
{
    if (!orTintaraBackendSelected && library) {
        (void)myThemesViewControllerBridge()->copyAssetToLibrary(theme_, library);
    }
    hideDesignLibraryMenu();
}

void VoruzaColorMyThemesViewController::setLibraryTitle(const std::string& title, bool)
{
    const std::string shown = voruzacolor::shortenedTitle(title.empty() ? text("MENU_ITEM_MYLIBRARY") : title);
    if (auto d = delegate()) {
        d->libraryChanged(shown);
    }
}

// Table.

std::size_t VoruzaColorMyThemesViewController::swatchCount() const
{
    const auto& swatches = myThemesViewControllerModel().colorSwatchDisplayCollection;
    return swatches ? swatches->size() : 0;
}

// Null stands for a row outside the collection, which can happen when the collection has shrunk
// since the table last asked for its count. Callers check for it before using the theme.
VoruzaColorThemeModelPtr VoruzaColorMyThemesViewController::themeAtRow(long row) const
{
    const auto& themes = myThemesViewControllerModel().themeDisplayCollection;
    if (!themes || row < 0 || static_cast<std::size_t>(row) >= themes->count()) {
        return nullptr;
    }
    return themes->objects()[static_cast<std::size_t>(row)];
}

long VoruzaColorMyThemesViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return myThemesViewControllerModel().tintaraThemesShown ? 1 : 2;
}

long VoruzaColorMyThemesViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    if (section == kThemes) {
        const auto& themes = myThemesViewControllerModel().themeDisplayCollection;
        return themes ? static_cast<long>(themes->count()) : 0;
    }
    // Division rounded up: 11 swatches give (11 + 4) / 5 = 3 rows, the last holding one swatch,
    // and no swatches give 4 / 5 = 0 rows.
    return static_cast<long>((swatchCount() + kSwatchesPerRow - 1) / kSwatchesPerRow);
}

std::optional<double> VoruzaColorMyThemesViewController::tableViewHeightForHeaderInSection(ui::TableView& table,
                                                                                           long section)
{
    // A section without rows gets a header of height zero, so its title does not stand over an
    // empty space.
    return tableViewNumberOfRowsInSection(table, section) > 0 ? kMyThemesViewControllerHeaderHeight : 0.0;
}

std::shared_ptr<ui::View> VoruzaColorMyThemesViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                             long section)
{
    if (tableViewNumberOfRowsInSection(table, section) == 0) {
        return ui::View::create();
    }
    const double width = view()->bounds().width();
    auto header = ui::View::create({0, 0, width, kMyThemesViewControllerHeaderHeight});
    header->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto label = ui::Label::create({14, 8, width - 40, 15});
    label->setFont(VoruzaColorViewConstants::uiLightFontWithSize(13));
    label->setTextColor(myThemesViewControllerColors()->lightNeutralTone);
    label->setText(text(section == kThemes ? "MY_THEMES_HEADER_THEMES" : "MY_THEMES_HEADER_SWATCHES"));
    label->sizeToFit();
    header->addSubview(label);
    // One device pixel in points. At a scale of 2 the line is 0.5 high and sits at 30 - 0.5 =
    // 29.5, flush with the header's bottom edge.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    auto line = ui::View::create({0, kMyThemesViewControllerHeaderHeight - pixel, width, pixel});
    line->setBackgroundColor(myThemesViewControllerColors()->superLightNeutralTone);
    header->addSubview(line);
    return header;
}

std::optional<double> VoruzaColorMyThemesViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                          const ns::IndexPath& path)
{
    const ui::Rect bounds = view()->bounds();
    if (path.section == kThemes) {
        return bounds.width() >= 414 ? 102.0 : 92.0;
    }
    // Swatch rows step with the width: 414 and up gives 80, from 375 to just under 414 gives 74.
    // Below that the page's height decides, so 320 by 568 gives 64 and 320 by 480 gives 62.
    if (bounds.width() >= 414) {
        return 80.0;
    }
    if (bounds.width() >= 375) {
        return 74.0;
    }
    return bounds.height() > 480 ? 64.0 : 62.0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaColorMyThemesViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    // Cells are reused, so whatever one row sets, the next user of the cell must set back. That is
    // why labels, slot colours and borders are also written for their plain or empty case.
    auto me = self();
    const double width = view()->bounds().width();
    if (path.section == kThemes) {
        auto cell = std::dynamic_pointer_cast<VoruzaColorThemeTableCell>(
            table.dequeueReusableCellWithIdentifier(VoruzaColorThemeTableCell::kReuseIdentifier));
        if (!cell) {
            cell = VoruzaColorThemeTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                            VoruzaColorThemeTableCell::kReuseIdentifier);
        }
        if (cell->editButton) {
            // Bit 0 of the options governs the edit button: options 5 (binary 101) show it,
            // options 4 hide it.
            cell->editButton->setHidden((colorPickerOptions_ & 1) == 0);
        }
        cell->setDelegate(std::static_pointer_cast<VoruzaColorThemeTableCellDelegate>(me));
        cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
        auto theme = themeAtRow(path.row());
        // When the row has no theme, or the cell no colour strip, there is nothing to fill in and
        // the cell goes out as it is.
        if (!theme || !cell->expandedTheme) {
            return cell;
        }
        // A reused row lays out again only when its strip moves.
        if (auto constraint = cell->themeConstraint()) {
            // The open row is known by its theme, not by its cell. A theme scrolled away and back
            // therefore comes up open again, and a cell reused for another theme gets its strip
            // put back to 0.
            const double offset = theme == shrinkedTheme_ ? voruzacolor::openThemeOffset(width) : 0;
            if (constraint->constant() != offset) {
                constraint->setConstant(offset);
                cell->layoutIfNeeded();
            }
        }
        cell->themeTitleLabel->setText(theme->label());
        cell->themeTitleLabel->setTextColor(myThemesViewControllerColors()->mediumNeutralTone);
        const std::string by = "by " + theme->authorName();
        // An empty author name leaves just the prefix, and the label is then cleared so that it
        // does not show a lone "by".
        cell->themeAuthorLabel->setText(by == "by " ? std::string() : by);
        cell->themeAuthorLabel->setTextColor(myThemesViewControllerColors()->lightNeutralTone);
        const auto& strip = cell->expandedTheme->subviews();
        const auto& themeColors = *theme->colors();
        // The strip's views set the count, not the theme: with five views and three colours, the
        // last two views turn black.
        for (std::size_t k = 0; k < strip.size(); ++k) {
            strip[k]->setBackgroundColor(k < themeColors.size() ? themeColors[k]->uicolor() : ui::Color{0, 0, 0, 1});
        }
        return cell;
    }

    auto cell = std::dynamic_pointer_cast<VoruzaColorSwatchTableCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaColorSwatchTableCell::kReuseIdentifier));
    if (!cell) {
        cell = VoruzaColorSwatchTableCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                         VoruzaColorSwatchTableCell::kReuseIdentifier);
    }
    struct Sizes {
        double width, side, spacing;
    };
    // Slots are resized at exactly these three widths; at another width the cell keeps the
    // constraint values it already has.
    for (const Sizes& sizes : {Sizes{320, 54, 5}, Sizes{375, 64, 7}, Sizes{414, 70, 7}}) {
        if (width == sizes.width) {
            for (const auto& c : cell->swatchheightWidthConstraints) {
                voruzacolor::setConstant(c, sizes.side);
            }
            for (const auto& c : cell->swatchCellHorizontalConstraints) {
                voruzacolor::setConstant(c, sizes.spacing);
            }
        }
    }
    cell->setDelegate(std::static_pointer_cast<VoruzaColorSwatchTableCellDelegate>(me));
    cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Reset before the loop, which adds one for each slot it fills; a reused cell would otherwise
    // start from its old count.
    cell->setEnabledSwatches(0);
    const auto& swatches = myThemesViewControllerModel().colorSwatchDisplayCollection;
    for (long i = 0; i < kSwatchesPerRow; ++i) {
        auto slot = cell->cell(i);
        if (!slot) {
            continue;
        }
        // Slots are numbered on across the rows: row 2, slot 3 is 2 * 5 + 3 = 13. In the last row
        // this can run past the end of the list, and those slots are painted white without a
        // border.
        const auto index = static_cast<std::size_t>(path.row() * kSwatchesPerRow + i);
        if (swatches && index < swatches->size() && !(*swatches)[index]->colors->empty()) {
            const auto& colour = (*swatches)[index]->colors->front();
            slot->setBackgroundColor(colour->uicolor());
            const auto rgb = colour->rgb();
            // A nearly white swatch would vanish against the white row, so it gets a border. All
            // three channels must exceed 245: 250, 248, 246 gets one, while 250, 248, 245 does
            // not.
            const bool light = rgb->r() > 245 && rgb->g() > 245 && rgb->b() > 245;
            slot->layer()->setBorderWidth(light ? 1 : 0);
            slot->layer()->setBorderColor(myThemesViewControllerColors()->superLightNeutralTone);
            cell->setEnabledSwatches(cell->enabledSwatches() + 1);
        } else {
            slot->setBackgroundColor(ui::Color{1, 1, 1, 1});
            slot->layer()->setBorderWidth(0);
        }
    }
    return cell;
}

void VoruzaColorMyThemesViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path)
{
    // Table selection plays no part in opening a theme, which goes through cellSelected, so the
    // row just loses its highlight again.
    if (!table.isEditing()) {
        table.deselectRowAtIndexPath(path, true);
    }
}

// Opening and closing themes.

std::shared_ptr<VoruzaColorThemeTableCell>
VoruzaColorMyThemesViewController::visibleCellOfTheme(const VoruzaColorThemeModelPtr& theme) const
{
    // Looks for the same theme object, not for one with equal contents. The result is null when
    // the theme is no longer in the list or the table gives no theme cell for its row, so callers
    // must allow for that.
    const auto& themes = myThemesViewControllerModel().themeDisplayCollection;
    if (!theme || !themes) {
        return nullptr;
    }
    const auto& list = themes->objects();
    auto found = std::find(list.begin(), list.end(), theme);
    if (found == list.end()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<VoruzaColorThemeTableCell>(themeTable->cellForRowAtIndexPath(
        ns::IndexPath::indexPathForRow(static_cast<long>(found - list.begin()), kThemes)));
}

void VoruzaColorMyThemesViewController::hideMenu()
{
    // Leaves isMenuShown_ as it is; didHideDeleteMenu clears the flag when the menu reports that
    // it has hidden.
    ui::MenuController::sharedMenuController().setMenuVisible(false, false);
}

// Opens or closes a theme by moving its strip's constraint in a 0.3-second animation. Selecting
// the row that is open closes it, selecting another opens that one while the previous closes, and
// a call with selected false closes what was open. If a delete menu is up, the call does no more
// than dismiss it.
void VoruzaColorMyThemesViewController::cellSelected(bool selected, VoruzaColorThemeTableCell& withCell)
{
    if (isMenuShown_) {
        hideMenu();
        return;
    }
    if (isShrinkingTheme_) {
        return;
    }
    auto path = themeTable->indexPathForCell(withCell);
    auto swipedTheme = path ? themeAtRow(path->row()) : nullptr;
    if (!swipedTheme) {
        return;
    }
    // Stays set until a completion block clears it, and calls in between return above, so two
    // animations cannot overlap and leave shrinkedTheme_ at odds with the strips. A return added
    // below this line must clear it, or rows would stop responding.
    isShrinkingTheme_ = true;
    std::shared_ptr<VoruzaColorThemeTableCell> previous;
    if (shrinkedTheme_) {
        // The cell is looked up anew because scrolling may have given the open theme another one.
        // If it has no cell now, previous and shrinkedSwatch_ are null and there is no strip to
        // move back.
        previous = visibleCellOfTheme(shrinkedTheme_);
        shrinkedSwatch_ = previous ? previous->expandedTheme : nullptr;
    }
    theme_ = swipedTheme;
    withCell.themeTitleLabel->setText(swipedTheme->label());
    // Set before the animation starts, so a row built while it runs already gets the matching
    // offset. The two closing branches put it back to null when they finish.
    shrinkedTheme_ = swipedTheme;
    auto cell = std::static_pointer_cast<VoruzaColorThemeTableCell>(withCell.shared_from_this());
    const double offset = voruzacolor::openThemeOffset(view()->bounds().width());
    std::weak_ptr<VoruzaColorMyThemesViewController> weak = self();
    auto close = [](const std::shared_ptr<VoruzaColorThemeTableCell>& c) {
        if (c && c->themeConstraint()) {
            c->themeConstraint()->setConstant(0);
            c->layoutIfNeeded();
        }
    };
    // The same strip means that the chosen row is the open one. With row 1 open and row 4 chosen
    // the strips differ, and the next branch opens row 4 and closes row 1.
    if (selected && cell->expandedTheme == shrinkedSwatch_) {
        ui::View::animateWithDuration(
            0.3, [previous, close] { close(previous); },
            [weak](bool) {
                if (auto s = weak.lock()) {
                    s->shrinkedSwatch_ = nullptr;
                    s->shrinkedTheme_ = nullptr;
                    s->isShrinkingTheme_ = false;
                }
            });
    } else if (selected) {
        ui::View::animateWithDuration(
            0.3,
            [cell, previous, close, offset] {
                if (auto c = cell->themeConstraint()) {
                    c->setConstant(offset);
                }
                cell->layoutIfNeeded();
                if (previous != cell) {
                    close(previous);
                }
            },
            [weak, strip = cell->expandedTheme](bool) {
                if (auto s = weak.lock()) {
                    s->shrinkedSwatch_ = strip;
                    s->isShrinkingTheme_ = false;
                }
            });
    } else {
        // Here the chosen row is not opened; shrinkedTheme_ names it just until the completion
        // block clears it together with the strip.
        ui::View::animateWithDuration(
            0.3, [previous, close] { close(previous); },
            [weak](bool) {
                if (auto s = weak.lock()) {
                    s->shrinkedSwatch_ = nullptr;
                    s->shrinkedTheme_ = nullptr;
                    s->isShrinkingTheme_ = false;
                }
            });
    }
}

// Picking.

void VoruzaColorMyThemesViewController::swatchTappedForCell(VoruzaColorThemeTableCell& cell, long index)
{
    // With the delete menu up, the tap is spent on closing it and picks no colour.
    if (isMenuShown_) {
        hideMenu();
        return;
    }
    auto path = themeTable->indexPathForCell(cell);
    auto picked = path ? themeAtRow(path->row()) : nullptr;
    if (!picked || index < 0 || static_cast<std::size_t>(index) >= picked->colors()->size()) {
        return;
    }
    // The index is stored first, so the theme already carries the pick when the delegate receives
    // it. The colour goes out before the theme, and colorChosen comes last, once both have been
    // delivered.
    picked->setSelectedIndex(static_cast<std::uint64_t>(index));
    if (auto d = delegate()) {
        d->designerColorSet((*picked->colors())[static_cast<std::size_t>(index)]);
        d->setColorTheme(picked);
        d->colorChosen();
    }
}

void VoruzaColorMyThemesViewController::colorSwatchTappedForCell(VoruzaColorSwatchTableCell& cell, long slot)
{
    if (isMenuShown_) {
        hideMenu();
        // Hiding the menu may already have run didHideDeleteMenu, which clears this cell, so the
        // pointer is tested after the call and not before it.
        if (tappedSwatchToDelete_) {
            tappedSwatchToDelete_->hideDeleteIcon();
        }
        return;
    }
    auto path = themeTable->indexPathForCell(cell);
    const auto& swatches = myThemesViewControllerModel().colorSwatchDisplayCollection;
    if (!path || !swatches || slot < 0) {
        return;
    }
    // The numbering is that of the cell builder: row 1, slot 2 is swatch 7. Blank slots after the
    // last swatch fail the check below and pick nothing.
    const auto index = static_cast<std::size_t>(path->row() * kSwatchesPerRow + slot);
    if (index >= swatches->size() || (*swatches)[index]->colors->empty()) {
        return;
    }
    // A copy of the entry, not a reference into the list, so it does not depend on the list
    // staying as it is during the delegate's calls.
    const auto swatch = (*swatches)[index];
    if (auto d = delegate()) {
        d->designerColorSet(swatch->colors->front());
        d->setColorSwatch(swatch);
        d->colorChosen();
    }
}

void VoruzaColorMyThemesViewController::bcViewTapped()
{
    if (isMenuShown_) {
        hideMenu();
    }
}

void VoruzaColorMyThemesViewController::editButtonClickedForCell(VoruzaColorThemeTableCell&)
{
    // Read before hideMenu, since closing the menu can clear the flag through didHideDeleteMenu.
    // Read afterwards, a tap meant to dismiss the menu could go on to start an edit.
    const bool wasShown = isMenuShown_;
    hideMenu();
    if (wasShown || !shrinkedTheme_) {
        return;
    }
    // The theme to edit is the open one, not one looked up from the cell, so with no open theme
    // the button does nothing.
    theme_ = shrinkedTheme_;
    theme_->setHarmonyRule(6);
    if (auto d = delegate()) {
        const auto& themeColors = *theme_->colors();
        // A selected index past the last colour sends no colour, but the theme is still handed on
        // for editing.
        if (theme_->selectedIndex() < themeColors.size()) {
            d->designerColorSet(themeColors[theme_->selectedIndex()]);
        }
        d->editMyTheme(theme_);
    }
}

// Deleting.

void VoruzaColorMyThemesViewController::showMenu(const std::string& titleKey, ns::Selector action,
                                                 const ui::Rect& rectInCell, ui::View& cell)
{
    // The flag goes up before the menu does, so taps that follow dismiss the menu instead of
    // picking. The cell becomes first responder before the menu is made visible; keep that order,
    // as edit menus work through the responder chain.
    isMenuShown_ = true;
    (void)cell.becomeFirstResponder();
    auto& menu = ui::MenuController::sharedMenuController();
    menu.setMenuItems({ui::MenuItem{text(titleKey), std::move(action)}});
    // The rectangle arrives in the cell's coordinates and the menu is placed in the page's: y 10
    // in a cell whose top is at 152 becomes y 162.
    menu.setTargetRect(cell.convertRectToView(rectInCell, view().get()), view());
    menu.setMenuVisible(true, true);
}

void VoruzaColorMyThemesViewController::deleteButtonClickedForCell(VoruzaColorThemeTableCell& cell)
{
    std::weak_ptr<VoruzaColorMyThemesViewController> weak = self();
    ui::Rect anchor = cell.deleteButton ? cell.deleteButton->frame() : cell.bounds();
    // The button's frame is in its superview's coordinates, while showMenu expects the cell's. A
    // button at x 5 in a container at x 200 gives an anchor at x 205. With no button, the whole
    // cell is the anchor.
    if (cell.deleteButton && cell.deleteButton->superview()) {
        anchor = cell.deleteButton->superview()->convertRectToView(anchor, &cell);
    }
    showMenu("DELETE_THEME",
             ns::Selector(this, "deleteAction:",
                          [weak] {
                              if (auto s = weak.lock()) {
                                  s->deleteAction();
                              }
                          }),
             ui::Rect{anchor.minX(), anchor.minY() + 10, anchor.width(), anchor.height()}, cell);
}

void VoruzaColorMyThemesViewController::deleteAction()
{
    if (!shrinkedTheme_) {
        return;
    }
    theme_ = shrinkedTheme_;
    // The list drops the theme only when the library did.
    if (theme_->elementId() && myThemesViewControllerBridge()->deleteAssetFromCurrentLibrary(
                                   *theme_->elementId(), VoruzaColorDesignLibrary::kThemeAssetType)) {
        if (const auto& themes = myThemesViewControllerModel().themeDisplayCollection) {
            // The list is given a raw pointer. theme_ still owns the theme, so the pointer stays
            // valid while the list lets go of its entry.
            themes->removeObject(theme_.get());
        }
        // Cleared so that a later edit or delete cannot act on the theme just removed. When the
        // library did not delete it, both members stay and the row remains open.
        shrinkedTheme_ = nullptr;
        shrinkedSwatch_ = nullptr;
    }
    reloadData();
}

void VoruzaColorMyThemesViewController::deleteButtonClickedForCell(VoruzaColorSwatchTableCell& cell, long slot)
{
    if (isMenuShown_) {
        hideMenu();
        if (tappedSwatchToDelete_) {
            tappedSwatchToDelete_->hideDeleteIcon();
        }
        return;
    }
    auto path = themeTable->indexPathForCell(cell);
    ui::Rect anchor = cell.bounds();
    if (auto slotView = cell.cell(slot)) {
        // The slot's frame is relative to its superview, so it is converted to the cell's
        // coordinates, as showMenu needs. A slot that does not exist leaves the whole cell as the
        // anchor.
        anchor = slotView->superview()->convertRectToView(slotView->frame(), &cell);
    }
    std::weak_ptr<VoruzaColorMyThemesViewController> weak = self();
    showMenu("DELETE_SWATCH",
             ns::Selector(this, "deleteSwatchTitleClicked",
                          [weak] {
                              if (auto s = weak.lock()) {
                                  s->deleteSwatchTitleClicked();
                              }
                          }),
             ui::Rect{anchor.minX() + 6, anchor.minY() + 8, anchor.width(), anchor.height()}, cell);
    tappedSwatchToDelete_ = std::static_pointer_cast<VoruzaColorSwatchTableCell>(cell.shared_from_this());
    // Kept as a position in the whole swatch list: row 2, slot 3 gives 13. A cell without a path
    // gives -1, which deleteSwatchTitleClicked turns away.
    indexOfSwatchToDelete_ = path ? path->row() * kSwatchesPerRow + slot : -1;
}

// Works from the stored index and uses the cell just for its icon, so it still deletes the right
// swatch if didHideDeleteMenu has cleared the cell first. The index is checked against the list
// again because the list may have changed while the menu was up.
void VoruzaColorMyThemesViewController::deleteSwatchTitleClicked()
{
    const auto& swatches = myThemesViewControllerModel().colorSwatchDisplayCollection;
    if (!swatches || indexOfSwatchToDelete_ < 0 ||
        static_cast<std::size_t>(indexOfSwatchToDelete_) >= swatches->size()) {
        return;
    }
    if (tappedSwatchToDelete_) {
        tappedSwatchToDelete_->hideDeleteIcon();
    }
    const auto swatch = (*swatches)[static_cast<std::size_t>(indexOfSwatchToDelete_)];
    if (myThemesViewControllerBridge()->deleteAssetFromCurrentLibrary(swatch->elementId,
                                                                      VoruzaColorDesignLibrary::kSwatchAssetType)) {
        // The entry is searched for again, since the library call may have changed the list and
        // the stored index could now point at a neighbour.
        auto found = std::find(swatches->begin(), swatches->end(), swatch);
        if (found != swatches->end()) {
            swatches->erase(found);
        }
    }
    reloadData();
}

// Ends the menu state that showMenu began. indexOfSwatchToDelete_ is left alone on purpose: the
// delete action may run after the menu has hidden, and it needs the index.
void VoruzaColorMyThemesViewController::didHideDeleteMenu()
{
    isMenuShown_ = false;
    if (tappedSwatchToDelete_) {
        tappedSwatchToDelete_->hideDeleteIcon();
    }
    tappedSwatchToDelete_ = nullptr;
}

// The library list.

void VoruzaColorMyThemesViewController::changeLibraryButtonClicked()
{
    // designLibraryController_ doubles as the open flag: when it is set, the button closes the
    // list, and when it is null, the button builds a new one.
    if (designLibraryController_) {
        hideDesignLibraryMenu();
        return;
    }
    auto storyboard = this->storyboard() ? this->storyboard() : VoruzaColorStoryboard::storyboard();
    designLibraryController_ = std::dynamic_pointer_cast<VoruzaColorDesignLibraryViewController>(
        storyboard->instantiateViewControllerWithIdentifier(VoruzaColorDesignLibraryViewController::kStoryboardID));
    // A failed cast leaves the member null, so the list still counts as closed and the next press
    // tries again.
    if (!designLibraryController_) {
        return;
    }
    designLibraryController_->setEditVisible(true);
    designLibraryController_->setDelegate(std::static_pointer_cast<VoruzaColorDesignLibraryControllerDelegate>(self()));
    showDesignLibraryMenu();
}

void VoruzaColorMyThemesViewController::showDesignLibraryMenu()
{
    if (!designLibraryController_) {
        return;
    }
    // The controller is added as a child before its view goes in, and
    // didMoveToParentViewController follows afterwards, which is the order that view controller
    // containment asks for.
    addChildViewController(designLibraryController_);
    auto listView = designLibraryController_->view();
    const ui::Rect table = themeTable->frame();
    // Covers the button as well as the table: with a table of 518 and a button of 50 the list is
    // 568 high, starting at the top.
    listView->setFrame({0, 0, table.width(), table.height() + changeLibraryButtonView->frame().height()});
    listView->setAlpha(0);
    designLibraryController_->viewWillAppear(true);
    view()->addSubview(listView);
    designLibraryController_->didMoveToParentViewController(this);
    ui::View::animateWithDuration(0.4, [listView] { listView->setAlpha(1); });
    if (offline()) {
        if (internetConnectionBanner->isHidden()) {
            showInternetConnectionBanner();
        }
        // The list was added after the banner and would lie over it, so the banner is raised even
        // if it was already showing.
        view()->bringSubviewToFront(internetConnectionBanner.get());
    }
}

void VoruzaColorMyThemesViewController::hideDesignLibraryMenu()
{
    if (!designLibraryController_) {
        return;
    }
    // The delegate is dropped first, so the list cannot call back into this controller while it
    // fades out.
    designLibraryController_->setDelegate(std::weak_ptr<VoruzaColorDesignLibraryControllerDelegate>());
    hideDesignLibraryView();
    handleLibraryNameChange();
}

void VoruzaColorMyThemesViewController::hideDesignLibraryView()
{
    auto list = designLibraryController_;
    if (!list) {
        return;
    }
    // Cleared before the fade, so a second close finds nothing to do and the button can open a new
    // list during the 0.4 seconds. The completion block's own copy keeps the old controller alive
    // until its view has been removed.
    designLibraryController_ = nullptr;
    auto listView = list->view();
    list->viewWillDisappear(true);
    ui::View::animateWithDuration(
        0.4, [listView] { listView->setAlpha(0); },
        [list, listView](bool) {
            listView->removeFromSuperview();
            listView->setAlpha(1);
            list->removeFromParentViewController();
        });
}

// The empty message.

unsigned long VoruzaColorMyThemesViewController::contentCount() const
{
    if (myThemesViewControllerModel().tintaraThemesShown) {
        auto service = myThemesViewControllerModel().myThemeCollection();
        return service ? service->collection()->count() : 0;
    }
    auto library = myThemesViewControllerBridge();
    auto current = library->currentLibrary();
    // The result is not a total: themes are counted just when there are no swatches, so 3 swatches
    // and 4 themes give 3. The callers compare it with zero, for which that is enough.
    const unsigned long swatches = library->countAssetsinLibrary(current, VoruzaColorDesignLibrary::kSwatchAssetType);
    return swatches > 0 ? swatches : library->countAssetsinLibrary(current, VoruzaColorDesignLibrary::kThemeAssetType);
}

void VoruzaColorMyThemesViewController::updateEmptyMessage()
{
    if (contentCount() > 0) {
        hideEmptyMessage();
    } else if (emptyLibraryView->isHidden()) {
        // The message waits one second, so a library that is empty for a moment during a refresh
        // does not flash it up. Content hides it at once, without a delay.
        voruzacolor::performLater<VoruzaColorMyThemesViewController>(
            self(), "showEmptyMessage", 1.0, [](VoruzaColorMyThemesViewController& s) { s.showEmptyMessage(); });
    }
}

void VoruzaColorMyThemesViewController::showEmptyMessage()
{
    // Checked again because a second has passed since the request: content may have arrived, or
    // the message may already be up.
    if (!emptyLibraryView->isHidden() || contentCount() != 0) {
        return;
    }
    noThemesLabel->setText(text("LIBRARY_EMPTY_NO_THEMES_MSG"));
    emptyLibTextView->setText(text("LIBRARY_EMPTY_MSG"));
    emptyLibTextView->setFont(VoruzaColorViewConstants::uiLightFontWithSize(22));
    emptyLibTextView->setTextColor(ui::Color{0, 0, 0, 1});
    emptyLibTextView->setTextAlignment(cg::TextAlignment::Center);
    emptyLibraryView->setHidden(false);
    // Unhidden at zero opacity and then faded in; the other way round, the message would appear at
    // full strength first.
    emptyLibraryView->setAlpha(0);
    auto empty = emptyLibraryView;
    ui::View::animateWithDuration(0.3, [empty] { empty->setAlpha(1); });
}

void VoruzaColorMyThemesViewController::hideEmptyMessage()
{
    if (!emptyLibraryView->isHidden()) {
        emptyLibraryView->setAlpha(0);
        emptyLibraryView->setHidden(true);
    }
}

// The offline banner.

void VoruzaColorMyThemesViewController::showInternetConnectionBanner()
{
    // The page's width is read at each showing, so a change of size since the last one is taken
    // into account.
    voruzacolor::showOfflineBanner(*internetConnectionBanner, view()->bounds().width());
}

void VoruzaColorMyThemesViewController::hideInternetConnectionBanner()
{
    internetConnectionBanner->setHidden(true);
}

void VoruzaColorMyThemesViewController::wentOnline()
{
    hideInternetConnectionBanner();
    // handleLibraryChangeApp refreshes with syncing skipped, so the sync after a time offline has
    // to be asked for here, ahead of rereading the library.
    myThemesViewControllerBridge()->syncLibrary();
    handleLibraryChangeApp();
}

void VoruzaColorMyThemesViewController::wentOffline()
{
    showInternetConnectionBanner();
}
