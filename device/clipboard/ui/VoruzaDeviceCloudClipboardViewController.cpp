/*
 * Builds the clipboard browser's views, places them, and handles layout and mode switches,
 * scrolling, closing and alert answers. Loading the view creates the bar first, then the layouts
 * and the list, then the backdrop, because the list's frame and the cover flow's padding are read
 * from the bar's frame. Rotations, layout passes and switches to the other layout all go through
 * invalidateLayout, which places everything again in that same order. Delayed work on the
 * controller holds it weakly and gives up when it is gone. An appearance resets the flags of the
 * previous opening before it loads; close raises isClosing_ before it cancels requests and
 * dismisses the popover.
 */
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardLayoutConstants.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewLoginCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The explicit cast is needed where the clock counts whole ticks, since chrono refuses an implicit
// conversion that could drop a fraction. 0.25 comes out as 250 ms, short by less than one tick.
ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

bool onMainThread()
{
    return ns::RunLoop::isMainThread();
}

} // namespace

// Creation and hosting.

std::shared_ptr<VoruzaDeviceCloudClipboardViewController> VoruzaDeviceCloudClipboardViewController::create()
{
    // Construction and set-up are separate steps because initWithNibName hands out weak pointers
    // to this object through shared_from_this, which works only once a shared_ptr owns it. The
    // constructor is too early for that.
    auto controller = make<VoruzaDeviceCloudClipboardViewController>();
    controller->initWithNibName();
    return controller;
}

void VoruzaDeviceCloudClipboardViewController::registerPenMenuClipboardContent()
{
    // The factory makes a new controller at each call, so no state passes from one menu's browser
    // to the next.
    VoruzaDevicePenMenuContents::setClipboardContentFactory(
        [] { return std::static_pointer_cast<ui::ViewController>(create()); });
}

VoruzaDeviceCloudClipboardViewController::~VoruzaDeviceCloudClipboardViewController()
{
    // The observers were added with this as their key, so one call drops them all. The weak
    // pointers in their handlers have already expired by the time a destructor runs, so a handler
    // called late does nothing.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<VoruzaDeviceCloudClipboardViewController> VoruzaDeviceCloudClipboardViewController::self()
{
    // shared_from_this yields a base type, hence the cast back down. Call it only while a
    // shared_ptr owns the object, so neither from the constructor nor from the destructor.
    return std::dynamic_pointer_cast<VoruzaDeviceCloudClipboardViewController>(shared_from_this());
}

std::weak_ptr<VoruzaDeviceCloudClipboardViewController> VoruzaDeviceCloudClipboardViewController::weakSelf()
{
    return self();
}

std::shared_ptr<VoruzaDevicePen> VoruzaDeviceCloudClipboardViewController::connectedPen()
{
    // The hub, its manager and the pen can each be absent. Any gap gives null, which leaves
    // callers a single test.
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    return manager ? manager->connectedPen() : nullptr;
}

void VoruzaDeviceCloudClipboardViewController::initWithNibName()
{
    popoverArrowDirection_ = 0;
    // Loads the view: the geometry is set up here.
    view()->setAccessibilityIdentifier(std::string("clipboardPopoverView"));
    // viewDidLoad has already run by now, so nothing in the loading code may count on
    // dataService_.
    resetService();
    nodeAppearance_ = VoruzaDeviceNodeAppearance::create();
    nodeAppearance_->setIcon(clipboardImage("clipboardIcon"));
    nodeAppearance_->setSelectedIcon(clipboardImage("clipboardSelectedIcon"));
    permanentItems_.clear();
    temporaryItems_.clear();
    clipboardItems_.clear();
    // Subscribing comes last, so a handler finds the view, the service and the empty lists in
    // place.
    observeNotifications();
}

void VoruzaDeviceCloudClipboardViewController::resetService()
{
    // This swaps in a new service without cancelling what the old one was asked to do. The
    // delegate is weak because the controller owns the service, and a strong pointer back would
    // keep both alive for good.
    dataService_ = VoruzaClipboardDataService::create();
    if (dataService_)
        dataService_->setDelegate(std::weak_ptr<VoruzaClipboardDataServiceDelegate>(self()));
}

void VoruzaDeviceCloudClipboardViewController::observeNotifications()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    auto weak = weakSelf();
    // Wraps addObserver so that each handler gets a live controller. Capturing the weak pointer
    // matters: a strong one would let the notification center keep the controller alive, and the
    // destructor that unsubscribes would never run.
    const auto on =
        [&](const char* name,
            std::function<void(VoruzaDeviceCloudClipboardViewController&, const ns::Notification&)> handler) {
            center.addObserver(this, name, nullptr, [weak, handler](const ns::Notification& notification) {
                if (auto self = weak.lock())
                    handler(*self, notification);
            });
        };
    on(VoruzaDevicePenOwnerMatchCirraneUserStateDidChange,
       [](auto& self, const ns::Notification& n) { self.ownerChanged(n); });
    on(ns::DeviceOrientationDidChangeNotification,
       [](auto& self, const ns::Notification&) { self.orientationChanged(); });
    on(VoruzaNetworkReachabilityOnlineNotification, [](auto& self, const ns::Notification&) { self.wentOnline(); });
    on(VoruzaNetworkReachabilityOfflineNotification, [](auto& self, const ns::Notification&) { self.wentOffline(); });
    on(VoruzaAuthManagerLoggedInNotification, [](auto& self, const ns::Notification&) { self.authDidLogin(); });
    on(VoruzaAuthManagerLoggedOutNotification, [](auto& self, const ns::Notification&) { self.authDidLogout(); });
}

