/*
 * Runs the palette screen: a reorderable table of colour themes whose rows can be tapped, swiped
 * open, dragged and deleted, with a search screen that supplies more themes. Two lists drive it,
 * the displayed one that the table reads and the owned one that is merged with the saved file. A
 * rebuild goes through combineMyThemesAndDefaultThemes, which picks its sources by mode, and then
 * persistThemesWithCompletion, which merges on a serial queue and returns to main to display and
 * save. Dragging and deleting edit both lists directly and then save. Deferred steps hold the
 * screen weakly and do nothing to it once it has gone.
 */
#include "color/firstgen/VoruzaTintaraPaletteViewController.h"

#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/VoruzaTintaraNetworkErrorViewController.h"
#include "color/firstgen/VoruzaTintaraPaletteInformationNoColorsViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/controls/TextField.h"

namespace {

const cg::Color kPaletteViewControllerWhite{1, 1, 1, 1};
const cg::Color kFooterGrey{246 / 255.0, 246 / 255.0, 246 / 255.0, 1};
const cg::Color kPaletteViewControllerText{0.24, 0.24, 0.26, 1};
const cg::Color kPaletteViewControllerAccent{0.15, 0.47, 0.8, 1};
// This one value is the banner's height, the section header's height, the negative top inset that
// hides the header and the scroll offset that slides it away. These have to agree, or a strip of
// banner shows or the first row is cut.
constexpr double kBannerHeight = 32;
constexpr double kFooterHeight = 120;

// A new list of the given list's themes, in order.
std::shared_ptr<VoruzaTintaraThemes> copyOf(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    // A null list gives an empty copy, so callers get a list object either way and can add to it
    // without touching the one passed in.
    auto copy = VoruzaTintaraThemes::create();
    if (themes)
        for (const auto& theme : *themes->tintarathemesMutable())
            copy->addTintaraThemeToEnd(theme);
    return copy;
}

std::shared_ptr<VoruzaTintaraThemes> merge(const std::shared_ptr<VoruzaTintaraThemes>& oldThemes,
                                           const std::shared_ptr<VoruzaTintaraThemes>& newThemes)
{
    // The combining call takes references, so a null list is replaced by an empty one before it is
    // dereferenced.
    return VoruzaTintaraCommon::getCombinedVoruzaTintaraThemes(oldThemes ? *oldThemes : *VoruzaTintaraThemes::create(),
                                                               newThemes ? *newThemes : *VoruzaTintaraThemes::create());
}

// Null and empty count as the same here, and the test is on the list itself, not on its total
// count.
bool isEmpty(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    return !themes || themes->tintarathemesMutable()->empty();
}

std::shared_ptr<VoruzaTintaraThemes> savedList()
{
    return VoruzaTintaraLearnedThemes::getPersistentThemes(
        VoruzaTintaraPaletteViewController::getThemesLocationSubdirectory());
}

// The defaults live in a file of their own beside the saved list, so saving the user's list never
// overwrites them.
std::shared_ptr<VoruzaTintaraThemes> savedDefaults()
{
    return VoruzaTintaraLearnedThemes::getPersistentThemes(
        VoruzaTintaraPaletteViewController::getThemesLocationSubdirectory(),
        VoruzaTintaraPaletteViewController::kDefaultThemesFile);
}

// Goes by the stored total count, unlike isEmpty, which looks at the elements. Code that empties a
// list or changes its length and cares about this answer has to keep the count in step, as the
// drop handler does.
bool areThereThemesInPersistentStore()
{
    auto saved = savedList();
    return saved && saved->totalCount() > 0;
}

// Queues the step even when called on main, so it runs after the current call has returned. Main
// runs its steps in the order they were queued, and several methods below rely on that to have a
// save finished before the next read.
void afterwards(std::function<void()> step)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(step));
}

// The merges of the saved lists run one at a time, in the order they were asked for, so their results reach
// main in that order: a merge begun earlier can never land after a later one and put back a list without the
// later one's themes, on screen and in the saved file.
const ns::dispatch::QueuePtr& mergeQueue()
{
    // The queue pointer is allocated once and never freed, so it can still be used while other
    // statics are being destroyed at exit.
    static const auto* queue = new ns::dispatch::QueuePtr(ns::dispatch::createSerialQueue("tintara.palette.merge"));
    return *queue;
}

} // namespace

// ---- The table side ----

VoruzaTintaraPaletteTableViewBaseViewController::VoruzaTintaraPaletteTableViewBaseViewController()
    : tintaraThemes_(VoruzaTintaraThemes::create())
{
}

// A drag is cancelled before the swap, while the list that its row numbers and placeholder belong
// to is still in place. The table does not exist before loadView, hence the null test.
void VoruzaTintaraPaletteTableViewBaseViewController::setTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> themes)
{
    if (tableView_)
        tableView_->cancelReordering();
    tintaraThemes_ = std::move(themes);
}

// Empties the list in place instead of replacing it, so whoever shares the same list object sees
// it empty too. The total count is not set here.
void VoruzaTintaraPaletteTableViewBaseViewController::emptyTintaraThemes()
{
    if (tableView_)
        tableView_->cancelReordering();
    if (tintaraThemes_)
        tintaraThemes_->setTintarathemesMutable({});
}

long VoruzaTintaraPaletteTableViewBaseViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    return tintaraThemes_ ? static_cast<long>(tintaraThemes_->tintarathemesMutable()->size()) : 0;
}

ui::TableViewCellEditingStyle
VoruzaTintaraPaletteTableViewBaseViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                        const ns::IndexPath&)
{
    return ui::TableViewCellEditingStyle::None;
}

