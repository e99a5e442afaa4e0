/*
 * Signs the user in, presents the market browser over a host controller and returns the chosen
 * asset or an error through two blocks. Preparation comes first and sets the parent, cloud, main
 * controller and notices; the opening call then stores the blocks, logs in and presents. A
 * sign-out rebuilds the main controller and logs in again with the same blocks, so the caller's
 * request carries on. The static half serves scenes, segues, images and texts from one shared
 * storyboard registry and the market bundle.
 */
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/VoruzaUXStoryboards.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"
#include "ui/market/browser/VoruzaMarketAssetListViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"
#include "ui/market/browser/VoruzaMarketUnsupportedOverlayViewController.h"

namespace {

using Impl = VoruzaUXMarketAssetBrowserImpl;

constexpr const char kNoCloudDetails[] = "Voruza cloud not specified.";
// Passed to the cloud's setUpService after a repeated sign-in, before the browser is presented
// again.
constexpr VoruzaCloudServiceType kMarketAssetBrowserMarketService = 2;

// Every static scene and segue method below goes through this one registry, so a scene added by
// another screen is found by the same lookup as the scenes added here.
VoruzaUXStoryboards& marketStoryboards()
{
    // The lambda runs on the first call only, so the built-in scenes are in place before a caller
    // can add or look up one of its own.
    static VoruzaUXStoryboards* shared = [] {
        // The bundle is passed as a function rather than a value, which leaves the lookup to the
        // registry instead of fixing the result here.
        auto* made = new VoruzaUXStoryboards(Impl::kPadStoryboard, Impl::kPhoneStoryboard,
                                             [] { return Impl::frameworkBundle(); });
        made->registerScene(VoruzaMarketAssetMainViewController::kSceneIdentifier, [](ui::Storyboard& storyboard) {
            return VoruzaMarketAssetMainViewController::createFromStoryboard(storyboard);
        });
        made->registerScene(VoruzaMarketAssetContainerViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaMarketAssetContainerViewController::create(); });
        made->registerScene(VoruzaMarketDesignLibraryPopoverViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaMarketDesignLibraryPopoverViewController::create(); });
        made->registerScene(VoruzaMarketDesignLibraryFirstUseViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaMarketDesignLibraryFirstUseViewController::create(); });
        made->registerScene(VoruzaMarketAssetListViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaMarketAssetListViewController::create(); });
        made->registerScene(VoruzaMarketUnsupportedOverlayViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaMarketUnsupportedOverlayViewController::create(); });
        // The segue names its target by scene identifier, so the first-use scene has to be
        // registered under that same identifier, as it is above. It starts from the asset
        // container scene and is shown modally.
        ui::Storyboard::Segue firstUse;
        firstUse.identifier = VoruzaMarketDownloadContainerViewController::kFirstUseSegue;
        firstUse.kind = ui::StoryboardSegueKind::Modal;
        firstUse.destination = VoruzaMarketDesignLibraryFirstUseViewController::kSceneIdentifier;
        made->registerSegue(VoruzaMarketAssetContainerViewController::kSceneIdentifier, firstUse);
        return made;
    }(); // kept for the process, as the storyboard registry is
    return *shared;
}

} // namespace

std::shared_ptr<Impl>
VoruzaUXMarketAssetBrowserImpl::initWithConfiguration(const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                                                      const std::shared_ptr<ui::ViewController>& parentController)
{
    // The object must already be owned by a shared_ptr when registerNotifications runs, because
    // that method calls weak_from_this. This is why the setup happens here and not in the
    // constructor.
    auto self = std::make_shared<Impl>(Token{});
    // Set before makeMainController, which hands parent_ to the new controller as its host.
    self->parent_ = parentController;
    VoruzaUXAuthManager::sharedManager()->setParentViewController(parentController);
    self->cloud_ = configuration.cloud();
    // A configuration without a cloud falls back to the manager's default. That may be null as
    // well, in which case marketAssetFromCloud tries once more after the sign-in.
    if (!self->cloud_)
        self->cloud_ = VoruzaCloudManager::sharedManager()->defaultCloud();
    self->main_ = self->makeMainController();
    self->main_->setInitialCategory(configuration.initialCategory());
    self->main_->setFilter(configuration.categories());
    // Every filter type other than 2 makes the category list inclusive; 2 makes it exclusive.
    self->main_->setFilterIsInclusive(configuration.categoryFilterType() != 2);
    self->main_->setCloud(self->cloud_);
    self->registerNotifications();
    std::weak_ptr<Impl> weak = self;
    // Held apart from notices_, so unregisterNotifications leaves it connected. The weak pointer
    // keeps the observer from extending the presenter's life.
    self->orientationNotice_ = ns::NotificationCenter::defaultCenter().addObserver(
        ns::DeviceOrientationDidChangeNotification, nullptr, [weak](const ns::Notification&) {
            auto self = weak.lock();
            // isViewLoaded is asked before view(), so that turning the device does not load the
            // view of a browser that has not been shown yet.
            if (!self || !self->main_ || !self->main_->isViewLoaded())
                return;
            // Marking the view and then forcing the pass lays it out at once instead of at the
            // next update.
            self->main_->view()->setNeedsLayout();
            self->main_->view()->layoutIfNeeded();
        });
    return self;
}