void VoruzaDeviceCloudClipboardViewController::serviceNotAuthenticated()
{
    ns::log(ns::LogLevel::Info, "Service not authenticated - please log in.");
}

// View loading and geometry.

void VoruzaDeviceCloudClipboardViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The bar has to exist before the list: initializeCollectionView calls customNavBar_ without a
    // null test and places the list below it.
    initializeNavigationBar();
    initializeCollectionView();
    calculateContentSize(getCurrentOrientation());
    // Both sizes are zero until calculateContentSize has filled them in.
    setPreferredContentSize({maxWidth_, maxHeight_});
    initializeCatchTouchesView();
}

void VoruzaDeviceCloudClipboardViewController::initializeNavigationBar()
{
    customNavBar_ = VoruzaDeviceClipboardNavigationBar::initWithFrame(calculateCustomNavBarFrame());
    customNavBar_->setDelegate(std::weak_ptr<VoruzaDeviceClipboardNavigationBarDelegate>(self()));
    view()->addSubview(customNavBar_);
}

void VoruzaDeviceCloudClipboardViewController::initializeCollectionView()
{
    // Both layouts are made once and kept, so a switch later only changes which of them the list
    // uses.
    waterfallLayout_ = VoruzaDeviceClipboardCollectionViewWaterfallLayout::init();
    waterfallLayout_->setDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate>(self()));
    coverFlowLayout_ = VoruzaDeviceClipboardCollectionViewCoverFlowLayout::init();
    coverFlowLayout_->setPadding(calculateCoverFlowPadding());
    // This must be set before the list's frame is calculated below: calculateCollectionViewFrame
    // asks isWaterfall, and an empty selectedLayout_ would count as the waterfall and give the
    // narrow frame.
    selectedLayout_ = coverFlowLayout_;
    customNavBar_->setCoverflowLayout();
    customNavBar_->setClippingsMode();
    isInFavoritesMode_ = false;

    collectionView_ = VoruzaDeviceClipboardCollectionView::create(calculateCollectionViewFrame(), coverFlowLayout_);
    collectionView_->setBounces(true);
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingNone);
    collectionView_->setPagingEnabled(false);
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self()));
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self()));
    collectionView_->setTouchDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewTouchDelegate>(self()));
    // Three kinds of cell share the list, each under its own identifier; they are registered
    // before the list can ask for a cell.
    collectionView_->registerClass<VoruzaDeviceClipboardCollectionViewCell>(cellReuseIdentifier);
    collectionView_->registerClass<VoruzaDeviceClipboardCollectionViewLoginCell>(loginCellReuseIdentifier);
    collectionView_->registerClass<VoruzaDeviceClipboardCollectionViewMessageCell>(messageCellReuseIdentifier);
    view()->addSubview(collectionView_);

    // The empty frame is a placeholder; invalidateLayout gives the indicator its size and centre.
    waitIndicator_ = VoruzaDeviceClipboardWaitIndicator::initWithFrame({}, 0);
    collectionView_->addSubview(waitIndicator_);
}

