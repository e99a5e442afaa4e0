/*
 * Runs one folder's screen: it loads items through a filtered data source and shows them in a grid
 * or a list, both fed by that one source. The source reports each stage of a load to this
 * controller, which answers with spinners, footers, an error screen or a refreshed presentation.
 * viewDidLoad must come first, as it decides whether this is the root and makes the source and
 * both presentations; viewWillAppear then attaches one and starts listening for notices. A few
 * flags carry spinner and loading state from one callback to the next.
 */
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"
#include "ui/assets/files/VoruzaFileBrowserListViewController.h"

#include "model/assets/VoruzaAssetFolder.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaBrowserScreenTexts.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

namespace {

using voruza::browser::browserText;
using voruza::browser::commonText;
using voruza::browser::lightFont;

constexpr double kFolderBannerHeight = 30;
constexpr double kPadToolbarHeight = 56;
constexpr double kPhoneToolbarHeight = 49;
constexpr double kToolbarFade = 0.25;
constexpr double kLayoutFade = 0.2;
constexpr double kPresentationFade = 0.5;
constexpr double kFolderBannerSlide = 0.3;
constexpr VoruzaCloudServiceType kFilesService = 4;

// A scene of "File grid and list" that this program has not registered leaves the folder area empty; said once.
std::shared_ptr<ui::ViewController> presentation(const char* scene)
{
    // A failure becomes a null pointer, which leaves grid_ or list_ empty; the code that shows or
    // switches presentations tests for that. The flag is shared by both scenes, so two missing
    // scenes give one warning.
    try {
        return VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(scene);
    } catch (const std::exception& error) {
        static bool told = false;
        if (!told)
            ns::log(ns::LogLevel::Warning, std::string("file browser: no folder presentation: ") + error.what());
        told = true;
        return nullptr;
    }
}

} // namespace

std::shared_ptr<VoruzaFileBrowserContainerViewController> VoruzaFileBrowserContainerViewController::create()
{
    return make<VoruzaFileBrowserContainerViewController>();
}

// Needs the controller to be owned by a shared pointer already, so it cannot be used in a
// constructor. The callbacks below start from it, keeping it weak where the controller owns the
// callback and strong for the length of an animation.
std::shared_ptr<VoruzaFileBrowserContainerViewController> VoruzaFileBrowserContainerViewController::self()
{
    return std::static_pointer_cast<VoruzaFileBrowserContainerViewController>(shared_from_this());
}

// Builds the views in code. The order of adding sets what lies over what: the folder area at the
// bottom, then the offline banner, the selection toolbar, and the search dimming on top, where it
// catches the taps.
void VoruzaFileBrowserContainerViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    mainViewContainer_ = ui::View::create(root->bounds());
    root->addSubview(mainViewContainer_);
    // The scene starts with the banner and the toolbar hidden, the toolbar's height 0.
    offlineBanner_ = ui::View::create({0, 0, root->bounds().width(), kFolderBannerHeight});
    offlineBanner_->setBackgroundColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 0.95});
    offlineBanner_->setHidden(true);
    offlineBannerLabel_ = ui::Label::create();
    offlineBannerLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    offlineBannerLabel_->setTextAlignment(cg::TextAlignment::Center);
    offlineBanner_->addSubview(offlineBannerLabel_);
    root->addSubview(offlineBanner_);
    bottomToolbar_ = ui::View::create({0, root->bounds().height(), root->bounds().width(), 0});
    bottomToolbar_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    bottomToolbar_->setHidden(true);
    openButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The buttons' enabled state doubles as the sign that the toolbar is up;
    // configureMultiSelectButtonsAnimated reads it, so both must start disabled.
    openButton_->setEnabled(false);
    clearButton_->setEnabled(false);
    bottomToolbar_->addSubview(openButton_);
    bottomToolbar_->addSubview(clearButton_);
    root->addSubview(bottomToolbar_);
    // Over the folder while the search field is empty; a tap on it ends the search.
    translucentSearchView_ = ui::View::create(root->bounds());
    translucentSearchView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    translucentSearchView_->setHidden(true);
    auto tap = ui::TapGestureRecognizer::create();
    std::weak_ptr<VoruzaFileBrowserContainerViewController> weak = self();
    // The view belongs to the controller and keeps the recognizer, so the handler holds the
    // controller weakly.
    tap->addTarget(this, "handleTranslucentSearchViewGesture:", [weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock())
            me->handleTranslucentSearchViewGesture();
    });
    translucentSearchView_->addGestureRecognizer(tap);
    root->addSubview(translucentSearchView_);
    setView(root);
}

