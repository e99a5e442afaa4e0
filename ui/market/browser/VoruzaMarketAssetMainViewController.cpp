/*
 * Runs the market browser as a navigation stack whose first child is the container. The cloud and
 * the initial category are held here and handed down when the container is adopted, first before
 * the views load. Each appearance starts the shared design library and listens for the two notices
 * of the inner screens; disappearing undoes both. A notice queues the host's success block on the
 * main queue and then the closing, so the host hears the result before the browser is dismissed.
 */
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"

#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"

std::shared_ptr<VoruzaMarketAssetMainViewController>
VoruzaMarketAssetMainViewController::create(std::shared_ptr<ui::ViewController> root)
{
    auto navigation = make<VoruzaMarketAssetMainViewController>();
    // Without a root the stack stays empty, and setCloud and adoptContainer then have nothing to
    // pass on to.
    if (root)
        navigation->setViewControllers({root}, false);
    return navigation;
}

std::shared_ptr<VoruzaMarketAssetMainViewController>
VoruzaMarketAssetMainViewController::createFromStoryboard(ui::Storyboard& storyboard)
{
    return create(
        storyboard.instantiateViewControllerWithIdentifier(VoruzaMarketAssetContainerViewController::kSceneIdentifier));
}

void VoruzaMarketAssetMainViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    // The cloud is stored even with no container in place; adoptContainer hands it over later. The
    // design library gets a changed cloud at the next viewWillAppear.
    cloud_ = std::move(cloud);
    const auto& children = viewControllers();
    if (auto container = children.empty()
                             ? nullptr
                             : std::dynamic_pointer_cast<VoruzaMarketAssetContainerViewController>(children.front()))
        container->setCloud(cloud_);
}

void VoruzaMarketAssetMainViewController::loadView()
{
    adoptContainer();
    ui::NavigationController::loadView();
}

void VoruzaMarketAssetMainViewController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // Adopting again passes on what was set since loadView, such as another initial category.
    adoptContainer();
    styleBars();
}

