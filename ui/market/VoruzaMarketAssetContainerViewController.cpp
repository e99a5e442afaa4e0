/*
 * Shows the market's assets in a grid, hosted as a child controller under the navigation bar, with
 * a close button and an account button. Loading the view builds the grid first; then, unless the
 * cloud is private, it adds the bar items, creates the data source and starts the first load. A
 * private cloud gets an overlay instead, presented when the screen appears, and closing that
 * overlay closes the screen. The cloud is handed on to the grid and the data source, and layout
 * passes keep the grid's frame and column count in step with the view's size.
 */
#include "ui/market/VoruzaMarketAssetContainerViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "platform/foundation/Selector.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "ui/market/VoruzaMarketAssetMainViewController.h"
#include "ui/market/VoruzaMarketDataSource.h"
#include "ui/market/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>

namespace {

using Container = VoruzaMarketAssetContainerViewController;

// Without a framework bundle the key itself is returned, so the caller still gets a string.
std::string browserCaption(const char* key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : std::string(key);
}

// The fallback covers both an empty result and a lookup that hands the key back. If
// "MARKET_ASSETS_TITLE" comes back as itself, the title becomes "Market".
std::string text(const char* key, const char* fallback)
{
    auto value = VoruzaUXMarketAssetBrowserImpl::localizedString(key);
    return value.empty() || value == key ? fallback : value;
}

} // namespace

// Instances must be owned by a shared_ptr: viewDidLoad and the delegate hookups call
// shared_from_this, which throws on an object without such an owner.
std::shared_ptr<Container> VoruzaMarketAssetContainerViewController::create()
{
    return make<Container>();
}

// The base class takes the cloud first, and the children then get what cloud() returns, because
// the argument has been moved from. Before the view loads both members are empty and nothing is
// forwarded; viewDidLoad passes the cloud on itself.
void VoruzaMarketAssetContainerViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    VoruzaMarketDownloadContainerViewController::setCloud(std::move(cloud));
    if (dataSource_)
        dataSource_->setCloud(this->cloud());
    if (grid_)
        grid_->setCloud(this->cloud());
}

// A private cloud gets one column whatever the size. Otherwise 1024 by 768 gives 3 columns, 768 by
// 1024 gives 2, and a square counts as portrait.
long VoruzaMarketAssetContainerViewController::columnsForSize(const ui::Size& size) const
{
    if (cloud() && cloud()->isPrivateCloud())
        return 1;
    return size.width > size.height ? 3 : 2;
}