void VoruzaDeviceCloudClipboardViewController::initializeCatchTouchesView()
{
    catchTouchesView_ = ui::View::create(calculateCatchTouchesFrame());
    catchTouchesView_->setBackgroundColor(ui::Color{1, 1, 1, 0.01});
    view()->addSubview(catchTouchesView_);
    // Behind the bar and the list, the backdrop is the view of a touch only where neither covers
    // it. touchesEnded relies on that to tell a touch outside.
    view()->sendSubviewToBack(catchTouchesView_.get());
}

void VoruzaDeviceCloudClipboardViewController::calculateContentSize(ui::InterfaceOrientation orientation)
{
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const double w = screen.width(), h = screen.height();
    const bool portrait = orientation == ui::InterfaceOrientation::Portrait ||
                          orientation == ui::InterfaceOrientation::PortraitUpsideDown;
    // Systems before 8 reported the screen's bounds in portrait whatever the interface's turn.
    if (ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0 && !portrait) {
        // The sides are swapped for a landscape interface: a screen reported as 768 by 1024 is
        // stored as 1024 wide and 768 high.
        maxWidth_ = h;
        maxHeight_ = w;
    } else {
        maxWidth_ = w;
        maxHeight_ = h;
    }
}

ui::Rect VoruzaDeviceCloudClipboardViewController::calculateCustomNavBarFrame() const
{
    // Centres the bar and the list as one block of 46 + 468 = 514 points. In a view of 1024 by 768
    // the bar starts at x = (1024 - 512) / 2 = 256 and y = (768 - 514) / 2 = 127. Using
    // viewIfLoaded keeps a mere calculation from loading the view.
    const ui::Rect bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : ui::Rect{};
    const float x = std::floor(float(bounds.width() - customNavBarWidth) / 2.0f);
    const float y = std::floor(float(bounds.height() - (customNavBarHeight + collectionViewHeight)) / 2.0f);
    return clipboardIntegralRect({x, y, customNavBarWidth, customNavBarHeight});
}

bool VoruzaDeviceCloudClipboardViewController::isWaterfall() const
{
    // Anything other than the cover flow counts as the waterfall, even an empty selectedLayout_.
    // The cast brings both sides to the common base for the comparison.
    return selectedLayout_.lock() != std::static_pointer_cast<ui::CollectionViewLayout>(coverFlowLayout_);
}

ClipboardCellSize VoruzaDeviceCloudClipboardViewController::waterfallFlag() const
{
    return isWaterfall() ? ClipboardCellSize::Small : ClipboardCellSize::Large;
}

ui::Rect VoruzaDeviceCloudClipboardViewController::calculateCollectionViewFrame() const
{
    // The cover flow runs across the whole view, while the waterfall keeps to the bar's width.
    // With the bar at (256, 127) in a view 1024 wide, the cover flow gets x 0, y 173 and width
    // 1024, and the waterfall x 256, y 173 and width 512.
    const ui::Rect bar = customNavBar_ ? customNavBar_->frame() : calculateCustomNavBarFrame();
    if (!isWaterfall()) {
        const double width = viewIfLoaded() ? viewIfLoaded()->bounds().width() : 0;
        return {0, bar.minY() + customNavBarHeight, width, collectionViewHeight};
    }
    return {bar.minX(), bar.minY() + bar.height(), bar.width(), collectionViewHeight};
}

double VoruzaDeviceCloudClipboardViewController::calculateCoverFlowPadding() const
{
    // The padding equals the bar's left edge, 256 in a view 1024 wide, which makes up for the
    // cover flow's list starting at the edge of the view. It goes stale whenever the bar moves.
    return customNavBar_ ? customNavBar_->frame().minX() : calculateCustomNavBarFrame().minX();
}

ui::Rect VoruzaDeviceCloudClipboardViewController::calculateCatchTouchesFrame() const
{
    auto v = viewIfLoaded();
    if (!v)
        return {};
    return {v->bounds().origin.x, v->bounds().origin.y, v->frame().width(), v->frame().height()};
}