std::shared_ptr<ui::TableViewCell>
VoruzaTintaraPaletteTableViewBaseViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ns::IndexPath& path)
{
    // The cell comes from the reuse pool and may still show another theme, so what a row displays
    // has to be set again each time.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    auto themes = tintaraThemes_ ? tintaraThemes_->tintarathemesMutable() : nullptr;
    auto row = std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(cell);
    // A row outside the list returns the dequeued cell as it is, because the table must be given a
    // cell even when there is nothing to show in it.
    if (!row || !themes || themes->empty() || path.row() < 0 || static_cast<std::size_t>(path.row()) >= themes->size())
        return cell;
    const auto& theme = (*themes)[static_cast<std::size_t>(path.row())];
    if (!theme) {
        // The placeholder of a lifted row.
        row->labelThemeName()->setText("");
        for (int i = 1; i <= 5; ++i)
            row->viewSwatch(i)->setBackgroundColor(cg::Color{0, 0, 0, 0});
    } else {
        row->labelThemeName()->setText(theme->name.value_or(""));
        const std::string author = theme->author && theme->author->authorName ? *theme->author->authorName : "";
        row->labelThemeCreatedBy()->setText(
            ns::formatLocalized(tintara::localizedString("IDS_LABEL_THEME_CREATED_BY"), "%@", {author}));
        // A missing swatch is painted white instead of being skipped, so that a reused cell does
        // not keep an old colour. With three swatches, views 1 to 3 take slots 0 to 2, while views
        // 4 and 5 look for slots 3 and 4, find none and turn white.
        for (int i = 1; i <= 5; ++i) {
            cg::Color colour = kPaletteViewControllerWhite;
            // One branch is a temporary, so the whole expression yields a temporary, and the const
            // reference keeps it alive until the end of the loop body.
            const auto& slots =
                theme->swatches ? theme->swatches->swatchArray : decltype(theme->swatches->swatchArray){};
            if (std::size_t(i - 1) < slots.size() && slots[std::size_t(i - 1)] &&
                slots[std::size_t(i - 1)]->swatchColor)
                colour = *slots[std::size_t(i - 1)]->swatchColor;
            row->viewSwatch(i)->setBackgroundColor(colour);
        }
        // The flag hides the button for the whole table and canBeDeleted for a single theme. The
        // value is set both ways, so a button hidden by buttonThemeDelete reappears when its cell
        // is reused for a deletable theme.
        row->buttonDeleteTheme()->setHidden(isDeleteButtonHidden_ || !theme->canBeDeleted);
    }
    row->viewContainingSqueezableViews()->setBackgroundColor(kPaletteViewControllerWhite);
    row->setBackgroundColor(cg::Color{0, 0, 0, 0});
    row->setDelegateTintaraPaletteTableViewCell(
        std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCellDelegate>(shared_from_this()));
    // Raised above its siblings so that the strip covers the views beneath it until a swipe moves
    // it aside.
    if (auto strip = row->viewContainingSqueezableViews())
        if (auto parent = strip->superview())
            parent->bringSubviewToFront(strip.get());
    return cell;
}

// ---- The palette screen ----

std::string VoruzaTintaraPaletteViewController::getThemesLocationSubdirectory()
{
    // The preference is read on each call, so the directory can change between two calls. Work
    // that is finished later takes the location once, up front, and carries it along.
    return ns::UserDefaults::standardUserDefaults()->boolForKey("enabled_preference") ? "testSubdirectory"
                                                                                      : "tintaraSavedDirectory";
}

std::shared_ptr<VoruzaTintaraPaletteViewController> VoruzaTintaraPaletteViewController::create()
{
    return make<VoruzaTintaraPaletteViewController>();
}

// The notification centre would otherwise keep the registrations after the screen is gone. The
// blocks hold only a weak pointer, so they do not keep the screen alive themselves.
VoruzaTintaraPaletteViewController::~VoruzaTintaraPaletteViewController()
{
    for (const void* token : arrayOfObservers_)
        ns::NotificationCenter::defaultCenter().removeObserver(token);
}

// Works only while a shared pointer owns the screen, so it cannot be used in the constructor or
// the destructor.
std::weak_ptr<VoruzaTintaraPaletteViewController> VoruzaTintaraPaletteViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaTintaraPaletteViewController>(shared_from_this());
}

// The owner flag counts only when a pen is the source. With isPenTheSource_ false and
// isPenTheCirraneAccountOwner_ true the answer is still NoPen.
VoruzaTintaraPaletteViewController::Mode VoruzaTintaraPaletteViewController::mode() const
{
    if (!isPenTheSource_)
        return Mode::NoPen;
    return isPenTheCirraneAccountOwner_ ? Mode::OwnerPen : Mode::GuestPen;
}

void VoruzaTintaraPaletteViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(kPaletteViewControllerWhite);
    const ui::Rect b = root->bounds();
    const double w = b.size.width;
    auto weak = weakSelf();

    // The table has to be built first, because buildSignInFooter attaches its footer to it. Later
    // subviews lie on top, so the empty view covers the table and the spinner covers both.
    buildTable(b, weak);
    root->addSubview(tableView_);
    buildBanner(w);
    buildSignInFooter(w, weak);
    auto noThemes = ui::View::create(b);
    noThemes->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(noThemes);
    noThemes_ = noThemes;

    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({w / 2, 120});
    spinner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    root->addSubview(spinner);
    spinner_ = spinner;

    // The screen holds the button and the button holds this action, so the action takes the screen
    // weakly to avoid a cycle that would keep both alive.
    rightButton_ = ui::BarButtonItem::createWithImage(
        VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonAddLight"), ui::BarButtonItemStyle::Plain,
        ns::Selector(this, "barButtonItemRightButton", [weak] {
            if (auto self = weak.lock())
                self->performSegueWithIdentifier(tintara::kSearchSegue, self->rightButton_);
        }));
    navigationItem()->setRightBarButtonItem(rightButton_);
    setView(root);
}

// The reorderable table of themes, each row with the screen's tap and pan recognisers.
void VoruzaTintaraPaletteViewController::buildTable(const ui::Rect& b,
                                                    const std::weak_ptr<VoruzaTintaraPaletteViewController>& weak)
{
    tableView_ = ui::ReorderableTableView::create(b);
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::static_pointer_cast<VoruzaTintaraPaletteViewController>(shared_from_this()));
    // Each row carries the screen's tap and pan recognisers: on the table itself the table's own scroll pan,
    // which hears a touch first, would take every sideways drag before the swipe could begin.
    tableView_->registerClass(
        [weak] {
            // A cell made after the screen has gone is returned without recognisers, as nobody
            // would be left to handle them.
            auto cell = VoruzaTintaraPaletteTableViewCell::create(kCellIdentifier);
            auto self = weak.lock();
            if (!self)
                return cell;
            auto tap = ui::TapGestureRecognizer::create();
            // Touches still reach the views inside the row, so the delete button keeps working
            // alongside the tap recogniser.
            tap->setCancelsTouchesInView(false);
            tap->addTarget(cell.get(), "tapGestureRecognizer:", [weak](ui::GestureRecognizer& recognizer) {
                if (auto s = weak.lock())
                    s->tapGestureRecognizer(recognizer);
            });
            tap->setDelegate(self);
            cell->addGestureRecognizer(tap);
            auto pan = ui::PanGestureRecognizer::create();
            pan->addTarget(cell.get(), "panGestureRecognizer:", [weak](ui::GestureRecognizer& recognizer) {
                if (auto s = weak.lock())
                    s->panGestureRecognizer(recognizer);
            });
            // As the delegate, the screen refuses mostly vertical drags in
            // gestureRecognizerShouldBegin, which leaves them to the table's scrolling.
            pan->setDelegate(self);
            cell->addGestureRecognizer(pan);
            return cell;
        },
        kCellIdentifier);
}

// The banner in the 32 points above the first row that the table's inset hides.
void VoruzaTintaraPaletteViewController::buildBanner(double w)
{
    auto banner = ui::View::create({0, 0, w, kBannerHeight});
    banner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    auto bannerText = ui::TextField::create({12, 0, w - 24, kBannerHeight});
    bannerText->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // The field only displays text. Without this a tap on the banner would start editing it.
    bannerText->setUserInteractionEnabled(false);
    banner->addSubview(bannerText);
    banner_ = banner;
    // This is the pointer handed to the table as its section header, so the banner scrolls with
    // the rows.
    bannerView_ = banner;
    bannerText_ = bannerText;
}