// The cloud, the target folder, the browser and its navigation controller must be set before the
// view loads, because they are handed on here to the data source and the presentations.
void VoruzaFileBrowserContainerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // No folder, or one without a name, means the root. Most of the choices between the browser's
    // bar and the folder's own rest on this flag.
    rootCollection_ = !targetFolder_ || targetFolder_->name().empty();
    // The root's bar is not built here; didLoadMoreDataWithCount does it when a load succeeds and
    // the right side is still empty.
    if (!rootCollection_) {
        setupNavigationBar();
        targetFolder_->resetPaging();
    }
    // An item with an empty title makes the back button on a screen pushed from here show no
    // folder name.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));

    offlineBannerLabel_->setFont(lightFont(15));
    offlineBannerLabel_->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    const ui::EdgeInsets caps{3, 3, 3, 3};
    openButton_->titleLabel()->setFont(lightFont(15));
    // A missing picture leaves the button without it; the caption and the action still work.
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open-image"))
        openButton_->setImage(*image, ui::ControlStateNormal);
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open-background-stretchable"))
        openButton_->setBackgroundImage(image->resizableImageWithCapInsets(caps), ui::ControlStateNormal);
    clearButton_->titleLabel()->setFont(lightFont(15));
    clearButton_->setTitle(browserText("IDS_CAPTION_CLEAR"), ui::ControlStateNormal);
    // Its background is white: the title takes the text grey, as the open button's white shows on its blue.
    clearButton_->setTitleColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}, ui::ControlStateNormal);
    clearButton_->setAccessibilityLabel(browserText("IDS_CAPTION_CLEAR"));
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-cancel-background-stretchable"))
        clearButton_->setBackgroundImage(image->resizableImageWithCapInsets(caps), ui::ControlStateNormal);
    std::weak_ptr<VoruzaFileBrowserContainerViewController> weak = self();
    openButton_->addTarget(ns::Selector(this, "handleMultiSelectOpenButton",
                                        [weak] {
                                            if (auto me = weak.lock())
                                                me->handleMultiSelectOpenButton();
                                        }),
                           ui::ControlEventTouchUpInside);
    clearButton_->addTarget(ns::Selector(this, "handleMultiSelectCancelButton",
                                         [weak] {
                                             if (auto me = weak.lock())
                                                 me->handleMultiSelectCancelButton();
                                         }),
                            ui::ControlEventTouchUpInside);

    // The source gets its cloud, delegate and type filter before its folder, and the load starts
    // only at the end of this method, so the first callbacks find the delegate and both
    // presentations in place.
    dataSource_ = VoruzaAssetFilteredDataSource::create();
    dataSource_->setCloud(cloud_);
    dataSource_->setDelegate(std::static_pointer_cast<VoruzaAssetFilteredDataSourceDelegate>(self()));
    if (auto navigation = assetBrowserNavigationController())
        dataSource_->setFilter(navigation->mimeTypeFilter());
    dataSource_->setTargetFolder(targetFolder_);

    // Both presentations are made at once and share the data source, so changing between them
    // needs no new load.
    grid_ = presentation(VoruzaUXFileBrowser::kGridScene);
    list_ = presentation(VoruzaUXFileBrowser::kListScene);
    for (const auto& controller : {grid_, list_}) {
        if (!controller)
            continue;
        // What a scene gives is known only as a plain view controller, so each interface is asked
        // for separately and a controller that lacks one is simply not given those values.
        if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(controller)) {
            display->setAssetBrowserDelegate(browserDelegate_);
            display->setAssetBrowserNavigationController(navigation_);
            display->setCloud(cloud_);
        }
        if (auto source = std::dynamic_pointer_cast<VoruzaAssetBrowserViewController>(controller))
            source->setDataSource(dataSource_);
        if (auto grid = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewController>(controller)) {
            grid->setDataSource(dataSource_);
            grid->setRootCollection(rootCollection_);
        }
        if (auto list = std::dynamic_pointer_cast<VoruzaFileBrowserListViewController>(controller)) {
            list->setDataSource(dataSource_);
            list->setRootCollection(rootCollection_);
        }
        // Holds the presentations that really exist; addViewToContainer goes through it to detach
        // the ones not wanted.
        fileViews_.push_back(controller);
    }

    // Asked for before the load, so that even a load that ends at once withdraws the spinner after
    // it was requested and not before.
    requestSpinner();
    (void)dataSource_->loadItemsFromScratch(false); // false only while a load runs, and none does yet
}

// Places the views from the stored offsets and heights. The banner and toolbar code also calls it
// inside animation blocks, so that changed values turn into movement; it must therefore give the
// same result however often it runs.
void VoruzaFileBrowserContainerViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    const auto bounds = view()->bounds();
    // A folder pushed onto the browser lies under its translucent bar; the root one sits below it already.
    auto* navigation = navigationController();
    const double top = navigation ? navigation->topLayoutGuideLength(*this) : 0;
    // With bounds 568 high, a top of 64 and a 49-point toolbar, the folder area is 568 - 64 - 49 =
    // 455 high. The lower limit of 0 keeps a very small view from getting a negative height.
    mainViewContainer_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top - mainViewBottom_)});
    offlineBanner_->setFrame({0, top + offlineBannerTop_, bounds.width(), kFolderBannerHeight});
    offlineBannerLabel_->setFrame(offlineBanner_->bounds());
    layoutToolbar();
}