void VoruzaDeviceCloudClipboardViewController::invalidateLayout(ui::InterfaceOrientation orientation)
{
    // The bar, the backdrop and the indicator are used below without null tests, since viewDidLoad
    // creates them along with the list.
    if (!isViewLoaded() || !collectionView_)
        return;
    calculateContentSize(orientation);
    const ui::Size size{maxWidth_, maxHeight_};
    // Equal sizes are not set again: the popover that shows the browser follows every set.
    if (!(preferredContentSize() == size))
        ui::View::performWithoutAnimation([&] { setPreferredContentSize(size); });
    // The bar moves first because the next two calculations read its frame; in another order the
    // list and the padding would follow its old place.
    customNavBar_->setFrame(calculateCustomNavBarFrame());
    collectionView_->setFrame(calculateCollectionViewFrame());
    coverFlowLayout_->setPadding(calculateCoverFlowPadding());
    if (auto layout = collectionView_->collectionViewLayout())
        layout->invalidateLayout();
    catchTouchesView_->setFrame(calculateCatchTouchesFrame());
    // The origin of a scrolling view's bounds is its scroll offset, so the 68-point indicator is
    // centred on the part in sight. At an offset of 300 and a width of 1024, x is 300 + 512 - 34 =
    // 778.
    const ui::Rect b = collectionView_->bounds();
    waitIndicator_->setFrame({b.minX() + b.width() / 2 - 34, b.minY() + b.height() / 2 - 34, 68, 68});
}

void VoruzaDeviceCloudClipboardViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    invalidateLayout(getCurrentOrientation());
}

// Appearance.

void VoruzaDeviceCloudClipboardViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Paired with the end call in viewWillDisappear. orientationChanged depends on the
    // notifications that this turns on.
    ns::Device::beginGeneratingDeviceOrientationNotifications();
    invalidateLayout(getCurrentOrientation());
    customNavBar_->setHidden(false);

    // A badge action or a trial of favourites left half done by an earlier opening must not carry
    // on into this one, so the flags and both remembered cells are cleared before anything loads.
    itemPerformingAction_ = false;
    isInFavoritesMode_ = false;
    itemWasSelected_ = false;
    isTryingOutFavorites_ = false;
    cellToDelete_.reset();
    cellToFavorite_.reset();

    auto pen = connectedPen();
    // With no pen connected this is false, the same as for a pen whose owner does not match.
    qjUserIsPenOwner_ = pen && pen->isPenOwnerMatchCirraneUser();
    // close leaves this flag set, and showClipboardAlert drops alerts while it holds, so a browser
    // that opens again has to clear it.
    isClosing_ = false;
    ++opening_;
    isUserAuthenticated_ = VoruzaUXAuthManager::sharedManager()->isAuthenticated();

    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    if (reachability->currentReachabilityStatus() != VoruzaNetworkStatusNone) {
        refreshWithBlank();
        isInFavoritesMode_ = false;
        reloadClipboard();
    } else {
        // The view may have no window yet while it is about to appear, so the offline handling
        // waits 0.25 s. The bar is hidden at once, which keeps its mode and layout buttons out of
        // reach meanwhile.
        customNavBar_->setHidden(true);
        auto weak = weakSelf();
        ns::dispatch::after(seconds(0.25), ns::dispatch::mainQueue(), [weak] {
            if (auto self = weak.lock())
                self->wentOffline();
        });
    }
}

void VoruzaDeviceCloudClipboardViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    ns::Device::endGeneratingDeviceOrientationNotifications();
}

void VoruzaDeviceCloudClipboardViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // The items go only after the view has left the screen, so the list does not empty in sight.
    // The next appearance with a connection loads them again.
    clearAllClipboardItems();
}

// Layouts and modes.