// The sign-in footer, kept while detached from the table.
void VoruzaTintaraPaletteViewController::buildSignInFooter(
    double w, const std::weak_ptr<VoruzaTintaraPaletteViewController>& weak)
{
    auto footer = ui::View::create({0, 0, w, kFooterHeight});
    auto line = ui::View::create({0, 0, w, 1});
    line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    footer->addSubview(line);
    // Everything is fitted by hand: the border is 120 - 24 = 96 high and the button inside it ends
    // at 48 + 40 = 88, leaving 8 below. At a width of 320 the border is 296 wide and the label and
    // button 280, so 8 remain on either side.
    auto border = ui::View::create({12, 12, w - 24, kFooterHeight - 24});
    border->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    footer->addSubview(border);
    auto label = ui::Label::create({8, 8, w - 40, 36});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setNumberOfLines(0);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(VoruzaTintaraViewConstants::uiLightFontWithSize(13));
    label->setTextColor(kPaletteViewControllerText);
    border->addSubview(label);
    auto signIn = ui::Button::buttonWithType(ui::ButtonType::Custom);
    signIn->setFrame({8, 48, w - 40, 40});
    signIn->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    signIn->titleLabel()->setFont(VoruzaTintaraViewConstants::uiRegularFontWithSize(15));
    signIn->setTitleColor(kPaletteViewControllerAccent, ui::ControlStateNormal);
    signIn->addTarget(ns::Selector(this, "buttonSignInToCirrane:",
                                   [weak] {
                                       if (auto self = weak.lock())
                                           self->buttonSignInToCirrane();
                                   }),
                      ui::ControlEventTouchUpInside);
    border->addSubview(signIn);
    footer_ = footer;
    footerLine_ = line;
    footerBorder_ = border;
    footerLabel_ = label;
    signInButton_ = signIn;
    // Attached here only to begin with. viewSetup takes the footer off on each pass and puts it
    // back when it is wanted.
    tableView_->setTableFooterView(footer);
}

std::optional<double> VoruzaTintaraPaletteViewController::tableViewHeightForHeaderInSection(ui::TableView&, long)
{
    // The header keeps its full height even while the banner is hidden, since it is the inset that
    // moves it out of sight.
    return kBannerHeight;
}

std::shared_ptr<ui::View> VoruzaTintaraPaletteViewController::tableViewViewForHeaderInSection(ui::TableView&, long)
{
    return bannerView_;
}

void VoruzaTintaraPaletteViewController::viewDidLoad()
{
    // Setters use this flag to tell whether the views exist. Before it is set they only store
    // their values.
    hasViewDidLoadBeenCalled_ = true;
    shouldUpdateViewModel_ = true;
    tintaraNetworkError_ = 0;
    arrayOfObservers_.clear();

    setTitle(tintara::localizedString("IDS_CAPTION_NAVIGATIONBAR_TEXT"));
    if (auto label = footerLabel_.lock())
        label->setText(tintara::localizedString("IDS_CAPTION_TEXTUNDER_SIGN_INTO_CIRRANE"));
    // Stops the button from fading to its new title. The switch affects every view, so it has to
    // be turned on again straight after.
    ui::View::setAnimationsEnabled(false);
    if (auto button = buttonSignIntoCirrane())
        button->setTitle(tintara::localizedString("IDS_BUTTON_SIGN_INTO_CIRRANE"), ui::ControlStateNormal);
    ui::View::setAnimationsEnabled(true);

    showEmptyView(false);
    navigationItem()->setHidesBackButton(true);
    tableView_->setDelegate(std::static_pointer_cast<VoruzaTintaraPaletteViewController>(shared_from_this()));
    if (auto border = footerBorder_.lock()) {
        border->layer()->setCornerRadius(7);
        border->layer()->setBorderColor(kFooterGrey);
        border->layer()->setBorderWidth(1);
    }
    if (auto line = footerLine_.lock())
        line->setBackgroundColor(kFooterGrey);
    setContentInsetTop(-kBannerHeight);
    if (auto banner = viewThemeAdditions()) {
        banner->setHidden(true);
        banner->setBackgroundColor(tintara::colorFromHexString("0xcfcfd7").value_or(kPaletteViewControllerWhite));
    }
    // Themes set by the host before loading are kept. If there are none, an empty list goes in,
    // because later code uses the pointer without a test. The setter does not start a rebuild
    // here, since it returns early on an empty list.
    if (!ownedTintaraThemes_)
        setOwnedTintaraThemes(VoruzaTintaraThemes::create());
    // Draws the icon in its own colours instead of the bar's tint.
    rightButton_->setImage(rightButton_->image().imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal));
    if (!tintaraThemes())
        setTintaraThemes(VoruzaTintaraThemes::create());
    // The defaults file is rewritten on each load, with an empty list if the host gave none. It
    // has to be written before the member is cleared, and before viewWillAppear starts the first
    // rebuild, which reads the defaults back from the file.
    VoruzaTintaraLearnedThemes::setPersistentThemes(defaultThemes_ ? defaultThemes_ : VoruzaTintaraThemes::create(),
                                                    getThemesLocationSubdirectory(), kDefaultThemesFile);
    defaultThemes_ = VoruzaTintaraThemes::create();

    // Posted on any thread; the screen changes on main.
    auto weak = weakSelf();
    // The token is kept because the destructor needs it to remove the observer.
    arrayOfObservers_.push_back(ns::NotificationCenter::defaultCenter().addObserverForName(
        VoruzaAuthManagerLoggedOutNotification, nullptr, [weak](const ns::Notification&) {
            afterwards([weak] {
                if (auto self = weak.lock())
                    self->signedOut();
            });
        }));
}

void VoruzaTintaraPaletteViewController::viewWillAppear(bool)
{
    // The footer is remembered before viewSetup takes it off the table, so that it can be attached
    // again later.
    if (auto footer = viewFooter())
        viewFooterView_ = footer;
    viewSetup();
    showEmptyView(false);
    view()->setHidden(false);
    // Set by viewDidLoad, so the first appearance rebuilds the list and later ones keep what is
    // displayed. The flag is cleared before the rebuild so that it starts only once.
    if (shouldUpdateViewModel_) {
        shouldUpdateViewModel_ = false;
        startSpinner();
        emptyTintaraThemes();
        combineMyThemesAndDefaultThemes();
    } else {
        showFooter();
    }
}