// Shares the toolbar between two equal buttons. At 320 wide, half is 160: clear runs from 10 to
// 155 and open from 165 to 310. A 49-point toolbar gives 37-point buttons, and a collapsed one
// gives 0 instead of -12.
void VoruzaFileBrowserContainerViewController::layoutToolbar()
{
    const auto bounds = view()->bounds();
    bottomToolbar_->setFrame({0, bounds.height() - bottomToolbarHeight_, bounds.width(), bottomToolbarHeight_});
    const double half = bounds.width() / 2;
    clearButton_->setFrame({10, 6, half - 15, std::max(0.0, bottomToolbarHeight_ - 12)});
    openButton_->setFrame({half + 5, 6, half - 15, std::max(0.0, bottomToolbarHeight_ - 12)});
}

void VoruzaFileBrowserContainerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    viewVisible_ = true;
    auto& centre = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaFileBrowserContainerViewController> weak = self();
    // The controller keeps the observers, so their handlers hold it weakly; otherwise it would
    // keep itself alive until the next viewWillDisappear.
    auto on = [&](const char* name, std::function<void(VoruzaFileBrowserContainerViewController&)> handler) {
        observers_.push_back(centre.addObserver(name, nullptr, [weak, handler](const ns::Notification&) {
            if (auto me = weak.lock())
                handler(*me);
        }));
    };
    // Old observers go first, so appearing twice without disappearing in between does not handle a
    // notice twice.
    observers_.clear();
    on(VoruzaUXBeginRefreshNotification, [](auto& me) { me.containerViewRequestRefreshNotification(); });
    on(VoruzaStorageServiceDisconnectedNotification,
       [](auto& me) { me.handleVoruzaStorageServiceDisconnectedNotification(); });
    on(VoruzaNetworkReachabilityOfflineNotification, [](auto& me) { me.wentOffline(); });
    on(VoruzaNetworkReachabilityOnlineNotification, [](auto& me) { me.wentOnline(); });
    // Both notices lead to the same method, which reads the present selection itself, so it does
    // not matter which one comes first.
    on(VoruzaFileBrowserAssetSelectionStateCountChangeNotification,
       [](auto& me) { me.configureMultiSelectButtonsAnimated(true); });
    on(VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification,
       [](auto& me) { me.configureMultiSelectButtonsAnimated(true); });
    // The selection may have changed while nothing was observed, so the toolbar is brought up to
    // date here, without a fade.
    configureMultiSelectButtonsAnimated(false);
    // The layout is a saved setting that may have changed while this screen was covered, so the
    // right presentation is chosen again at each appearance.
    showFilesDataSource();
    dataSource_->resetSortIndexCollator();
}

void VoruzaFileBrowserContainerViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // From here until the next appearance the screen hears no notices; viewWillAppear reads the
    // selection and the layout anew to make up for it.
    observers_.clear();
    // A load may still be running, and its spinner should not stay up for a screen that is going
    // away.
    withdrawSpinner();
}

void VoruzaFileBrowserContainerViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Stays true until the screen is fully gone, so didLoadMoreDataWithCount still animates its
    // changes during the way out.
    viewVisible_ = false;
}

std::optional<std::string> VoruzaFileBrowserContainerViewController::localizedDataSourceName()
{
    return browserText("IDS_CAPTION_SOURCE_TYPE_SELECTION_POPOVER_FILES");
}

// Finds the attached presentation as the first child with the display interface; other children
// are passed over. It is null before the first presentation is attached. During a transition both
// are children for a moment, and the one earlier in the list answers.
std::shared_ptr<VoruzaCommonCollectionDisplayProtocol>
VoruzaFileBrowserContainerViewController::currentEmbeddedViewController() const
{
    for (const auto& child : childViewControllers())
        if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(child))
            return display;
    return nullptr;
}

// Reaches only the attached presentation, as do the section and footer calls below; with none
// attached they do nothing. The detached one misses these changes, which is why
// didSelectChangeVisualStyle refreshes it before showing it.
void VoruzaFileBrowserContainerViewController::refreshAnimated(bool animated)
{
    if (auto embedded = currentEmbeddedViewController())
        embedded->refreshAnimated(animated);
}

void VoruzaFileBrowserContainerViewController::loadItems()
{
    (void)dataSource_->loadItems(); // a load already running brings the page asked for
}

void VoruzaFileBrowserContainerViewController::insertSections(const std::set<std::size_t>& sections,
                                                              const std::vector<ns::IndexPath>& rows)
{
    if (auto embedded = currentEmbeddedViewController())
        embedded->insertSections(sections, rows);
}