void VoruzaDeviceCloudClipboardViewController::selectCoverFlowLayout()
{
    customNavBar_->setCoverflowLayout();
    // Choosing the layout already in use only refreshes it: no switch takes place, and the scroll
    // position is not reset here.
    if (!isWaterfall()) {
        coverFlowLayout_->invalidateLayout();
        collectionView_->reloadData();
        return;
    }
    // Set before the list is told, so that whatever asks isWaterfall during the switch gets the
    // answer for the new layout.
    selectedLayout_ = coverFlowLayout_;
    auto weak = weakSelf();
    collectionView_->setCollectionViewLayout(coverFlowLayout_, false, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        // The two layouts need different list frames, so the geometry is worked out again once the
        // switch is done.
        self->invalidateLayout(self->getCurrentOrientation());
        self->scrollToItem(ns::IndexPath::indexPathForItem(0, 0));
        self->collectionView_->setAlwaysBounceVertical(false);
        self->updateVisibleItems();
    });
}

void VoruzaDeviceCloudClipboardViewController::waterfallLayoutSelected()
{
    if (isWaterfall()) {
        waterfallLayout_->invalidateLayout();
        collectionView_->reloadData();
        return;
    }
    // As in selectCoverFlowLayout, the choice is recorded before the switch starts, because frames
    // and cell sizes depend on it.
    selectedLayout_ = waterfallLayout_;
    auto weak = weakSelf();
    collectionView_->setCollectionViewLayout(waterfallLayout_, false, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        self->invalidateLayout(self->getCurrentOrientation());
        // The cover flow's offset runs far to the right of the waterfall's one column of content: left there,
        // the waterfall would show nothing.
        auto& list = *self->collectionView_;
        // Laying out now brings the content size up to date, so the offset limits read next are
        // the waterfall's and not the cover flow's.
        list.layoutIfNeeded();
        // x goes back to 0 and y is held within the limits: with limits of 0 and 600, a y of 900
        // becomes 600. The inner max is for content shorter than the list, where the upper limit
        // can lie below the lower one; std::clamp is undefined for such a pair.
        list.setContentOffset({0, std::clamp(list.contentOffset().y, list.minimumContentOffset().y,
                                             std::max(list.minimumContentOffset().y, list.maximumContentOffset().y))});
        self->updateVisibleItems();
        self->scrollToItem(ns::IndexPath::indexPathForItem(0, 0));
        self->collectionView_->setAlwaysBounceVertical(true);
    });
}

void VoruzaDeviceCloudClipboardViewController::favoritesModeSelected()
{
    // The mode changes first, then the shown items are dropped and the list reloaded, so no
    // clipping stays in view under the favourites while they are fetched.
    isInFavoritesMode_ = true;
    clipboardItems_.clear();
    collectionView_->reloadData();
    if (auto layout = collectionView_->collectionViewLayout())
        layout->invalidateLayout();
    refreshPermanentItems();
}

void VoruzaDeviceCloudClipboardViewController::clippingsModeSelected()
{
    // The mirror image of favoritesModeSelected. Only the shown items are emptied here;
    // permanentItems_ keeps what it held.
    isInFavoritesMode_ = false;
    clipboardItems_.clear();
    collectionView_->reloadData();
    if (auto layout = collectionView_->collectionViewLayout())
        layout->invalidateLayout();
    refreshTemporaryItems();
}

// Cover-flow scrolling.

std::optional<ns::IndexPath> VoruzaDeviceCloudClipboardViewController::indexPathFromScrollPosition() const
{
    if (!collectionView_)
        return std::nullopt;
    // Rounds down to the item whose slot holds the left edge of the view: an offset of 2.7 item
    // widths gives row 2. The result means something only in the cover flow, where items follow
    // one another along x.
    const long row = long(std::floor(collectionView_->contentOffset().x / COVERFLOW_ITEM_WIDTH));
    return ns::IndexPath::indexPathForItem(row, 0);
}

void VoruzaDeviceCloudClipboardViewController::scrollToItem(const std::optional<ns::IndexPath>& path)
{
    if (!path || path->item > long(clipboardItems_.size()) || isWaterfall())
        return;
    // Cover-flow slots are of equal width, so item 3 starts at three item widths. The waterfall
    // has no such positions, hence the early return.
    scrollToXPositionInCoverFlowLayout(double(path->item) * COVERFLOW_ITEM_WIDTH);
}