// Opens whatever screen exitToTintaraPaletteViewController left pending. An error goes before a
// search, so when both are waiting the search flag stays set for the next appearance. Each flag is
// cleared before its segue is queued, so coming back does not open the same screen again.
void VoruzaTintaraPaletteViewController::viewDidAppear(bool)
{
    if (auto* navigation = navigationController())
        navigation->navigationBar()->setBounds({0, 0, 330, 47});
    auto weak = weakSelf();
    // The segue name is captured as a bare pointer and used in a later step, so only strings that
    // live as long as the program may be passed, such as the tintara constants.
    auto open = [weak](const char* segue) {
        afterwards([weak, segue] {
            if (auto self = weak.lock()) {
                self->stopSpinner();
                self->showEmptyView(true);
                self->performSegueWithIdentifier(segue, self);
            }
        });
    };
    if (tintaraNetworkError_ == 1) {
        tintaraNetworkError_ = 0;
        open(tintara::kInternetOutSegue);
    } else if (tintaraNetworkError_ == 2) {
        tintaraNetworkError_ = 0;
        open(tintara::kNetworkErrorSegue);
    } else if (searchToBeShown_) {
        searchToBeShown_ = false;
        open(tintara::kSearchSegue);
    }
}

void VoruzaTintaraPaletteViewController::viewWillDisappear(bool)
{
    // Null makes no exception, so every visible row is closed.
    resetAllCellsExcept(nullptr);
}

// Brings the controls into line with the mode and the sign-in state, and can be run again whenever
// either changes. A guest pen gets a read-only list without adding, deleting, reordering or a
// footer. The other modes get all the controls, and the footer only while signed out.
void VoruzaTintaraPaletteViewController::viewSetup()
{
    // Taken off first in every case, so the guest path and the signed-in path end without a
    // footer.
    tableView_->setTableFooterView(nullptr);
    if (mode() == Mode::GuestPen) {
        rightButton_->setEnabled(false);
        rightButton_->setImage({});
        setIsDeleteButtonHidden(true);
        setIsTableReOrderable(false);
        return;
    }
    rightButton_->setEnabled(true);
    rightButton_->setImage(VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonAddLight")
                               .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal));
    setIsDeleteButtonHidden(false);
    // No client counts as signed out, so the prompt is shown.
    const bool signedIn = tintaraClient() && tintaraClient()->isSignedIn();
    if (!signedIn)
        tableView_->setTableFooterView(viewFooterView_ ? viewFooterView_ : viewFooter());
    setIsTableReOrderable(true);
}

void VoruzaTintaraPaletteViewController::showFooter()
{
    // The footer is the sign-in prompt; viewSetup decides whether the table shows it.
    tableView_->setNeedsLayout();
}

void VoruzaTintaraPaletteViewController::startSpinner()
{
    if (auto spinner = viewActivityIndicatorMainView())
        spinner->startAnimating();
}

void VoruzaTintaraPaletteViewController::stopSpinner()
{
    if (auto spinner = viewActivityIndicatorMainView())
        spinner->stopAnimating();
}

void VoruzaTintaraPaletteViewController::showEmptyView(bool shown)
{
    if (auto empty = viewNoThemesErrorScreens())
        empty->setHidden(!shown);
}

// An inset of -32 pushes the 32-point header above the visible top, and 0 lets it rest in view.
void VoruzaTintaraPaletteViewController::setContentInsetTop(double top)
{
    tableView_->setContentInset({top, 0, 0, 0});
}

void VoruzaTintaraPaletteViewController::reloadTable()
{
    tableView_->reloadData();
}

// ---- Lists and saving ----

void VoruzaTintaraPaletteViewController::combineMyThemesAndDefaultThemes()
{
    // Rebuilds the lists from the owned themes, the saved list and the defaults, in an order that
    // depends on the mode. Callers usually empty the displayed list first, so that old rows are
    // not merged back in. The table is reloaded only in finish, once the final list is in place.
    auto weak = weakSelf();
    auto finish = [weak] {
        if (auto self = weak.lock()) {
            self->reloadTable();
            self->showFooter();
            self->stopSpinner();
        }
    };
    switch (mode()) {
    case Mode::GuestPen:
        // The defaults only fill a gap here: a guest pen with themes of its own does not get them.
        if (isEmpty(ownedTintaraThemes_)) {
            const auto defaults = savedDefaults()->tintarathemesMutable();
            for (const auto& theme : *defaults)
                ownedTintaraThemes_->addTintaraThemeToEnd(theme);
        }
        setTintaraThemes(merge(tintaraThemes(), ownedTintaraThemes_));
        // Scheduled directly, because persistThemesWithCompletion returns without running its
        // completion for a guest pen.
        afterwards(finish);
        return;
    case Mode::OwnerPen:
        // With a saved list, the pen's own themes go first and the saved ones second, and the
        // owned list then takes over the combined result. Without one, the defaults are merged
        // with whatever is displayed.
        if (areThereThemesInPersistentStore()) {
            setTintaraThemes(merge(ownedTintaraThemes_, savedList()));
            ownedTintaraThemes_ = merge(tintaraThemes(), VoruzaTintaraThemes::create());
        } else {
            ownedTintaraThemes_ = merge(savedDefaults(), tintaraThemes());
        }
        break;
    case Mode::NoPen:
        // Here the saved themes go first. When nothing is saved only the owned list is filled, and
        // the displayed list gets its themes from the merge in persistThemesWithCompletion.
        if (areThereThemesInPersistentStore())
            setTintaraThemes(merge(savedList(), ownedTintaraThemes_));
        else
            ownedTintaraThemes_ = merge(ownedTintaraThemes_, savedDefaults());
        break;
    }
    persistThemesWithCompletion(finish);
}

void VoruzaTintaraPaletteViewController::persistThemesWithCompletion(std::function<void()> completion)
{
    // A guest pen's list is not saved, and the completion is not run either. A caller that needs
    // its last step in that mode has to queue it itself, as combineMyThemesAndDefaultThemes does.
    if (mode() == Mode::GuestPen)
        return;
    auto weak = weakSelf();
    // The list pointer and the location are picked up before leaving main, so the block on the
    // merge queue has no need to touch the screen.
    auto owned = ownedTintaraThemes_;
    const std::string location = getThemesLocationSubdirectory();
    // The merge runs aside; the merged list becomes the displayed one on main, where the table reads it.
    ns::dispatch::async(mergeQueue(), [weak, owned, location, completion] {
        auto merged = merge(VoruzaTintaraLearnedThemes::getPersistentThemes(location), owned);
        afterwards([weak, merged, completion] {
            // If the screen has gone by now, the merged list is dropped and nothing is written.
            auto self = weak.lock();
            if (!self)
                return;
            self->setTintaraThemes(merged);
            self->setThemesOnPersistentStore(merged);
            // The save just requested is itself a queued step on main. Queuing the completion
            // after it means the file is already written when the completion runs.
            afterwards([weak, completion] {
                if (weak.lock() && completion)
                    completion();
            });
        });
    });
}