void VoruzaFileBrowserContainerViewController::showLoadingFooter()
{
    if (auto embedded = currentEmbeddedViewController())
        embedded->showLoadingFooter();
}

void VoruzaFileBrowserContainerViewController::showErrorFooter()
{
    if (auto embedded = currentEmbeddedViewController())
        embedded->showErrorFooter();
}

void VoruzaFileBrowserContainerViewController::hideFooter()
{
    if (auto embedded = currentEmbeddedViewController())
        embedded->hideFooter();
}

// Changes the visibility alone. The toolbar's height, the space kept for it and the buttons' state
// stay as configureMultiSelectButtonsAnimated left them.
void VoruzaFileBrowserContainerViewController::showBottomToolbar(bool show)
{
    bottomToolbar_->setHidden(!show);
}

// Not every presentation has this offset, so it is asked first whether it does; without one the
// answer is the zero point.
cg::Point VoruzaFileBrowserContainerViewController::sourceSelectorContentOffset()
{
    auto embedded = currentEmbeddedViewController();
    return embedded && embedded->implementsSourceSelectorContentOffset() ? embedded->sourceSelectorContentOffset()
                                                                         : cg::Point{};
}

void VoruzaFileBrowserContainerViewController::setSourceSelectorContentOffset(cg::Point offset)
{
    if (auto embedded = currentEmbeddedViewController())
        if (embedded->implementsSourceSelectorContentOffset())
            embedded->setSourceSelectorContentOffset(offset);
}

void VoruzaFileBrowserContainerViewController::sortFolderByType(long sortType, long sortState)
{
    dataSource_->sortFolderByType(sortType, sortState);
}

void VoruzaFileBrowserContainerViewController::requestSpinner()
{
    // The controller names itself when starting and stopping, so the browser is given the same
    // requester for both. Without a browser there is no spinner to ask for.
    if (auto browser = assetBrowserDelegate())
        browser->startAnimatingLoadingSpinnerFor(this);
}

void VoruzaFileBrowserContainerViewController::withdrawSpinner()
{
    if (auto browser = assetBrowserDelegate())
        browser->stopAnimatingLoadingSpinnerFor(this);
}

// Presentations.

void VoruzaFileBrowserContainerViewController::addViewToContainer(const std::shared_ptr<ui::ViewController>& controller)
{
    // The other presentations are detached first, so that the folder area holds a single one
    // afterwards.
    for (const auto& other : fileViews_)
        if (other != controller)
            removeViewFromContainer(other);
    // The order is that of view controller containment: become the parent, add the view, then tell
    // the child that the move is done. Adding a child sends its first notice by itself, but not
    // the last one.
    addChildViewController(controller);
    controller->view()->setFrame(mainViewContainer_->bounds());
    controller->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    mainViewContainer_->addSubview(controller->view());
    controller->didMoveToParentViewController(this);
}

// The reverse of attaching: the child is told first, then its view and its link to the parent go.
// A null controller or one that is not a child of this screen is skipped, so callers can pass
// whatever is in fileViews_.
void VoruzaFileBrowserContainerViewController::removeViewFromContainer(
    const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller || controller->parentViewController() != this)
        return;
    controller->willMoveToParentViewController(nullptr);
    controller->view()->removeFromSuperview();
    controller->removeFromParentViewController();
}

// Attaches a presentation without a cross-fade between old and new; transition does that. When
// animated, the whole folder area fades in.
void VoruzaFileBrowserContainerViewController::showPresentation(const std::shared_ptr<ui::ViewController>& controller,
                                                                bool animated)
{
    // Does nothing for a missing scene or one already in place, so it can be called after each
    // page. isViewLoaded is tested first because view() would load the view just to compare it.
    if (!controller || (controller->isViewLoaded() && controller->view()->superview() == mainViewContainer_.get()))
        return;
    addViewToContainer(controller);
    if (animated) {
        mainViewContainer_->setAlpha(0);
        auto area = mainViewContainer_;
        ui::View::animateWithDuration(kPresentationFade, [area] { area->setAlpha(1); });
    }
}

void VoruzaFileBrowserContainerViewController::showAssetsAsListAnimated(bool animated)
{
    showPresentation(list_, animated);
}

void VoruzaFileBrowserContainerViewController::showAssetsAsGridAnimated(bool animated)
{
    showPresentation(grid_, animated);
}

void VoruzaFileBrowserContainerViewController::showFilesDataSource()
{
    // A saved value other than List counts as the grid; didLoadMoreDataWithCount chooses in the
    // same way.
    if (VoruzaCommonLearnedSettings::lastVisualLayout() == long(VoruzaFileBrowserLayout::List))
        showAssetsAsListAnimated(false);
    else
        showAssetsAsGridAnimated(false);
}