void VoruzaMarketAssetContainerViewController::viewDidLoad()
{
    VoruzaMarketDownloadContainerViewController::viewDidLoad();
    auto me = std::static_pointer_cast<Container>(shared_from_this());
    // The button handlers capture this weak pointer. A strong one would form a cycle, since this
    // controller keeps the bar items that hold the handlers.
    std::weak_ptr<Container> weak = me;
    grid_ = VoruzaMarketAssetCollectionViewController::create();
    grid_->setCloud(cloud());
    grid_->setColumnCount(columnsForSize(view()->bounds().size));
    setCollectionViewController(grid_);
    // Containment order matters: the child is added first, then its view, and
    // didMoveToParentViewController comes last.
    addChildViewController(grid_);
    grid_->view()->setFrame(gridFrame());
    view()->addSubview(grid_->view());
    grid_->didMoveToParentViewController(this);
    // A private cloud has no market: the overlay covers the empty grid once the screen shows.
    if (cloud() && cloud()->isPrivateCloud())
        return;

    // Not reached for a private cloud, so dataSource_, close_ and account_ stay empty there; later
    // code has to test them before use.
    setTitle(text("MARKET_ASSETS_TITLE", "Market"));
    const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    // Outside the pad the close button is always added; on the pad the learned setting can
    // suppress it.
    if (!pad || !VoruzaCommonLearnedSettings::shouldHideAllNavigationBarButtonsInAssetBrowser()) {
        close_ = ui::BarButtonItem::createWithTitle(text("IDS_CAPTION_CLOSE", "Close"), ui::BarButtonItemStyle::Plain,
                                                    ns::Selector(this, "closeButtonTapped", [weak] {
                                                        if (auto self = weak.lock())
                                                            self->closeButtonTapped();
                                                    }));
        navigationItem()->setLeftBarButtonItem(close_);
    }
    auto auth = VoruzaUXAuthManager::sharedManager();
    // The account button needs both a shared auth manager and a switchability of exactly 0.
    if (auth && auth->accountSwitchability() == 0) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 0, 44, 44});
        if (auto image = VoruzaUXCommon::imageNamed("navbar-account"))
            button->setImage(*image, ui::ControlStateNormal);
        button->setAccessibilityLabel(browserCaption("IDS_CAPTION_NAVIGATION_BAR_ACCOUNT_BUTTON_ACCESSIBILITY_LABEL"));
        button->addTarget(ns::Selector(this, "accountToolbarButtonHandler:",
                                       [weak] {
                                           if (auto self = weak.lock())
                                               self->accountToolbarButtonHandler();
                                       }),
                          ui::ControlEventTouchUpInside);
        account_ = ui::BarButtonItem::createWithCustomView(button);
        navigationItem()->setRightBarButtonItems({account_});
    }

    auto main = mainViewController();
    dataSource_ = VoruzaMarketDataSource::create();
    dataSource_->setCloud(cloud());
    // The data source and the grid get the same filter and inclusive flag, so both work by one
    // rule. Without a main controller neither is set.
    if (main) {
        dataSource_->setCategoryFilter(main->filter());
        dataSource_->setCategoryFilterInclusive(main->filterIsInclusive());
        grid_->setCategoryFilter(main->filter());
        grid_->setFilterInclusive(main->filterIsInclusive());
    }
    // The grid gets its parent and data source before the load starts, so it is connected when the
    // answer arrives.
    grid_->setParent(std::static_pointer_cast<VoruzaMarketAssetContainerChildViewController>(me));
    grid_->setDataSource(dataSource_);
    // The first page of featured assets of every category; the data source answers later on the main queue.
    (void)dataSource_->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                            initialCategory_, std::nullopt);
}

void VoruzaMarketAssetContainerViewController::viewDidAppear(bool animated)
{
    VoruzaMarketDownloadContainerViewController::viewDidAppear(animated);
    if (!cloud() || !cloud()->isPrivateCloud() || showingUnsupportedFullOverlayForPrivateClouds_)
        return;
    // Set before the scene is looked up, so coming back to this screen neither presents a second
    // overlay nor retries a failed lookup.
    showingUnsupportedFullOverlayForPrivateClouds_ = true;
    auto overlay = std::dynamic_pointer_cast<VoruzaMarketUnsupportedOverlayViewController>(
        VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
            VoruzaMarketUnsupportedOverlayViewController::kSceneIdentifier));
    if (!overlay)
        return;
    overlay->setDelegate(std::static_pointer_cast<VoruzaMarketUnsupportedOverlayViewControllerDelegate>(
        std::static_pointer_cast<Container>(shared_from_this())));
    presentViewController(overlay, false);
}

void VoruzaMarketAssetContainerViewController::unsupportedOverlayViewDidTapCloseButton()
{
    // The screen closes only in the completion, once the overlay is gone; the weak pointer makes
    // this a no-op if the controller has died by then.
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    dismissViewControllerAnimated(false, [weak] {
        if (auto self = weak.lock())
            self->closeButtonTapped();
    });
}