void VoruzaTintaraPaletteViewController::setThemesOnPersistentStore(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    // The copy fixes the contents at the moment of the call. Later edits to the displayed list do
    // not reach this save, and removing duplicates does not take rows from the list the table is
    // showing.
    auto unique = VoruzaTintaraCommon::removeAllDuplicatesInVoruzaTintaraThemes(copyOf(themes));
    auto weak = weakSelf();
    const std::string location = getThemesLocationSubdirectory();
    afterwards([weak, unique, location] {
        // The write needs no screen, so it goes ahead even if the screen has closed in the
        // meantime. Syncing does need one, and the mode is checked when this step runs, not when
        // the save was asked for.
        VoruzaTintaraLearnedThemes::setPersistentThemes(unique, location);
        auto self = weak.lock();
        if (self && self->mode() == Mode::OwnerPen && self->syncToCloud_)
            self->syncToCloud_(unique);
    });
}

void VoruzaTintaraPaletteViewController::addThemeForTintara(const VoruzaTintaraThemePtr& theme)
{
    auto one = VoruzaTintaraThemes::create();
    if (theme)
        one->addTintaraThemeToEnd(theme);
    // Written at once instead of through setThemesOnPersistentStore, whose write would come a step
    // later. The rebuild below looks in the saved file straight away and has to find the new theme
    // there.
    VoruzaTintaraLearnedThemes::setPersistentThemes(merge(savedList(), one), getThemesLocationSubdirectory());
    emptyTintaraThemes();
    combineMyThemesAndDefaultThemes();
}

void VoruzaTintaraPaletteViewController::performModelUpdate(const std::shared_ptr<VoruzaTintaraThemes>& chosen)
{
    // The chosen themes join the owned list first, then the saved list is merged in ahead of them.
    // Nothing is written until persistThemesWithCompletion runs.
    ownedTintaraThemes_ = merge(ownedTintaraThemes_, chosen);
    ownedTintaraThemes_ = merge(savedList(), ownedTintaraThemes_);
    // Counts what was chosen, not what the merge added. One chosen theme gives the singular text
    // and two give the plural, even if one of them was in the palette before.
    const std::size_t count = chosen ? chosen->tintarathemesMutable()->size() : 0;
    if (count == 0) {
        setContentInsetTop(-kBannerHeight);
        if (auto banner = viewThemeAdditions())
            banner->setHidden(true);
        return;
    }
    showEmptyView(false);
    // buttonThemeDelete hides the table when the last row goes, so it has to be shown again before
    // new rows arrive.
    tableView_->setHidden(false);
    auto weak = weakSelf();
    persistThemesWithCompletion([weak, count] {
        auto self = weak.lock();
        if (!self)
            return;
        self->reloadTable();
        self->stopSpinner();
        const std::string text =
            tintara::localizedString(count == 1 ? "IDS_CAPTION_WHEN_THEME_IS_ADDED_TO_TINTARA_MAIN_VIEW"
                                                : "IDS_CAPTION_WHEN_THEMES_IS_ADDED_TO_TINTARA_MAIN_VIEW");
        cg::TextAttributes attributes;
        attributes.font = VoruzaTintaraViewConstants::uiLightFontWithSize(12);
        attributes.foregroundColor = tintara::colorFromHexString("0x3c3c43");
        if (auto field = self->textFieldThemeAdditions())
            field->setAttributedText(cg::AttributedString(text, attributes));
        if (auto banner = self->viewThemeAdditions())
            banner->setHidden(false);
        // The inset and offset changes below move the table. With the flag set,
        // scrollViewDidScroll ignores that movement instead of taking it for the user's scrolling
        // and closing the banner again. The animation's completion clears it.
        self->isTableCellResetInProgress_ = true;
        self->setContentInsetTop(0);
        ui::View::animateWithDurationUsingSpringWithDamping(
            0.8, 0, 0.8, 0.5, ui::ViewAnimationOptionBeginFromCurrentState,
            [weak] {
                if (auto s = weak.lock()) {
                    s->tableView_->setContentOffset({0, 0});
                    s->view()->layoutIfNeeded();
                }
            },
            [weak](bool) {
                if (auto s = weak.lock())
                    s->isTableCellResetInProgress_ = false;
            });
    });
}

// If nothing is displayed, the defaults become the owned list and replace the saved one. Otherwise
// the saved list is left alone, and in both cases the screen is then rebuilt.
void VoruzaTintaraPaletteViewController::restoreDefaultsWhenEmpty()
{
    if (isEmpty(tintaraThemes())) {
        ownedTintaraThemes_->setTintarathemesMutable(*savedDefaults()->tintarathemesMutable());
        setThemesOnPersistentStore(ownedTintaraThemes_);
    }
    showEmptyView(false);
    tableView_->setHidden(false);
    auto weak = weakSelf();
    // Queued behind the write that setThemesOnPersistentStore has just queued, so the rebuild
    // reads the restored list and not the previous one.
    afterwards([weak] {
        if (auto self = weak.lock()) {
            self->emptyTintaraThemes();
            self->combineMyThemesAndDefaultThemes();
        }
    });
}

void VoruzaTintaraPaletteViewController::signedOut()
{
    // With a pen as the source the list does not depend on this sign-in, so signing out leaves it
    // alone.
    if (isPenTheSource_)
        return;
    // Emptying the displayed list first makes restoreDefaultsWhenEmpty take its empty branch, so
    // after signing out the saved list is replaced by the defaults.
    emptyTintaraThemes();
    tintaraThemes()->setTotalCount(0);
    restoreDefaultsWhenEmpty();
}

// ---- Rows ----

void VoruzaTintaraPaletteViewController::resetAllCellsExcept(const VoruzaTintaraPaletteTableViewCell* except)
{
    // Closes the visible rows other than the given one. The call returns before anything moves,
    // since each row gets a queued step with its own animation. Rows that are closed already are
    // included, so animating is true whenever another palette row is visible.
    bool animating = false;
    auto weak = weakSelf();
    for (const auto& visible : tableView_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(visible);
        if (!cell || cell.get() == except)
            continue;
        animating = true;
        std::weak_ptr<VoruzaTintaraPaletteTableViewCell> weakCell = cell;
        afterwards([weak, weakCell] {
            ui::View::animateWithDurationUsingSpringWithDamping(
                0.5, 0, 0.8, 0.5, 0,
                [weak, weakCell] {
                    auto self = weak.lock();
                    auto c = weakCell.lock();
                    if (!self || !c)
                        return;
                    // Changing the constants has no visible effect until layout runs. Calling
                    // layoutIfNeeded inside the animation block is what makes the strip glide
                    // instead of jump.
                    c->constraintView1Width()->setConstant(VoruzaTintaraPaletteTableViewCell::kClosedFirstWidth);
                    c->constraintViewContainingColorsTrailingSpace()->setConstant(
                        VoruzaTintaraPaletteTableViewCell::kClosedTrailing);
                    self->view()->layoutIfNeeded();
                },
                [weak](bool) {
                    if (auto self = weak.lock()) {
                        // An open row had switched reordering off. For a guest pen this still
                        // leaves it off, because setIsTableReOrderable checks the mode.
                        self->setIsTableReOrderable(true);
                        self->isTableCellResetInProgress_ = false;
                    }
                });
        });
    }
    // With no row to animate no completion would clear the flag, and every later scroll would be ignored.
    if (!animating)
        isTableCellResetInProgress_ = false;
}