std::shared_ptr<VoruzaMarketAssetMainViewController> VoruzaUXMarketAssetBrowserImpl::makeMainController()
{
    // Relies on marketStoryboards having this scene registered with a controller of this type,
    // since the result is used directly.
    auto main = std::dynamic_pointer_cast<VoruzaMarketAssetMainViewController>(
        instantiateViewControllerWithIdentifier(VoruzaMarketAssetMainViewController::kSceneIdentifier));
    main->setHostingViewController(parent_);
    return main;
}

void VoruzaUXMarketAssetBrowserImpl::registerNotifications()
{
    // The old observers go before the new ones are made. With the assignment alone, both sets
    // would exist while the right-hand side is evaluated.
    notices_.clear();
    notices_ = VoruzaUXObserveBrowserNotices(
        weak_from_this(), [this](const ns::Notification& n) { logoutMarketAssetBrowser(n); },
        [this](const ns::Notification& n) { logout(n); }, [this](const ns::Notification& n) { cloudsUpdated(n); });
}

void VoruzaUXMarketAssetBrowserImpl::unregisterNotifications()
{
    notices_.clear();
}

void VoruzaUXMarketAssetBrowserImpl::fail(const ns::ErrorPtr& error)
{
    // Observers are dropped before the caller hears the error, so a later sign-out or cloud notice
    // no longer reaches this presenter.
    unregisterNotifications();
    // The block is copied to a local, so it stays alive through the call even if the caller
    // replaces or clears errorBlock_ from inside it.
    if (auto onError = errorBlock_)
        onError(error);
}

void VoruzaUXMarketAssetBrowserImpl::installDismissBlock(Close form)
{
    // The presenter owns main_ and main_ owns this block; a strong capture would close that circle
    // and neither would be freed.
    std::weak_ptr<Impl> weak = weak_from_this();
    main_->setDismissBlock([weak, form] {
        auto self = weak.lock();
        if (!self)
            return;
        // The order is: stop observing, take the screen down, then report. By the time the caller
        // hears the result, the dismissal has already been requested.
        self->unregisterNotifications();
        // The dismissal is animated for the Standard form and not for a browser presented after a
        // repeated sign-in.
        if (auto parent = self->parent_)
            parent->dismissViewControllerAnimated(form == Close::Standard);
        // A null asset stands for a close without a choice. If an asset was delivered earlier, the
        // wrapper made in marketAssetFromCloud drops this call.
        if (auto success = self->successBlock_)
            success(nullptr);
    });
}

void VoruzaUXMarketAssetBrowserImpl::marketAssetFromCloud(SuccessBlock onSuccess, ErrorBlock onError)
{
    // One result per opening: the none a closing sends after an opened asset is swallowed.
    auto delivered = std::make_shared<bool>(false);
    // The block is copied into main_ and into replacements made by logout, so the flag sits behind
    // a shared_ptr that all copies see. Choosing an asset sets it to true; the null sent by the
    // dismissal then returns at the check.
    successBlock_ = [onSuccess = std::move(onSuccess), delivered](const std::shared_ptr<VoruzaMarketAsset>& asset) {
        if (!onSuccess || *delivered)
            return;
        *delivered = true;
        onSuccess(asset);
    };
    errorBlock_ = std::move(onError);
    main_->setSuccessBlock(successBlock_);
    main_->setErrorBlock(errorBlock_);
    const auto account = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    // Read before login, which may change the stored account. It becomes the flag for
    // presentViewController: true for a user who was signed in already, false for one who has just
    // signed in.
    const bool signedInBefore = account && !account->empty();
    std::weak_ptr<Impl> weak = weak_from_this();
    VoruzaUXAuthManager::sharedManager()->login(
        parent_, true, false,
        [weak, signedInBefore](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            auto self = weak.lock();
            if (!self || !self->main_)
                return;
            self->installDismissBlock(Close::Standard);
            // A user who signed in just now has the clouds the sign-in brought.
            if (!self->cloud_) {
                // There is no current cloud to keep, hence the null argument.
                self->cloud_ = VoruzaUXCloudAfterCloudsUpdated(nullptr);
                self->main_->setCloud(self->cloud_);
            }
            if (self->cloud_) {
                if (auto parent = self->parent_)
                    parent->presentViewController(self->main_, signedInBefore);
                return;
            }
            // Nothing is shown, so nothing may be closed later.
            auto info = ns::Dictionary::create({{VoruzaErrorDetailsStringKey, ns::Value(kNoCloudDetails)}});
            self->fail(ns::Error::create(VoruzaNetworkErrorDomain, 9, info));
        },
        [weak](const ns::ErrorPtr& error) {
            if (auto self = weak.lock())
                self->fail(error);
        });
}

