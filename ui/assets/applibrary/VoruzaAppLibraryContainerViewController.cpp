#include "ui/assets/applibrary/VoruzaAppLibraryContainerViewController.h"
#include "platform/ui/kernel/Screen.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/applibrary/VoruzaAppLibraryLists.h"
#include "ui/assets/applibrary/VoruzaAppLibraryMainViewController.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <cmath>
#include "platform/ui/kernel/Screen.h"

namespace {

using Container = VoruzaAppLibraryContainerViewController;

constexpr const char kAccountScene[] = "VoruzaCommonAccountViewController";
constexpr double kTitleWidth = 125, kTitleHeight = 40, kLogoHeight = 19;
const cg::Color kCloseTint{72 / 255.0, 75 / 255.0, 78 / 255.0, 1};
const cg::Color kBanner{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};

cg::Font light(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

std::string textIn(const std::shared_ptr<ns::Bundle>& bundle, const char* key)
{
    return bundle ? bundle->localizedString(key, "") : std::string();
}

bool isPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

bool containerIsOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

ui::LayoutConstraintPtr pin(const std::shared_ptr<ui::View>& item, ui::LayoutAttribute attribute,
                            const std::shared_ptr<ui::View>& to, ui::LayoutAttribute toAttribute, double constant = 0)
{
    return ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, to, toAttribute, 1, constant);
}

} // namespace

std::shared_ptr<Container> VoruzaAppLibraryContainerViewController::create()
{
    return make<Container>();
}

void VoruzaAppLibraryContainerViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    cloud_ = std::move(cloud);
}

void VoruzaAppLibraryContainerViewController::loadView()
{
    using A = ui::LayoutAttribute;
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    setView(root);

    containerView = ui::View::create();
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(containerView);
    offlineBannerBar = ui::View::create();
    offlineBannerBar->setBackgroundColor(kBanner);
    offlineBannerBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    offlineBannerBar->setHidden(true);
    root->addSubview(offlineBannerBar);
    offlineBannerLabel = ui::Label::create();
    offlineBannerLabel->setTextColor(cg::Color{1, 1, 1, 1});
    offlineBannerLabel->setTextAlignment(cg::TextAlignment::Center);
    offlineBannerLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    offlineBannerBar->addSubview(offlineBannerLabel);
    containerViewToSuperviewContraint = pin(containerView, A::Top, root, A::Top);
    ui::LayoutConstraint::activateConstraints(
        {containerViewToSuperviewContraint, pin(containerView, A::Left, root, A::Left),
         pin(containerView, A::Right, root, A::Right), pin(containerView, A::Bottom, root, A::Bottom),
         pin(offlineBannerBar, A::Top, root, A::Top), pin(offlineBannerBar, A::Left, root, A::Left),
         pin(offlineBannerBar, A::Right, root, A::Right),
         ui::LayoutConstraint::create(offlineBannerBar, A::Height, ui::LayoutRelation::Equal, nullptr,
                                      A::NotAnAttribute, 1, kOfflineBannerHeight)});

    emptyStateView = ui::View::create({0, 0, 400, 220});
    emptyStateView->setHidden(true);
    root->addSubview(emptyStateView);
    emptyStateImage = ui::ImageView::create();
    emptyStateImage->setContentMode(ui::ViewContentMode::Center);
    emptyStateImage->setFrame({0, 0, 400, 160});
    emptyStateView->addSubview(emptyStateImage);
    emptyStateTitleLabel = ui::Label::create();
    emptyStateTitleLabel->setTextAlignment(cg::TextAlignment::Center);
    emptyStateTitleLabel->setNumberOfLines(2);
    emptyStateTitleLabel->setFrame({0, 168, 400, 48});
    emptyStateView->addSubview(emptyStateTitleLabel);

    spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(false);
    root->addSubview(spinner);
}