// Replaces one presentation with another by fading out the old one. Both are children during the
// fade, and finish completes the exchange.
void VoruzaFileBrowserContainerViewController::transition(const std::shared_ptr<ui::ViewController>& from,
                                                          const std::shared_ptr<ui::ViewController>& to, bool animated)
{
    // A second change during the fade is refused, since finish still has to detach the first pair.
    // finish clears the flag.
    if (!to || from == to || changingVisualDisplay_)
        return;
    changingVisualDisplay_ = true;
    if (from)
        from->willMoveToParentViewController(nullptr);
    addChildViewController(to);
    to->view()->setFrame(mainViewContainer_->bounds());
    to->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // The new view goes beneath the old one, so fading the old one out uncovers it. If the old
    // view is not in the folder area there is nothing to go beneath.
    if (from && from->isViewLoaded() && from->view()->superview() == mainViewContainer_.get())
        mainViewContainer_->insertSubviewBelow(to->view(), from->view().get());
    else
        mainViewContainer_->addSubview(to->view());
    // A strong pointer on purpose: the controller must still exist when finish runs, and it is let
    // go together with the animation's blocks.
    auto me = self();
    auto finish = [me, from, to](bool) {
        // The outgoing controller is used again at the next change, so its alpha returns to 1;
        // otherwise it would come back invisible.
        if (from)
            from->view()->setAlpha(1);
        to->didMoveToParentViewController(me.get());
        if (from) {
            from->removeFromParentViewController();
            from->view()->removeFromSuperview();
        }
        me->changingVisualDisplay_ = false;
    };
    // Without an outgoing presentation there is nothing to fade, so the exchange is finished at
    // once.
    if (animated && from)
        ui::View::animateWithDuration(
            kLayoutFade, [from] { from->view()->setAlpha(0); }, finish);
    else
        finish(true);
}

// Switches between grid and list. With List saved, toGrid is true, the grid is shown and Grid is
// saved for later screens and loads.
void VoruzaFileBrowserContainerViewController::didSelectChangeVisualStyle()
{
    showMoreMenu(false);
    const bool toGrid = VoruzaCommonLearnedSettings::lastVisualLayout() == long(VoruzaFileBrowserLayout::List);
    auto target = toGrid ? grid_ : list_;
    // The target was detached and may have missed pages or a filter, so it is refreshed before it
    // becomes visible.
    if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(target))
        display->refreshAnimated(false);
    auto current = std::dynamic_pointer_cast<ui::ViewController>(currentEmbeddedViewController());
    transition(current, target, true);
    VoruzaCommonLearnedSettings::setLastVisualLayout(
        long(toGrid ? VoruzaFileBrowserLayout::Grid : VoruzaFileBrowserLayout::List));
}

// Switches between two sort orders by the saved type. Saved 1 sorts with (0, 1) and saves 0;
// another value sorts with (1, 0) and saves 1.
void VoruzaFileBrowserContainerViewController::didSelectChangeSortType()
{
    showMoreMenu(false);
    if (VoruzaCommonLearnedSettings::lastFilesSortType() == 1) {
        dataSource_->sortFolderByType(0, 1);
        VoruzaCommonLearnedSettings::setLastFilesSortType(0);
    } else {
        dataSource_->sortFolderByType(1, 0);
        VoruzaCommonLearnedSettings::setLastFilesSortType(1);
    }
}

// Loading states.

void VoruzaFileBrowserContainerViewController::willLoadDataFromScratch()
{
    // The next page replaces what is shown, so didLoadMoreDataWithCount must refresh the whole
    // presentation and not insert sections.
    dataLoaded_ = false;
    // No footer spinner while starting over; the flag stays set until a load succeeds or fails, or
    // a search stops fetching pages.
    suppressFooterSpinner_ = true;
}

void VoruzaFileBrowserContainerViewController::willLoadNextPageForExistingFolder()
{
    // The large spinner is for an empty folder. With items on screen, the footer spinner below is
    // enough.
    if (dataSource_->count() == 0 && !suppressGlobalSpinner_)
        requestSpinner();
    if (!suppressFooterSpinner_)
        showLoadingFooter();
}

// Works like the method above but without looking at the count, so the large spinner is asked for
// unless it is suppressed.
void VoruzaFileBrowserContainerViewController::willLoadNextPageForNonExistingFolder()
{
    if (!suppressGlobalSpinner_)
        requestSpinner();
    if (!suppressFooterSpinner_)
        showLoadingFooter();
}

void VoruzaFileBrowserContainerViewController::removeErrorScreen()
{
    // errorView_ is a weak pointer; the view hierarchy and the list of children own the screen.
    // This local strong one keeps it alive until the steps below are done.
    auto error = errorView_.lock();
    if (!error)
        return;
    error->willMoveToParentViewController(nullptr);
    error->stopSpinner();
    error->view()->removeFromSuperview();
    error->removeFromParentViewController();
    errorView_.reset();
}