void VoruzaDeviceCloudClipboardViewController::scrollToXPositionInCoverFlowLayout(double x)
{
    // x is a position in the content and not an item index. The rectangle covers one whole slot,
    // and the jump is not animated.
    collectionView_->scrollRectToVisible({x, 0, COVERFLOW_ITEM_WIDTH, collectionViewHeight}, false);
}

void VoruzaDeviceCloudClipboardViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    if (isWaterfall() || !customNavBarFade)
        return;
    // The animation holds the bar itself and not the controller, so it can finish even if the
    // browser goes away meanwhile.
    auto bar = customNavBar_;
    ui::View::animateWithDuration(
        customNavBarFadeOut, 0, 0, [bar] { bar->setAlpha(0); }, nullptr);
}

void VoruzaDeviceCloudClipboardViewController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    if (isWaterfall() || !customNavBarFade)
        return;
    auto bar = customNavBar_;
    ui::View::animateWithDuration(
        customNavBarFadeIn, customNavBarFadeInDelay, 0, [bar] { bar->setAlpha(1); }, nullptr);
}

void VoruzaDeviceCloudClipboardViewController::orientationChanged()
{
    auto weak = weakSelf();
    // The orientation is read inside the block, after 0.1 s, so it is the one in force then and
    // not the one at the moment of the notification.
    ns::dispatch::after(seconds(0.1), ns::dispatch::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->invalidateLayout(self->getCurrentOrientation());
        // The geometry changes above, so the item at the left edge is looked up afterwards and
        // brought back into view as a whole slot.
        if (!self->isWaterfall())
            self->scrollToItem(self->indexPathFromScrollPosition());
    });
}

// Touches and closing.

void VoruzaDeviceCloudClipboardViewController::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ViewController::touchesEnded(touches, event);
    for (const auto& touch : touches) {
        // Only a touch on the bare backdrop closes the browser, and not while a picked item still
        // holds itemWasSelected_. The return makes several fingers lifted together close it once.
        if (touch && touch->view() == catchTouchesView_ && !itemWasSelected_) {
            close(ClipboardCloseMenu::No);
            return;
        }
    }
}

void VoruzaDeviceCloudClipboardViewController::forwardTouches(const ui::TouchSet&, ui::Event*)
{
    // A pick uses up one forwarded touch: the first touch after it only clears the flag, and in
    // the cover flow the next one closes the browser. In the waterfall a touch forwarded by the
    // list does not close it.
    if (itemWasSelected_)
        itemWasSelected_ = false;
    else if (isWaterfall())
        itemWasSelected_ = false;
    else
        close(ClipboardCloseMenu::No);
}

void VoruzaDeviceCloudClipboardViewController::close(ClipboardCloseMenu closeMenu)
{
    // Views and the popover belong to the main thread, so a call from another thread is posted
    // there and starts again from the top.
    if (!onMainThread()) {
        auto weak = weakSelf();
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, closeMenu] {
            if (auto self = weak.lock())
                self->close(closeMenu);
        });
        return;
    }
    // Raised before the requests are cancelled, so a request that reports a failure on being
    // cancelled brings up no alert through showClipboardAlert.
    isClosing_ = true;
    if (dataService_) {
        dataService_->cancelAllRequests();
        // The full image of a favourite is left running by the call above; a paste must not outlive the browser.
        dataService_->cancelFullImageRequests();
    }
    if (auto popover = popoverDelegate())
        popover->dismissPopover();
    // The pen menu goes only on request: answering the offline alert or touching the backdrop
    // leaves it open.
    if (closeMenu == ClipboardCloseMenu::Yes)
        if (auto* hub = VoruzaDeviceHub::installed())
            hub->dismissNibbetMenuAnimated(false);
}

// Memory warnings.

void VoruzaDeviceCloudClipboardViewController::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
    ns::log(ns::LogLevel::Info,
            "Clipboard memory warning received. Removing clippings, favorites, and collection view cells.");
    // On screen, clipboardItems_ is kept and only the two lists behind the modes are dropped. Off
    // screen nothing needs to stay.
    if (isViewLoaded() && viewIfLoaded()->window()) {
        ns::log(ns::LogLevel::Info, "View is visible - removing temporary and permanent items.");
        permanentItems_.clear();
        temporaryItems_.clear();
    } else {
        ns::log(ns::LogLevel::Info, "View is not visible - clearing all items.");
        clearAllClipboardItems();
    }
}