void VoruzaAppLibraryContainerViewController::makeBarItems()
{
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    closeBarButtonItem = ui::BarButtonItem::createWithTitle(
        textIn(VoruzaUXAssetBrowserImpl::frameworkBundle(), "IDS_CAPTION_CLOSE"), ui::BarButtonItemStyle::Plain,
        ns::Selector(this, "dismissAppLibrary", [weak] {
            if (auto self = weak.lock())
                self->dismissAppLibrary();
        }));
    closeBarButtonItem->setTintColor(kCloseTint);
    cg::TextAttributes closeTitle;
    closeTitle.font = light(18);
    closeBarButtonItem->setTitleTextAttributes(closeTitle, ui::ControlStateNormal);
    navigationItem()->setLeftBarButtonItem(closeBarButtonItem);

    if (VoruzaUXAuthManager::sharedManager()->accountSwitchability() == 0) {
        userInfoButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
        userInfoButton->setFrame({0, 0, 44, 44});
        userInfoButton->setBackgroundColor(cg::Color{0, 0, 0, 0});
        userInfoButton->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
        userInfoButton->setImage(VoruzaUXCommon::imageNamed("navbar-account").value_or(cg::Image()),
                                 ui::ControlStateNormal);
        userInfoButton->addTarget(ns::Selector(this, "presentAccountPopover",
                                               [weak] {
                                                   if (auto self = weak.lock())
                                                       self->presentAccountPopover();
                                               }),
                                  ui::ControlEventTouchUpInside);
        navBarSettingsBarButtonItem = ui::BarButtonItem::createWithCustomView(userInfoButton);
        navigationItem()->setRightBarButtonItems({navBarSettingsBarButtonItem});
    }

    auto titleView = ui::View::create({0, 0, kTitleWidth, kTitleHeight});
    auto logo = ui::ImageView::create(VoruzaUXCommon::imageNamed("navbar-qjlogo-dark").value_or(cg::Image()));
    logo->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    const double logoWidth = logo->image().size().width;
    logo->setFrame({0, 0, logoWidth, kLogoHeight});
    logo->setCenter({logoWidth / 2, kTitleHeight / 2 - 1});
    titleView->addSubview(logo);
    auto label = ui::Label::create();
    label->setText(textIn(VoruzaUXAppLibraryImpl::frameworkBundle(), "IDS_APPLIBRARY_TITLE"));
    label->setFont(light(20));
    label->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#3f4c56", 1));
    label->setTextAlignment(cg::TextAlignment::Center);
    const ui::Size measured = label->sizeThatFits({0, 0});
    label->setFrame({logoWidth, 0, std::ceil(measured.width), std::ceil(measured.height)});
    label->setCenter({label->center().x + 7, kTitleHeight / 2 - 2});
    titleView->addSubview(label);
    navigationItem()->setTitleView(titleView);
}

void VoruzaAppLibraryContainerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    makeBarItems();
    emptyStateTitleLabel->setFont(light(16));
    emptyStateTitleLabel->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#3f4c56", 1));
    offlineBannerLabel->setFont(light(14));
    offlineBannerLabel->setText(textIn(VoruzaUXCommon::frameworkBundle(), "IDS_CAPTION_NO_INTERNET_CONNECTION"));
    containerViewToOfflineBanner =
        pin(containerView, ui::LayoutAttribute::Top, offlineBannerBar, ui::LayoutAttribute::Bottom);
    spinner->setColor(cg::Color{0.75, 0.75, 0.75, 1});
    spinner->startAnimating();
    // A catalogue opened offline shows the banner from the start.
    if (!containerIsOnline()) {
        offlineBannerBar->setAlpha(1);
        offlineBannerBar->setHidden(false);
        containerViewToSuperviewContraint->setConstant(kOfflineBannerHeight);
        view()->addConstraint(containerViewToOfflineBanner);
    }
    embedList();
}

void VoruzaAppLibraryContainerViewController::embedList()
{
    auto list = VoruzaUXAppLibraryImpl::instantiateViewControllerWithIdentifier(
        isPad() ? VoruzaAppLibraryCollectionViewController::kSceneIdentifier
                : VoruzaAppLibraryTableViewController::kSceneIdentifier);
    ui::StoryboardSegue segue("EmbedAppLibraryList", ui::StoryboardSegueKind::Embed,
                              std::static_pointer_cast<ui::ViewController>(shared_from_this()), list);
    prepareForSegue(segue, nullptr);
    addChildViewController(list);
    list->view()->setFrame(containerView->bounds());
    list->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    containerView->addSubview(list->view());
    list->didMoveToParentViewController(this);
}

void VoruzaAppLibraryContainerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    auto main = mainViewController();
    dataSource_ = VoruzaAppLibraryDataSource::initWithOrder(main ? main->order() : VoruzaAppLibraryOrder::Catalogue);
    dataSource_->setDelegate(std::static_pointer_cast<VoruzaAppLibraryDataSourceDelegate>(
        std::static_pointer_cast<Container>(shared_from_this())));
    if (main) {
        dataSource_->setFilter(main->filter());
        dataSource_->setFilterType(main->filterType());
    }
    auto tracker = main ? main->trackerDelegate() : nullptr;
    auto destination = segue.destinationViewController();
    if (auto grid = std::dynamic_pointer_cast<VoruzaAppLibraryCollectionViewController>(destination)) {
        grid->setDataSource(dataSource_);
        grid->setTrackerDelegate(tracker);
    } else if (auto table = std::dynamic_pointer_cast<VoruzaAppLibraryTableViewController>(destination)) {
        table->setDataSource(dataSource_);
        table->setTrackerDelegate(tracker);
    }
}

void VoruzaAppLibraryContainerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    showingMyAccountView_ = false;
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    auto& centre = ns::NotificationCenter::defaultCenter();
    notices_.clear();
    notices_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->wentOffline();
        }));
    notices_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->wentOnline();
        }));
}

void VoruzaAppLibraryContainerViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    notices_.clear();
}

void VoruzaAppLibraryContainerViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    spinner->setCenter({bounds.width() / 2, bounds.height() / 2});
    emptyStateView->setCenter({bounds.width() / 2, bounds.height() / 2});
}

void VoruzaAppLibraryContainerViewController::wentOffline()
{
    offlineBannerBar->setAlpha(0);
    offlineBannerBar->setHidden(false);
    containerViewToSuperviewContraint->setConstant(
        offlineBannerBar->frame().height() > 0 ? offlineBannerBar->frame().height() : kOfflineBannerHeight);
    if (!containerViewToOfflineBanner->isActive())
        view()->addConstraint(containerViewToOfflineBanner);
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    ui::View::animateWithDuration(kOfflineAnimationDuration, [weak] {
        if (auto self = weak.lock()) {
            self->view()->layoutIfNeeded();
            self->offlineBannerBar->setAlpha(1);
        }
    });
}

void VoruzaAppLibraryContainerViewController::wentOnline()
{
    containerViewToSuperviewContraint->setConstant(0);
    view()->removeConstraint(containerViewToOfflineBanner.get());
    view()->setNeedsUpdateConstraints();
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    ui::View::animateWithDuration(
        kOfflineAnimationDuration,
        [weak] {
            if (auto self = weak.lock()) {
                self->view()->layoutIfNeeded();
                self->offlineBannerBar->setAlpha(0);
            }
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->offlineBannerBar->setHidden(true);
        });
}

void VoruzaAppLibraryContainerViewController::didLoadAppLibraryItemsFromScratch()
{
    spinner->stopAnimating();
    spinner->setHidden(true);
    emptyStateView->setHidden(true);
    containerView->setHidden(false);
    if (auto list = currentEmbeddedViewController())
        list->refreshAnimated(true);
}

void VoruzaAppLibraryContainerViewController::didFailToLoadAppLibraryItemsWithError(const ns::ErrorPtr&)
{
    // The failed state says so itself; the host is not told. A still spinner over its picture would read as a
    // load that hangs: it goes.
    spinner->stopAnimating();
    spinner->setHidden(true);
    emptyStateImage->setImage(VoruzaUXAppLibraryImpl::imageNamed("empty-collection-no-assets").value_or(cg::Image()));
    emptyStateTitleLabel->setText(textIn(VoruzaUXAppLibraryImpl::frameworkBundle(), "IDS_APPLIBRARY_ERROR"));
    emptyStateView->setHidden(false);
    containerView->setHidden(true);
}