// Handles a page that has arrived: it clears the error screen and spinners, makes sure the bar and
// a presentation are there, and then shows the items in the gentlest way the state permits.
void VoruzaFileBrowserContainerViewController::didLoadMoreDataWithCount(std::size_t count, const Sections& sections,
                                                                        const Rows& rows)
{
    removeErrorScreen();
    auto item = rootCollection_ && assetBrowserDelegate() && assetBrowserDelegate()->navigationItem()
                    ? assetBrowserDelegate()->navigationItem()
                    : navigationItem();
    // This can also be the first time the root's bar is built, as viewDidLoad sets up only a
    // pushed folder's.
    if (item->rightBarButtonItems().empty())
        setupNavigationBar(); // the error screen took the buttons away
    // Both suppressions last for one load, so the next page may show its spinners again.
    suppressFooterSpinner_ = false;
    hideFooter();
    suppressGlobalSpinner_ = false;
    withdrawSpinner();
    const bool grid = VoruzaCommonLearnedSettings::lastVisualLayout() != long(VoruzaFileBrowserLayout::List);
    showPresentation(grid ? grid_ : list_, true);
    if (viewVisible_) {
        // Sections are inserted only on top of a page already shown and when the source names both
        // sections and rows. The first page after a fresh start finds dataLoaded_ false and
        // refreshes everything; a second one can be inserted.
        if (dataLoaded_ && sections && rows)
            insertSections(*sections, *rows);
        else
            refreshAnimated(true);
    } else {
        // Nobody sees the screen, so it is refreshed without animation and without inserting.
        refreshAnimated(false);
    }
    // Set after the choice above, so it describes earlier pages and not this one. An empty page
    // leaves it as it was.
    if (count > 0)
        dataLoaded_ = true;
    // The filter is applied again so that it takes in the newly arrived items too.
    if (dataSource_->filterString())
        dataSource_->filterWithSearchString(dataSource_->filterString());
}

// Chooses the text by cause: being offline comes first, then a cloud that cannot be reached
// although online, then the HTTP status. Status 504 gives the timeout text followed by "(504)";
// without a status the general text stands alone.
std::string VoruzaFileBrowserContainerViewController::errorMessageForError(const ns::ErrorPtr& error) const
{
    long status = 0;
    if (error && error->userInfo() && error->userInfo()->containsKey(VoruzaNetworkHTTPStatusKey)) {
        const auto& value = error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey);
        // A status that is not an integer counts as none, so status stays 0.
        if (value.isInteger())
            status = long(value.integerValue());
    }
    if (error && error->domain() == VoruzaNetworkErrorDomain && error->code() == VoruzaNetworkErrorOffline)
        return commonText("IDS_CAPTION_NO_INTERNET_CONNECTION");
    if (error && error->domain() == VoruzaNetworkErrorDomain &&
        error->code() == VoruzaNetworkErrorNetworkErrorWhileOnline)
        return commonText(cloud_ && cloud_->isPrivateCloud() ? "IDS_CAPTION_CANNOT_REACH_PRIVATE_CLOUD"
                                                             : "IDS_CAPTION_CANNOT_REACH_PUBLIC_CLOUD");
    const char* key = status == 408 || status == 504 ? "IDS_CAPTION_NETWORK_ERROR_CODE_TIMEDOUT"
                      : status == 503                ? "IDS_CAPTION_NETWORK_ERROR_CODE_UNAVAILABLE"
                                                     : "IDS_CAPTION_NETWORK_ERROR_CODE_OTHER";
    const std::string text = browserText(key);
    if (status == 0)
        return text;
    return ns::format("%@ (%li)", {ns::FormatArg(text), ns::FormatArg(status)});
}