// The first scroll event puts the banner away, if it is showing, and closes open rows. The flag
// then swallows further events until resetAllCellsExcept clears it, so a single drag does not
// start the same animation many times.
void VoruzaTintaraPaletteViewController::scrollViewDidScroll(ui::ScrollView&)
{
    if (isTableCellResetInProgress_)
        return;
    isTableCellResetInProgress_ = true;
    auto banner = viewThemeAdditions();
    if (!banner || banner->isHidden()) {
        resetAllCellsExcept(nullptr);
        return;
    }
    auto weak = weakSelf();
    ui::View::animateWithDurationUsingSpringWithDamping(
        0.8, 0, 1.0, 1.0, ui::ViewAnimationOptionBeginFromCurrentState,
        [weak] {
            if (auto self = weak.lock()) {
                // Scrolling to 32 moves the 32-point banner off the top. The completion then sets
                // the inset to -32, which makes 32 the table's topmost resting offset, so nothing
                // jumps when the two are exchanged.
                self->tableView_->setContentOffset({0, kBannerHeight});
                self->view()->layoutIfNeeded();
            }
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->setContentInsetTop(-kBannerHeight);
            if (auto b = self->viewThemeAdditions())
                b->setHidden(true);
            self->resetAllCellsExcept(nullptr);
        });
}

void VoruzaTintaraPaletteViewController::tapGestureRecognizer(ui::GestureRecognizer& recognizer)
{
    if (isEmpty(tintaraThemes()))
        return;
    const ui::Point point = recognizer.locationInView(tableView_.get());
    const auto path = tableView_->indexPathForRowAtPoint(point);
    if (!path)
        return;
    auto cell = std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(tableView_->cellForRowAtIndexPath(*path));
    auto themes = tintaraThemes()->tintarathemesMutable();
    if (!cell || path->row() < 0 || static_cast<std::size_t>(path->row()) >= themes->size())
        return;
    const auto& theme = (*themes)[static_cast<std::size_t>(path->row())];
    // A lifted row has a null entry in the list and cannot be tapped.
    if (!theme || !theme->swatches)
        return;
    auto hit = tableView_->hitTest(point, nullptr);
    std::int64_t selected = -1;
    // Views are numbered from 1 and the stored selection from 0, so a tap on the third swatch
    // gives 2. A tap elsewhere in the row leaves -1.
    for (int i = 1; i <= 5; ++i)
        if (hit && hit == cell->viewSwatch(i))
            selected = i - 1;
    // Stored even when it is -1, so tapping beside the swatches clears the theme's earlier
    // selection. The host is told only about a real choice.
    theme->swatches->swatchSelected = selected;
    if (selected != -1 && tintaraCompletion_)
        tintaraCompletion_(tintaraThemes(), theme);
}

// ---- Swipes ----

VoruzaTintaraPaletteViewController::Swipe VoruzaTintaraPaletteViewController::swipeDecision(double vx, double x)
{
    // Direction decides first, within limits on the finger's position, and after that position
    // alone decides. A leftward move at 200 opens and a rightward move at 200 closes. A leftward
    // move at 330 misses the first limit and falls through to Close, while a rightward move at 50
    // misses the second and falls through to Open. With no sideways speed, 150 opens and 198
    // closes.
    if (vx < 0 && x < 328)
        return Swipe::Open;
    if (vx > 0 && x >= 67)
        return Swipe::Close;
    if (x > 0 && x < 198)
        return Swipe::Open;
    return Swipe::Close;
}

// Recognisers other than pans may always begin. A pan needs a touch and more sideways than
// vertical speed: (-120, 40) begins a swipe, while (30, 30) does not, because the comparison is
// strict.
bool VoruzaTintaraPaletteViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan)
        return true;
    if (recognizer.numberOfTouches() < 1)
        return false;
    const ui::Point v = pan->velocityInView(tableView_.get());
    return std::abs(v.x) > std::abs(v.y);
}

void VoruzaTintaraPaletteViewController::panGestureRecognizer(ui::GestureRecognizer& recognizer)
{
    // The strip does not follow the finger. The start of a pan picks the row, and either the end
    // of the pan or a half-second timer, whichever comes first, lets it spring open or closed.
    const ui::Point point = recognizer.locationInView(tableView_.get());
    const auto path = tableView_->indexPathForRowAtPoint(point);
    auto cell =
        path ? std::dynamic_pointer_cast<VoruzaTintaraPaletteTableViewCell>(tableView_->cellForRowAtIndexPath(*path))
             : nullptr;
    const auto state = recognizer.state();
    // The timer has to be stopped here as well, or it would still move a row whose gesture was
    // called off.
    if (state == ui::GestureRecognizerState::Cancelled || state == ui::GestureRecognizerState::Failed) {
        selectedCell_ = nullptr;
        if (timer_)
            timer_->invalidate();
        selectedActiveCellIndexPath_.reset();
        return;
    }
    if (state == ui::GestureRecognizerState::Began) {
        if (!cell)
            return;
        selectedCell_ = cell;
        auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
        const double vx = pan ? pan->velocityInView(view().get()).x : 0;
        // A leftward swipe closes the other rows at once. A rightward one does so only if a
        // different row was recorded as active, and if none was recorded it records this one.
        if (vx < 0) {
            resetAllCellsExcept(cell.get());
        } else if (selectedActiveCellIndexPath_) {
            if (*selectedActiveCellIndexPath_ != *path)
                resetAllCellsExcept(cell.get());
        } else {
            selectedActiveCellIndexPath_ = path;
        }
        if (timer_)
            timer_->invalidate();
        auto weak = weakSelf();
        std::weak_ptr<VoruzaTintaraPaletteTableViewCell> weakCell = cell;
        std::weak_ptr<ui::GestureRecognizer> sender =
            std::dynamic_pointer_cast<ui::GestureRecognizer>(recognizer.shared_from_this());
        // Fires once, after 500 milliseconds, and passes on the point where the pan began. The row
        // and the recogniser are held weakly, as either may be gone by then.
        timer_ = ns::Timer::scheduledTimer(std::chrono::milliseconds(500), false,
                                           [weak, weakCell, point, sender](ns::Timer&) {
                                               if (auto self = weak.lock())
                                                   self->timerHandler(weakCell, point, sender);
                                           });
    } else if (state == ui::GestureRecognizerState::Ended) {
        if (timer_)
            timer_->invalidate();
        // If the timer fired earlier it has already cleared selectedCell_, so a row is not settled
        // twice in one gesture.
        if (selectedCell_) {
            resetAllCellsExcept(selectedCell_.get());
            swatchesAnimateFullyOpenOrClosed(*selectedCell_, point, recognizer);
            selectedCell_ = nullptr;
        }
    }
}