std::shared_ptr<VoruzaAppLibraryDisplayProtocol>
VoruzaAppLibraryContainerViewController::currentEmbeddedViewController() const
{
    const auto& children = childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto list = std::dynamic_pointer_cast<VoruzaAppLibraryDisplayProtocol>(*it))
            return list;
    return nullptr;
}

void VoruzaAppLibraryContainerViewController::dismissAppLibrary()
{
    if (auto main = mainViewController())
        main->dismissViewControllerAnimated(false);
}

void VoruzaAppLibraryContainerViewController::presentAccountPopover()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    std::weak_ptr<Container> weak = std::static_pointer_cast<Container>(shared_from_this());
    if (!auth->isAuthenticated()) {
        auto presenter = std::dynamic_pointer_cast<ui::ViewController>(currentEmbeddedViewController());
        auth->login(
            presenter ? presenter : std::static_pointer_cast<ui::ViewController>(shared_from_this()), true, true,
            [weak](const std::shared_ptr<VoruzaAuthUserProfile>&) {
                if (auto self = weak.lock())
                    self->presentAccountPopover();
            },
            [](const ns::ErrorPtr&) {}); // a refused sign-in changes nothing; the button can be tapped again
        return;
    }
    if (showingMyAccountView_)
        return;
    showingMyAccountView_ = true;
    if (!myAccountMenu_)
        myAccountMenu_ = VoruzaUXCommon::instantiateViewControllerWithIdentifier(kAccountScene);
    auto menu = std::dynamic_pointer_cast<VoruzaCommonAccountMenu>(myAccountMenu_);
    if (menu)
        menu->setCloud(cloud_);
    if (isPad()) {
        if (menu)
            menu->setDelegate(std::static_pointer_cast<VoruzaCommonAccountViewControllerDelegate>(
                std::static_pointer_cast<Container>(shared_from_this())));
        popover_ = VoruzaCommonPopoverController::initWithContentViewController(myAccountMenu_);
        popover_->setBackgroundColor(cg::Color{1, 1, 1, 1});
        popover_->setDelegate(std::static_pointer_cast<VoruzaCommonPopoverControllerDelegate>(
            std::static_pointer_cast<Container>(shared_from_this())));
        popover_->setPopoverContentSize(myAccountMenu_->preferredContentSize(), false);
        enableNavigationItems(false);
        popover_->presentPopoverFromBarButtonItem(navBarSettingsBarButtonItem, ui::PopoverArrowDirectionUp, true);
        return;
    }
    if (menu)
        menu->setDismissBlock([weak] {
            if (auto self = weak.lock())
                self->myAccountMenu_ = nullptr;
        });
    if (auto navigation = navigationController())
        navigation->pushViewController(myAccountMenu_, true);
}

void VoruzaAppLibraryContainerViewController::dismissAccountPopover()
{
    if (popover_ && popover_->isPopoverVisible())
        popover_->dismissPopoverAnimated(true);
    else if (presentedViewController())
        dismissViewControllerAnimated(true);
    enableNavigationItems(true);
    showingMyAccountView_ = false;
}

void VoruzaAppLibraryContainerViewController::enableNavigationItems(bool enabled)
{
    for (const auto& item : navigationItem()->leftBarButtonItems())
        item->setEnabled(enabled);
    for (const auto& item : navigationItem()->rightBarButtonItems())
        item->setEnabled(enabled);
}

void VoruzaAppLibraryContainerViewController::resetAccountDropdown()
{
    myAccountMenu_ = nullptr;
}

void VoruzaAppLibraryContainerViewController::willSwitchAccount()
{
    dismissAccountPopover();
}

void VoruzaAppLibraryContainerViewController::didSelectEditSettings()
{
    dismissAccountPopover();
}

bool VoruzaAppLibraryContainerViewController::popoverControllerShouldDismissPopover(VoruzaCommonPopoverController&)
{
    dismissAccountPopover();
    return false;
}