// Alerts.

void VoruzaDeviceCloudClipboardViewController::showClipboardErrorAlert(const std::string& message, long tag)
{
    showClipboardAlert(message, clipboardText("IDS_CLIPBOARD_NAV_ERROR_TITLE"), tag);
}

void VoruzaDeviceCloudClipboardViewController::showClipboardAlert(const std::string& message, const std::string& title,
                                                                  long tag)
{
    // An alert for a browser that is closing or not on screen is dropped without a trace, so
    // callers must not wait for an answer before they tidy up.
    if (!isViewLoaded() || !viewIfLoaded()->window() || isClosing_)
        return;
    std::shared_ptr<ui::AlertView> alert;
    auto delegate = std::weak_ptr<ui::AlertViewDelegate>(self());
    // Only a failed list offers a choice. Cancel then takes index 0 and OK index 1, and the answer
    // handler tests for 1 to try again.
    if (tag == ClipboardAlertListFailed)
        alert = ui::AlertView::create(title, message, delegate, clipboardText("IDS_CANCEL_BTN"),
                                      {clipboardText("IDS_OK_BTN")});
    else
        alert = ui::AlertView::create(title, message, delegate, "", {clipboardText("IDS_OK_BTN")});
    alert->setTag(tag);
    // The block holds the alert, which has no other owner here until it is shown.
    ns::dispatch::async(ns::dispatch::mainQueue(), [alert] { alert->show(); });
}

void VoruzaDeviceCloudClipboardViewController::showAlertNow(const std::shared_ptr<ui::AlertView>& alert, long tag)
{
    // Unlike showClipboardAlert this tests neither the window nor isClosing_, so the caller has to
    // know that an alert is in place.
    alert->setTag(tag);
    alert->show();
}

void VoruzaDeviceCloudClipboardViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    // The tag tells which question was answered. In the two-way alerts index 1 is the button that
    // goes ahead, and any other index counts as a refusal.
    switch (alert.tag()) {
    case ClipboardAlertListFailed:
        if (index == 1) {
            // The old favourites are dropped before the new attempt, so a second failure cannot
            // leave them mixed with new ones.
            permanentItems_.clear();
            clipboardItems_.clear();
            refreshPermanentItems();
        } else {
            refreshWithNoClipboardItems();
        }
        break;
    case ClipboardAlertConfirmDelete:
        if (index == 1) {
            deleteClipboardItem();
        } else {
            // A refusal has to undo both: the remembered cell and the flag that says an action is
            // under way. Otherwise the item would still count as busy.
            cellToDelete_.reset();
            itemPerformingAction_ = false;
        }
        break;
    case ClipboardAlertDeleteFailed:
    case ClipboardAlertPasteFailed:
    case ClipboardAlertFavoriteFailed:
        break;
    case ClipboardAlertConfirmLink:
        if (index == 1) {
            linkPenToQJ();
        } else {
            // Refusing the link ends the trial of favourites too, since that trial waits for a
            // linked pen. Going ahead leaves both values as they are for the steps after linking.
            isTryingOutFavorites_ = false;
            cellToFavorite_.reset();
        }
        break;
    case ClipboardAlertLinkFailed:
        isTryingOutFavorites_ = false;
        cellToFavorite_.reset();
        break;
    case ClipboardAlertFavoritesNeedLink:
        if (index == 1) {
            // Set before registration starts, so that the answer to ClipboardAlertLinked, further
            // along, knows to go on to tryOutFavorites.
            isTryingOutFavorites_ = true;
            registerPen();
        }
        break;
    case ClipboardAlertLinked:
        // The item at the head of the list is removed first, and only then does a pending trial
        // begin, so the trial meets the list without it.
        deleteItem(ns::IndexPath::indexPathForItem(0, 0), true);
        if (isTryingOutFavorites_)
            tryOutFavorites();
        break;
    case ClipboardAlertOffline:
        close(ClipboardCloseMenu::No);
        break;
    default:
        ns::log(ns::LogLevel::Info, "alertView:clickedButtonAtIndex - tag not found.");
        break;
    }
}