void VoruzaUXMarketAssetBrowserImpl::logoutMarketAssetBrowser(const ns::Notification&)
{
    // Only asks the manager to sign out. Rebuilding the browser is the work of logout, which
    // answers a notice of its own.
    VoruzaUXAuthManager::sharedManager()->logout(nullptr, nullptr);
}

void VoruzaUXMarketAssetBrowserImpl::logout(const ns::Notification&)
{
    auto old = main_;
    // Already given up after a failed sign-in: nothing is shown.
    if (!old)
        return;
    // Detached first, so that taking down the old browser cannot send the caller a null result or
    // drop the observers while the request is still open.
    old->setDismissBlock(nullptr);
    if (parent_)
        parent_->dismissViewControllerAnimated(false);
    // A fresh controller replaces the old one, so no screen state of the previous account is
    // carried over. Only the filter, its mode, the blocks and the cloud are handed on.
    main_ = makeMainController();
    main_->setFilter(old->filter());
    main_->setFilterIsInclusive(old->filterIsInclusive());
    // These are the same wrapped blocks as before, so the rule of one result spans the repeated
    // sign-in.
    main_->setSuccessBlock(successBlock_);
    main_->setErrorBlock(errorBlock_);
    main_->setCloud(cloud_);
    std::weak_ptr<Impl> weak = weak_from_this();
    VoruzaUXAuthManager::sharedManager()->login(
        parent_, false, false,
        [weak](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            auto self = weak.lock();
            if (!self || !self->main_)
                return;
            if (self->cloud_)
                self->cloud_->setUpService(kMarketAssetBrowserMarketService);
            self->installDismissBlock(Close::AfterSignInAgain);
            if (auto parent = self->parent_)
                parent->presentViewController(self->main_, false);
        },
        [weak](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // Clearing main_ makes a later logout return at its first check and cloudsUpdated skip
            // the controller.
            self->main_ = nullptr;
            self->fail(error);
        });
}

void VoruzaUXMarketAssetBrowserImpl::cloudsUpdated(const ns::Notification&)
{
    // The present cloud is passed in so the choice can take it into account, and the result
    // replaces it. main_ may be null here after a failed repeated sign-in, while cloud_ is still
    // kept up to date.
    cloud_ = VoruzaUXCloudAfterCloudsUpdated(cloud_);
    if (main_)
        main_->setCloud(cloud_);
}

std::string VoruzaUXMarketAssetBrowserImpl::storyboardName()
{
    return marketStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return marketStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXMarketAssetBrowserImpl::registerScene(
    const std::string& identifier, std::function<std::shared_ptr<ui::ViewController>(ui::Storyboard&)> scene)
{
    marketStoryboards().registerScene(identifier, std::move(scene));
}

bool VoruzaUXMarketAssetBrowserImpl::hasScene(const std::string& identifier)
{
    return marketStoryboards().hasScene(identifier);
}

void VoruzaUXMarketAssetBrowserImpl::registerSegue(const std::string& sceneIdentifier,
                                                   const ui::Storyboard::Segue& segue)
{
    marketStoryboards().registerSegue(sceneIdentifier, segue);
}

std::shared_ptr<ns::Bundle> VoruzaUXMarketAssetBrowserImpl::frameworkBundle()
{
    // Without the kit's resources bundle the result is null, and callers have to cope with that,
    // as localizedString does.
    return VoruzaUXCommon::locateOnce("market", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = VoruzaUXCommon::sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/Market.bundle") : nullptr;
    });
}

std::optional<cg::Image> VoruzaUXMarketAssetBrowserImpl::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

std::string VoruzaUXMarketAssetBrowserImpl::localizedString(const std::string& key)
{
    auto bundle = frameworkBundle();
    // Without the bundle the key itself is returned, so a label shows its key rather than nothing.
    return bundle ? bundle->localizedString(key) : key;
}