// Ends the spinners and then reports the failure in one of two places: in the footer when items
// are already shown, or on an error screen over the empty folder area.
void VoruzaFileBrowserContainerViewController::didFailToLoadMoreDataWithError(const ns::ErrorPtr& error)
{
    // After a retry the error screen is still up with its own spinner, which must stop even if the
    // same error comes back.
    if (auto shown = errorView_.lock())
        shown->stopSpinner();
    suppressFooterSpinner_ = false;
    hideFooter();
    withdrawSpinner();
    suppressGlobalSpinner_ = false;
    // After a failure the next page that arrives refreshes everything and inserts nothing.
    dataLoaded_ = false;
    if (dataSource_->count() > 0) {
        showErrorFooter();
        return;
    }
    const std::string message = errorMessageForError(error);
    auto screen = errorView_.lock();
    // A screen left from an earlier failure is used again, and only its message changes at the end
    // of this method.
    if (!screen) {
        screen = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier("VoruzaCommonErrorViewController"));
        if (!screen)
            return;
        // The error screen becomes a child of this controller and keeps the handler, so the
        // handler must not own the controller.
        std::weak_ptr<VoruzaFileBrowserContainerViewController> weak = self();
        screen->setRetryButtonHandler([weak] {
            auto me = weak.lock();
            if (!me)
                return;
            // The connection is renewed before the load that needs it. A root without a folder has
            // no cloud to take from it and goes straight to loading.
            if (me->targetFolder_)
                me->reconnectFiles(me->targetFolder_->cloud());
            (void)me->dataSource_->loadItemsFromScratch(true); // refused only while a load runs, which then ends it
        });
        screen->view()->setFrame(view()->bounds());
        screen->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        mainViewContainer_->addSubview(screen->view());
        addChildViewController(screen);
        // Kept only now that the screen has a parent, because the member is weak and does not hold
        // it.
        errorView_ = screen;
        auto item = rootCollection_ && assetBrowserDelegate() && assetBrowserDelegate()->navigationItem()
                        ? assetBrowserDelegate()->navigationItem()
                        : navigationItem();
        // The right-hand buttons go while the error shows. didLoadMoreDataWithCount finds them
        // missing after a successful load and builds the bar again.
        item->setRightBarButtonItems({});
    }
    screen->setMessage(message);
}

// The arguments are not needed, since the source has already sorted; what is left is to clear the
// footer and keep its spinner away until the next result.
void VoruzaFileBrowserContainerViewController::didSortByType(long, long)
{
    suppressFooterSpinner_ = true;
    hideFooter();
}

void VoruzaFileBrowserContainerViewController::didStartLoadingMorePagesToFilter()
{
    // Shown without asking suppressFooterSpinner_, because pages fetched for a search have no
    // other sign here that work is going on.
    showLoadingFooter();
}

void VoruzaFileBrowserContainerViewController::didStopLoadingMorePagesToFilter()
{
    // The search is done fetching, so ordinary loading may use the footer again, and the
    // presentation is refreshed once to show what was found.
    suppressFooterSpinner_ = false;
    hideFooter();
    refreshAnimated(false);
}

void VoruzaFileBrowserContainerViewController::didClearFilterString()
{
    refreshAnimated(false);
}

// Notices.

void VoruzaFileBrowserContainerViewController::containerViewRequestRefreshNotification()
{
    // A started load ends the pull to refresh at once, and its own spinner takes over. A refused
    // one means that a load is already running; then the large spinner is held back until that
    // load succeeds or fails, and the end notice is not sent from here.
    if (dataSource_->loadItemsFromScratch(true)) {
        suppressGlobalSpinner_ = false;
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXEndRefreshNotification, nullptr);
    } else {
        suppressGlobalSpinner_ = true;
    }
    suppressFooterSpinner_ = true;
}

// Renews the file service's connection if there is one. A missing cloud, session or service ends
// it quietly, so callers need not check, as with a root folder that has no cloud.
void VoruzaFileBrowserContainerViewController::reconnectFiles(const std::shared_ptr<VoruzaCloud>& cloud)
{
    if (!cloud)
        return;
    if (auto session = cloud->sessionForService(kFilesService))
        if (auto service = session->serviceForSchemaId(std::string(VoruzaStorageSessionFileServiceTag)))
            service->reconnect();
}

// The alert is shared by the whole program and gets this controller to answer to;
// alertViewClickedButtonAtIndex carries on from there.
void VoruzaFileBrowserContainerViewController::handleVoruzaStorageServiceDisconnectedNotification()
{
    VoruzaCommonDisconnectAlert::sharedDisconnectAlert()->show(self());
}

// The index is not looked at, so whichever button is pressed reconnects and loads the folder
// again.
void VoruzaFileBrowserContainerViewController::alertViewClickedButtonAtIndex(ui::AlertView*, long)
{
    reconnectFiles(cloud_);
    (void)dataSource_->loadItemsFromScratch(true); // a running load brings the folder anew when it ends
    VoruzaCommonDisconnectAlert::sharedDisconnectAlert()->setShowing(false);
}

void VoruzaFileBrowserContainerViewController::wentOffline()
{
    if (rootCollection_)
        return; // the browser container shows its own banner
    // The banner is unhidden before it moves, and its offset of 0 puts it directly below the bars.
    offlineBanner_->setHidden(false);
    offlineBannerTop_ = 0;
    auto me = self();
    // Only stored values have changed so far; running the layout inside the block is what makes
    // the banner slide.
    ui::View::animateWithDuration(kFolderBannerSlide, [me] { me->viewDidLayoutSubviews(); });
}