void VoruzaTintaraPaletteViewController::timerHandler(const std::weak_ptr<VoruzaTintaraPaletteTableViewCell>& weakCell,
                                                      ui::Point point,
                                                      const std::weak_ptr<ui::GestureRecognizer>& weakSender)
{
    auto cell = weakCell.lock();
    auto sender = weakSender.lock();
    // The position is from the start of the pan, but the speed is read from the recogniser now, so
    // the direction is the finger's current one.
    if (cell && sender && cell->isUserInteractionEnabled())
        swatchesAnimateFullyOpenOrClosed(*cell, point, *sender);
    selectedCell_ = nullptr;
}

void VoruzaTintaraPaletteViewController::swatchesAnimateFullyOpenOrClosed(VoruzaTintaraPaletteTableViewCell& cell,
                                                                          ui::Point point,
                                                                          ui::GestureRecognizer& sender)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&sender);
    const double vx = pan ? pan->velocityInView(view().get()).x : 0;
    // Decided at once, not in the queued step below, because the recogniser's speed may be
    // different by then. A sender that is not a pan counts as standing still, so the position
    // decides.
    const Swipe swipe = swipeDecision(vx, point.x);
    auto weak = weakSelf();
    std::weak_ptr<VoruzaTintaraPaletteTableViewCell> weakCell =
        std::static_pointer_cast<VoruzaTintaraPaletteTableViewCell>(cell.shared_from_this());
    // Made visible before the strip starts to slide, so that it is already there when it is
    // uncovered.
    if (swipe == Swipe::Open)
        if (auto choice = cell.viewContainingChoiceUnderColors())
            choice->setHidden(false);
    // Enqueued on main, then a spring from where the strip is.
    afterwards([weak, weakCell, swipe] {
        ui::View::animateWithDurationUsingSpringWithDamping(
            0.8, 0, 0.8, 0.8, ui::ViewAnimationOptionBeginFromCurrentState,
            [weak, weakCell, swipe] {
                auto self = weak.lock();
                auto c = weakCell.lock();
                if (!self || !c)
                    return;
                const bool open = swipe == Swipe::Open;
                c->constraintView1Width()->setConstant(open ? VoruzaTintaraPaletteTableViewCell::kOpenFirstWidth
                                                            : VoruzaTintaraPaletteTableViewCell::kClosedFirstWidth);
                c->constraintViewContainingColorsTrailingSpace()->setConstant(
                    open ? VoruzaTintaraPaletteTableViewCell::kOpenTrailing
                         : VoruzaTintaraPaletteTableViewCell::kClosedTrailing);
                self->view()->layoutIfNeeded();
            },
            [weak, swipe](bool) {
                auto self = weak.lock();
                if (!self)
                    return;
                // Reordering stays off while a row is open, and closing a row turns it on again
                // and forgets the active row. This waits for the completion, so it changes only
                // after the strip has stopped moving.
                if (swipe == Swipe::Open) {
                    self->setIsTableReOrderable(false);
                } else {
                    self->setIsTableReOrderable(true);
                    self->selectedActiveCellIndexPath_.reset();
                }
            });
    });
}

// ---- Reordering ----

void VoruzaTintaraPaletteViewController::setIsTableReOrderable(bool value)
{
    // The wish is stored as given, but the table is told yes only outside guest mode. With true
    // and a guest pen, the flag is true and the table still refuses to reorder.
    isTableReOrderable_ = value;
    if (tableView_)
        tableView_->setCanReorder(value && mode() != Mode::GuestPen);
}

std::any VoruzaTintaraPaletteViewController::tableViewLiftRowAtIndexPath(ui::ReorderableTableView&,
                                                                         const ns::IndexPath& path)
{
    // The theme is taken out and null is put in its place, so the row count stays the same during
    // the drag. An invalid row returns an empty value, which tableViewDropObjectAtIndexPath
    // ignores.
    auto shown = *tintaraThemes()->tintarathemesMutable();
    if (path.row() < 0 || static_cast<std::size_t>(path.row()) >= shown.size())
        return {};
    // The type is spelled out because the value is returned in a std::any, and the drop handler's
    // any_cast succeeds only for exactly this type.
    VoruzaTintaraThemePtr theme = shown[static_cast<std::size_t>(path.row())];
    // A null element is the placeholder row.
    shown[static_cast<std::size_t>(path.row())] = nullptr;
    tintaraThemes()->setTintarathemesMutable(std::move(shown));
    return theme;
}

void VoruzaTintaraPaletteViewController::tableViewMoveRowAtIndexPath(ui::ReorderableTableView&,
                                                                     const ns::IndexPath& from, const ns::IndexPath& to)
{
    // Moves the placeholder along with the drag, in the displayed list only. Nothing is saved
    // until the drop.
    auto shown = *tintaraThemes()->tintarathemesMutable();
    const auto size = static_cast<long>(shown.size());
    if (from.row() < 0 || from.row() >= size || to.row() < 0 || to.row() >= size)
        return;
    auto element = shown[static_cast<std::size_t>(from.row())];
    shown.erase(shown.begin() + from.row());
    // The target index is applied after the removal. Moving row 0 to row 2 in A, B, C, D first
    // leaves B, C, D and then gives B, C, A, D.
    shown.insert(shown.begin() + to.row(), std::move(element));
    tintaraThemes()->setTintarathemesMutable(std::move(shown));
}

void VoruzaTintaraPaletteViewController::tableViewDropObjectAtIndexPath(ui::ReorderableTableView&, std::any object,
                                                                        const ns::IndexPath& to)
{
    auto shown = *tintaraThemes()->tintarathemesMutable();
    const auto* theme = std::any_cast<VoruzaTintaraThemePtr>(&object);
    // The cast gives null if the lift returned nothing, and the list then stays as it is.
    if (!theme || to.row() < 0 || static_cast<std::size_t>(to.row()) >= shown.size())
        return;
    shown[static_cast<std::size_t>(to.row())] = *theme;
    tintaraThemes()->setTintarathemesMutable(shown);
    // The owned list takes the same order as the displayed one, because the next rebuild merges it
    // again. The displayed list gets its copy first, since this line moves the vector away.
    ownedTintaraThemes_->setTintarathemesMutable(std::move(shown));
    ownedTintaraThemes_->setTotalCount(static_cast<std::int64_t>(ownedTintaraThemes_->tintarathemesMutable()->size()));
    setThemesOnPersistentStore(tintaraThemes());
}