void VoruzaMarketAssetContainerViewController::accountToolbarButtonHandler()
{
    std::shared_ptr<ui::ViewController> menu;
    try {
        menu = VoruzaUXCommon::instantiateViewControllerWithIdentifier("VoruzaCommonAccountViewController");
    } catch (const std::exception& error) {
        // No account screen in this program: the button does nothing.
        ns::log(ns::LogLevel::Warning, std::string("market: no account view: ") + error.what());
        return;
    }
    // Null when the account screen lacks this interface; it is still shown, but gets no cloud or
    // delegate.
    auto face = std::dynamic_pointer_cast<VoruzaCommonAccountMenu>(menu);
    // Outside the pad the menu is pushed onto the navigation stack, and without a navigation
    // controller nothing happens. The pad uses a popover anchored to the account item.
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad) {
        if (face)
            face->setCloud(cloud());
        if (auto navigation = navigationController())
            navigation->pushViewController(menu, true);
        return;
    }
    if (!account_)
        return;
    myAccountMenu_ = menu;
    if (face) {
        face->setDelegate(std::static_pointer_cast<VoruzaCommonAccountViewControllerDelegate>(
            std::static_pointer_cast<Container>(shared_from_this())));
        face->setCloud(cloud());
    }
    toolbarPopoverController_ = ui::PopoverController::create(menu);
    toolbarPopoverController_->setBackgroundColor(cg::Color{1, 1, 1, 1});
    toolbarPopoverController_->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(
        std::static_pointer_cast<Container>(shared_from_this())));
    toolbarPopoverController_->setPopoverContentSize(menu->preferredContentSize());
    // Both sides of the bar stay disabled while the popover is up, so a tap cannot open a second
    // one or close the screen beneath it. dismissAccountPopover and
    // popoverControllerDidDismissPopover enable them again.
    enableNavigationItems(false);
    toolbarPopoverController_->presentPopoverFromBarButtonItem(*account_, ui::PopoverArrowDirectionUp, true);
}

void VoruzaMarketAssetContainerViewController::dismissAccountPopover()
{
    // The account view's own choice closes its popover on this platform; the bar comes back.
    enableNavigationItems(true);
}

void VoruzaMarketAssetContainerViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover)
{
    VoruzaMarketDownloadContainerViewController::popoverControllerDidDismissPopover(popover);
    // Compared by identity, so the dismissal of some other popover leaves the account popover and
    // the bar alone.
    if (toolbarPopoverController_.get() == &popover) {
        toolbarPopoverController_.reset();
        myAccountMenu_.reset();
        enableNavigationItems(true);
    }
}

void VoruzaMarketAssetContainerViewController::enableNavigationItems(bool enabled)
{
    auto item = navigationItem();
    for (const auto& bar : item->leftBarButtonItems())
        bar->setEnabled(enabled);
    for (const auto& bar : item->rightBarButtonItems())
        bar->setEnabled(enabled);
}

void VoruzaMarketAssetContainerViewController::viewDidLayoutSubviews()
{
    VoruzaMarketDownloadContainerViewController::viewDidLayoutSubviews();
    // Layout can run before viewDidLoad has created the grid.
    if (!grid_)
        return;
    grid_->view()->setFrame(gridFrame());
    // Rotating from 1024 by 768 to 768 by 1024 changes the count from 3 to 2; passes that leave
    // the count unchanged skip the setter.
    const long columns = columnsForSize(view()->bounds().size);
    if (columns != grid_->columnCount())
        grid_->setColumnCount(columns);
}

ui::Rect VoruzaMarketAssetContainerViewController::gridFrame()
{
    // The screen reaches under the navigation bar; the grid starts below it.
    ui::Rect frame = view()->bounds();
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        // Capping at the view's height keeps the grid's height from going negative. With a bar
        // ending at 64, a height of 768 leaves 704 starting at y 64; a height of 40 leaves 0.
        const double top = std::min(frame.size.height, navigation->navigationBar()->frame().maxY());
        frame.origin.y += top;
        frame.size.height -= top;
    }
    return frame;
}

// Dismissal is left to the main controller, which closes the whole browser; without one the tap
// does nothing.
void VoruzaMarketAssetContainerViewController::closeButtonTapped()
{
    if (auto main = mainViewController())
        main->dismissBrowserAnimated(true);
}