void VoruzaFileBrowserContainerViewController::wentOnline()
{
    if (rootCollection_)
        return;
    double bar = 0;
    if (auto navigation = navigationController())
        bar = navigation->navigationBar()->frame().height();
    // Lifts the banner by the height of both bars. With a 20-point status bar and a 44-point
    // navigation bar the offset is -64, so a folder area that begins at 64 puts the banner at 0,
    // behind the bars.
    offlineBannerTop_ = -(ui::StatusBar::frame().height() + bar);
    auto me = self();
    ui::View::animateWithDuration(
        kFolderBannerSlide, [me] { me->viewDidLayoutSubviews(); }, [me](bool) { me->offlineBanner_->setHidden(true); });
    // Loading may have stopped while offline, so the next items are asked for as soon as the
    // connection is back.
    loadItems();
}

// The multi-selection toolbar.

void VoruzaFileBrowserContainerViewController::configureMultiSelectButtonsAnimated(bool animated)
{
    // Brings the toolbar in line with the number of selected files. Whether it is already up is
    // read from the open button, so a change from 2 to 3 files skips the branches below and alters
    // just the caption.
    const std::size_t count = VoruzaFileBrowserAssetSelectionState::selectedAssetCount();
    const double height =
        ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? kPadToolbarHeight : kPhoneToolbarHeight;
    auto me = self();
    if (count > 0 && !openButton_->isEnabled()) {
        // Both values change before the layout runs: one shortens the folder area so the toolbar
        // covers no files, the other gives the toolbar its height.
        mainViewBottom_ = height;
        bottomToolbarHeight_ = height;
        if (animated) {
            bottomToolbar_->setAlpha(0);
            bottomToolbar_->setHidden(false);
            openButton_->setAlpha(0);
            clearButton_->setAlpha(0);
            // The buttons become enabled only after the fade, so a tap during it has no effect.
            // The blocks hold the controller strongly to keep it alive until then.
            ui::View::animateWithDuration(
                kToolbarFade,
                [me] {
                    me->bottomToolbar_->setAlpha(1);
                    me->openButton_->setAlpha(1);
                    me->clearButton_->setAlpha(1);
                    me->viewDidLayoutSubviews();
                },
                [me](bool) {
                    me->openButton_->setEnabled(true);
                    me->clearButton_->setEnabled(true);
                });
        } else {
            bottomToolbar_->setAlpha(1);
            bottomToolbar_->setHidden(false);
            openButton_->setEnabled(true);
            clearButton_->setEnabled(true);
            openButton_->setAlpha(1);
            clearButton_->setAlpha(1);
            viewDidLayoutSubviews();
        }
    } else if (count == 0 && animated && openButton_->isEnabled()) {
        // The reverse of showing: the folder area takes back the space during the fade, and the
        // toolbar is hidden and its buttons disabled once the fade is over.
        mainViewBottom_ = 0;
        bottomToolbarHeight_ = 0;
        ui::View::animateWithDuration(
            kToolbarFade,
            [me] {
                me->bottomToolbar_->setAlpha(0);
                me->openButton_->setAlpha(0);
                me->clearButton_->setAlpha(0);
                me->viewDidLayoutSubviews();
            },
            [me](bool) {
                me->bottomToolbar_->setHidden(true);
                me->openButton_->setEnabled(false);
                me->clearButton_->setEnabled(false);
            });
    } else if (count == 0) {
        bottomToolbar_->setHidden(true);
        openButton_->setEnabled(false);
        clearButton_->setEnabled(false);
    }
    std::string caption;
    // One file or none gives the plain caption, 2 to 99 show the number, as in "Open (5)", and
    // from 100 on the number is replaced by "99+" so that the button does not grow further.
    if (count <= 1)
        caption = VoruzaUXFileBrowser::localizedString("IDS_CAPTION_OPEN_FILE");
    else if (count < 100)
        caption = ns::formatLocalized(browserText("IDS_CAPTION_OPEN_SELECTION_NUMBER"), "%@ (%li)",
                                      {ns::FormatArg(browserText("IDS_CAPTION_OPEN")), ns::FormatArg(long(count))});
    else
        caption = ns::formatLocalized(browserText("IDS_CAPTION_OPEN_SELECTION_HUNDRED"), "%@ (99+)",
                                      {ns::FormatArg(browserText("IDS_CAPTION_OPEN"))});
    openButton_->setTitle(caption, ui::ControlStateNormal);
    openButton_->setAccessibilityLabel(caption);
}

void VoruzaFileBrowserContainerViewController::handleMultiSelectOpenButton()
{
    // The notice carries no files; the selection lives in VoruzaFileBrowserAssetSelectionState,
    // which the screens share.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetReturnMultipleAssetsNotification, nullptr);
}

void VoruzaFileBrowserContainerViewController::handleMultiSelectCancelButton()
{
    // The toolbar is not touched here. It follows when a change of count or mode is announced and
    // configureMultiSelectButtonsAnimated runs.
    VoruzaFileBrowserAssetSelectionState::resetSelectedAssets();
}