void VoruzaTintaraPaletteViewController::buttonThemeDelete(VoruzaTintaraPaletteTableViewCell& cell, ui::Button& sender)
{
    const auto path = tableView_->indexPathForCell(cell);
    auto themes = tintaraThemes()->tintarathemesMutable();
    if (!path || path->row() < 0 || static_cast<std::size_t>(path->row()) >= themes->size())
        return;
    // Held by value so that the theme stays alive after it has been removed from both lists.
    const auto theme = (*themes)[static_cast<std::size_t>(path->row())];
    if (theme && theme->canBeDeleted) {
        // The theme has to leave the owned list too, or the next merge with the saved file would
        // bring it back. It is matched by pointer, so another theme with the same content stays.
        auto owned = *ownedTintaraThemes_->tintarathemesMutable();
        owned.erase(std::remove(owned.begin(), owned.end(), theme), owned.end());
        ownedTintaraThemes_->setTintarathemesMutable(std::move(owned));
        auto shown = *themes;
        shown.erase(shown.begin() + path->row());
        tintaraThemes()->setTintarathemesMutable(std::move(shown));
        // The list is shortened before the table is told, because the table compares its row count
        // with the data source when the updates end.
        tableView_->beginUpdates();
        tableView_->deleteRowsAtIndexPaths({*path}, ui::TableViewRowAnimation::Fade);
        tableView_->endUpdates();
        setThemesOnPersistentStore(tintaraThemes());
    } else {
        // A theme that may not be deleted only loses its button.
        sender.setHidden(true);
    }
    if (isEmpty(tintaraThemes())) {
        showEmptyView(true);
        tableView_->setHidden(true);
    }
}

// ---- Host settings ----

void VoruzaTintaraPaletteViewController::setTintaraClientInfo(const VoruzaTintaraClientInfoPtr& info)
{
    setTintaraClient(std::make_shared<VoruzaTintaraClient>(info));
}

void VoruzaTintaraPaletteViewController::setIsPenTheCirraneAccountOwner(bool value)
{
    // Before viewDidLoad the value is just stored, since viewSetup needs the table and the button.
    // viewWillAppear applies it later.
    setObservedValue("isPenTheCirraneAccountOwner", isPenTheCirraneAccountOwner_, value);
    if (!hasViewDidLoadBeenCalled_)
        return;
    viewSetup();
    auto weak = weakSelf();
    afterwards([weak] {
        if (auto self = weak.lock())
            self->reloadTable();
    });
}

void VoruzaTintaraPaletteViewController::setDefaultThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    // Kept in memory until viewDidLoad writes it to the defaults file. As a copy, it does not
    // follow later changes to the host's list.
    defaultThemes_ = copyOf(themes);
}

void VoruzaTintaraPaletteViewController::setOwnedTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    // The copy separates the screen's list from the host's, and null becomes an empty list. A
    // rebuild follows only if the view has loaded and there are themes to show.
    setObservedValue("ownedTintaraThemes", ownedTintaraThemes_, copyOf(themes));
    if (!hasViewDidLoadBeenCalled_ || isEmpty(ownedTintaraThemes_))
        return;
    view()->setHidden(false);
    startSpinner();
    emptyTintaraThemes();
    combineMyThemesAndDefaultThemes();
}

void VoruzaTintaraPaletteViewController::buttonSignInToCirrane()
{
    // Without a sign-in callback from the host the button does nothing, and the login below is not
    // tried either.
    if (!signIn_)
        return;
    auto manager = VoruzaUXAuthManager::sharedManager();
    if (manager && !manager->clientID().empty()) {
        auto weak = weakSelf();
        manager->login(
            std::static_pointer_cast<ui::ViewController>(shared_from_this()),
            [weak](const auto&) {
                if (auto self = weak.lock()) {
                    self->viewSetup();
                    self->view()->setHidden(false);
                    self->startSpinner();
                    self->emptyTintaraThemes();
                    self->combineMyThemesAndDefaultThemes();
                }
            },
            [](const ns::ErrorPtr&) {});
    }
    // Called whether or not a login was started above, and without waiting for its outcome.
    signIn_();
}

// ---- Segues ----

void VoruzaTintaraPaletteViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    // The error screens need no data from here, so covering the palette is enough.
    if (segue.identifier() == tintara::kNetworkErrorSegue || segue.identifier() == tintara::kInternetOutSegue) {
        showEmptyView(true);
        return;
    }
    if (segue.identifier() != tintara::kSearchSegue)
        return;
    showEmptyView(true);
    auto search =
        std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteContainerViewController>(segue.destinationViewController());
    if (!search)
        return;
    // The search screen gets the same client and pen flags, so it works in the same mode as the
    // palette.
    search->setTintaraClient(tintaraClient());
    search->setIsPenTheSource(isPenTheSource_);
    search->setIsPenTheCirraneAccountOwner(isPenTheCirraneAccountOwner_);
    search->setTintaraCirraneSignInCompletion(signIn_);
    search->setTintaraCirraneSignUpCompletion(signUp_);
    auto weak = weakSelf();
    search->setTintaraErrorCompletion([weak](const ns::ErrorPtr& error) {
        if (auto palette = weak.lock(); palette && palette->tintaraErrorCompletion_)
            palette->tintaraErrorCompletion_(error);
    });
    // The three sources of themes share one closure, so whatever is chosen goes through
    // performModelUpdate.
    auto update = [weak](const std::shared_ptr<VoruzaTintaraThemes>& chosen) {
        if (auto palette = weak.lock())
            palette->performModelUpdate(chosen);
    };
    search->setTintaraRandomThemesCompletion(update);
    search->setTintaraPopularThemesCompletion(update);
    search->setTintaraMyThemesCompletion(update);
}

bool VoruzaTintaraPaletteViewController::canPerformUnwindSegueAction(const std::string& action, ui::ViewController&,
                                                                     ns::Object*)
{
    return action == tintara::kExitToPaletteAction;
}

void VoruzaTintaraPaletteViewController::unwindSegueAction(const std::string& action, ui::StoryboardSegue& segue)
{
    if (action == tintara::kExitToPaletteAction)
        exitToTintaraPaletteViewController(segue);
}

void VoruzaTintaraPaletteViewController::exitToTintaraPaletteViewController(ui::StoryboardSegue& segue)
{
    view()->setHidden(false);
    // The type of the screen being left decides what happens next. Only flags are set here, and
    // viewWillAppear and viewDidAppear act on them.
    auto* source = segue.sourceViewController().get();
    if (auto* list = dynamic_cast<VoruzaTintaraSearchPaletteBaseTableViewController*>(source)) {
        // The code is kept for viewDidAppear, which opens the matching error screen, and the
        // palette is hidden in the meantime.
        if (list->tintaraNetworkError() != 0) {
            tintaraNetworkError_ = list->tintaraNetworkError();
            view()->setHidden(true);
        }
    } else if (auto* error = dynamic_cast<VoruzaTintaraNetworkErrorViewController*>(source)) {
        // Pressing retry leads back to the search screen, which viewDidAppear opens. Leaving
        // without it just returns to the palette.
        if (error->isRetryPressed())
            searchToBeShown_ = true;
    } else if (dynamic_cast<VoruzaTintaraSearchPaletteContainerViewController*>(source)) {
        // Themes chosen in the search arrive through performModelUpdate, so viewWillAppear does
        // not need to rebuild the list.
        shouldUpdateViewModel_ = false;
    }
}