void VoruzaMarketAssetMainViewController::styleBars()
{
    // The fonts have to be loaded before light() looks one up by name; a font that is not found
    // gives way to the system font of the same size.
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    auto light = [](double size) {
        return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
    };
    const cg::Color slate{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
    // Scoped to bars inside this controller class, so other navigation bars keep their look. An
    // image that cannot be found leaves its setting untouched.
    auto bars = ui::NavigationBar::appearanceWhenContainedIn<VoruzaMarketAssetMainViewController>();
    if (auto image = VoruzaUXCommon::imageNamed("navbar-background"))
        bars.setBackgroundImage(*image, ui::BarMetrics::Default);
    if (auto image = VoruzaUXCommon::imageNamed("navbar-shadow"))
        bars.setShadowImage(*image);
    if (auto image = VoruzaUXCommon::imageNamed("navbar-back-arrow")) {
        bars.setBackIndicatorImage(*image);
        bars.setBackIndicatorTransitionMaskImage(*image);
    }
    cg::TextAttributes title;
    title.font = light(23);
    title.foregroundColor = slate;
    bars.setTitleTextAttributes(title);
    bars.setBarTintColor(slate);
    cg::TextAttributes items;
    items.font = light(18);
    ui::BarButtonItem::appearanceWhenContainedIn<VoruzaMarketAssetMainViewController>().setTitleTextAttributes(
        items, ui::ControlStateNormal);
}

void VoruzaMarketAssetMainViewController::adoptContainer()
{
    // Only a first child that is the container is adopted; an empty stack or another kind of root
    // leaves root_ as it was.
    const auto& children = viewControllers();
    if (auto container = children.empty()
                             ? nullptr
                             : std::dynamic_pointer_cast<VoruzaMarketAssetContainerViewController>(children.front())) {
        root_ = container;
        container->setMainViewController(
            std::static_pointer_cast<VoruzaMarketAssetMainViewController>(shared_from_this()));
        container->setInitialCategory(initialCategory_);
        container->setCloud(cloud_);
    }
}

void VoruzaMarketAssetMainViewController::viewWillAppear(bool animated)
{
    ui::NavigationController::viewWillAppear(animated);
    auto library = VoruzaMarketDesignLibrary::sharedDesignLibrary();
    // The cloud is set first so that startup already finds it.
    library->setCloud(cloud_);
    // A facade that cannot start leaves the libraries empty; the picker then offers to make one.
    (void)library->startup();
    // Old connections are dropped first, so notices_ holds a single pair however often the view
    // appears.
    notices_.clear();
    // The handlers capture the controller weakly; a strong capture would let a registered observer
    // keep it alive.
    std::weak_ptr<VoruzaMarketAssetMainViewController> weak =
        std::static_pointer_cast<VoruzaMarketAssetMainViewController>(shared_from_this());
    auto& center = ns::NotificationCenter::defaultCenter();
    notices_.push_back(center.addObserver(VoruzaMarketAssetDidOpenAssetNotification, nullptr,
                                          [weak](const ns::Notification& notification) {
                                              if (auto self = weak.lock())
                                                  self->handleAssetSelectionNotification(notification);
                                          }));
    notices_.push_back(center.addObserver(VoruzaMarketAssetDidDismissNotification, nullptr,
                                          [weak](const ns::Notification& notification) {
                                              if (auto self = weak.lock())
                                                  self->handleDidDismissNotification(notification);
                                          }));
}

void VoruzaMarketAssetMainViewController::viewDidDisappear(bool animated)
{
    ui::NavigationController::viewDidDisappear(animated);
    // Matches the startup in viewWillAppear; a later appearance starts the library and registers
    // the observers anew.
    VoruzaMarketDesignLibrary::sharedDesignLibrary()->shutdown();
    notices_.clear();
}

void VoruzaMarketAssetMainViewController::handleAssetSelectionNotification(const ns::Notification& notification)
{
    // The poster holds the asset; a notice without one is no choice.
    auto* posted = static_cast<const VoruzaMarketAsset*>(notification.object);
    // The notice carries a raw pointer, so a shared owner is taken from the asset itself to keep
    // it alive until the queued block has run. The const_cast is needed because weak_from_this on
    // a const object gives a pointer to const. An asset without a shared owner yields null and is
    // ignored like a missing one.
    auto asset = posted ? const_cast<VoruzaMarketAsset*>(posted)->weak_from_this().lock() : nullptr;
    if (!asset)
        return;
    // The block is copied out of the member, so the queued call does not depend on this controller
    // living on. It is queued before close() queues the dismissal, and the main queue keeps that
    // order.
    if (auto success = successBlock_)
        ns::dispatch::async(ns::dispatch::mainQueue(), [success, asset] { success(asset); });
    close();
}

void VoruzaMarketAssetMainViewController::handleDidDismissNotification(const ns::Notification&)
{
    // A null asset tells the host that the browser was dismissed without a choice.
    if (auto success = successBlock_)
        ns::dispatch::async(ns::dispatch::mainQueue(), [success] { success(nullptr); });
    close();
}

void VoruzaMarketAssetMainViewController::close()
{
    std::weak_ptr<VoruzaMarketAssetMainViewController> weak =
        std::static_pointer_cast<VoruzaMarketAssetMainViewController>(shared_from_this());
    // Queued, so that the dismissal does not run inside the posting of the notice; a controller
    // gone by then is skipped.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock())
            self->dismissBrowserAnimated(true);
    });
}

void VoruzaMarketAssetMainViewController::dismissBrowserAnimated(bool animated, std::function<void()> completion)
{
    if (presentedViewController()) {
        dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // A dismiss block takes precedence over the host and is not told the animated flag; the
    // completion follows as soon as it returns. The local copy stays valid even if the call
    // replaces dismissBlock_.
    if (auto dismiss = dismissBlock_) {
        dismiss();
        if (completion)
            completion();
        return;
    }
    // This call goes without animation or completion; both are passed to the host's dismissal
    // instead.
    dismissViewControllerAnimated(false);
    if (auto hosting = hostingViewController())
        hosting->dismissViewControllerAnimated(animated, std::move(completion));
}
