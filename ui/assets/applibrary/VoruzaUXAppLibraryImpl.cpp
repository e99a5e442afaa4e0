/*
 * Runs one showing of the catalogue, from building its controllers to following account changes
 * while it is up. The class side owns the scene registry, from which the navigation controller and
 * its container are made. The factory fills in the settings and subscribes to notices; a separate
 * call then sets the closing blocks, presents over the parent and prepares the icon cache. The
 * presenter owns the navigation controller but holds the parent weakly. Notices lead to a
 * sign-out, a new sign-in or a change of cloud, until the dismiss block or the destructor drops
 * the subscriptions.
 */
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"

#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaKitResources.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/VoruzaUXStoryboards.h"
#include "ui/assets/applibrary/VoruzaAppLibraryContainerViewController.h"
#include "ui/assets/applibrary/VoruzaAppLibraryLists.h"
#include "ui/assets/applibrary/VoruzaAppLibraryMainViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

namespace {

using Impl = VoruzaUXAppLibraryImpl;

// No user binding (usable signed out), least-recently-used eviction.
constexpr VoruzaCommonCachePolicies kCachePolicies = VoruzaCommonCacheAllowOfflineUse;

// Built on first use and shared by every presenter, so each scene is registered once. The main
// scene uses the storyboard it is given to make its container, which is why the container must be
// registered here as well; the other builders ignore the storyboard.
VoruzaUXStoryboards& catalogueStoryboards()
{
    static VoruzaUXStoryboards* shared = [] {
        auto* made = new VoruzaUXStoryboards(Impl::kPadStoryboard, Impl::kPhoneStoryboard,
                                             [] { return Impl::frameworkBundle(); });
        made->registerScene(VoruzaAppLibraryMainViewController::kSceneIdentifier, [](ui::Storyboard& storyboard) {
            return VoruzaAppLibraryMainViewController::createFromStoryboard(storyboard);
        });
        made->registerScene(VoruzaAppLibraryContainerViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaAppLibraryContainerViewController::create(); });
        made->registerScene(VoruzaAppLibraryCollectionViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaAppLibraryCollectionViewController::create(); });
        made->registerScene(VoruzaAppLibraryTableViewController::kSceneIdentifier,
                            [](ui::Storyboard&) { return VoruzaAppLibraryTableViewController::create(); });
        return made;
    }(); // kept for the process, as the storyboard registry is
    return *shared;
}

// Anything that is not a tablet counts as a phone here.
bool isPhone()
{
    return ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad;
}

} // namespace

std::shared_ptr<Impl>
VoruzaUXAppLibraryImpl::initWithCloud(std::shared_ptr<VoruzaCloud> cloud, ns::ArrayPtr filter,
                                      VoruzaAppLibraryFilterType filterType, VoruzaAppLibraryOrder order,
                                      std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> trackerDelegate,
                                      const std::shared_ptr<ui::ViewController>& parentController)
{
    // Token is private, so outside code cannot name it, yet make_shared can still reach the public
    // constructor.
    auto self = std::make_shared<Impl>(Token{});
    self->parent_ = parentController;
    // May still be null, when the caller gave no cloud and the manager has no default, as for a
    // signed-out user.
    self->cloud_ = cloud ? std::move(cloud) : VoruzaCloudManager::sharedManager()->defaultCloud();
    // The cast relies on the builder registered under this identifier making this very class.
    self->main_ = std::dynamic_pointer_cast<VoruzaAppLibraryMainViewController>(
        instantiateViewControllerWithIdentifier(VoruzaAppLibraryMainViewController::kSceneIdentifier));
    self->main_->setFilterType(filterType);
    self->main_->setFilter(std::move(filter));
    self->main_->setOrder(order);
    self->main_->setTrackerDelegate(std::move(trackerDelegate));
    self->main_->setCloud(self->cloud_);
    // Done here and not in the constructor, because weak_from_this works only once a shared_ptr
    // owns the object.
    self->registerNotifications();
    return self;
}

VoruzaUXAppLibraryImpl::~VoruzaUXAppLibraryImpl()
{
    // The notice handlers hold a plain this, so the connections go before the object does.
    unregisterNotifications();
}

void VoruzaUXAppLibraryImpl::appLibraryItemsFromCloud(Block onSuccess, ErrorBlock onError)
{
    main_->setSuccessBlock(std::move(onSuccess));
    main_->setErrorBlock(std::move(onError));
    // The presenter owns main_, and main_ stores this block; a strong capture would close a cycle
    // and neither would be freed.
    std::weak_ptr<Impl> weak = weak_from_this();
    main_->setDismissBlock([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Unsubscribed before the dismissal, so a sign-out arriving while the screen goes away
        // does not ask for a sign-in over it.
        self->unregisterNotifications();
        if (auto parent = self->parentController())
            parent->dismissViewControllerAnimated(true);
    });
    if (!cloud_)
        cloud_ = VoruzaCloudManager::sharedManager()->defaultCloud();
    if (auto parent = parentController())
        parent->presentViewController(main_, true);
    auto cache = VoruzaCommonCache::sharedCache();
    // The cache outlives the presenter, so only the first showing that finds none configures it.
    // The limits work out as 16 << 20 = 16,777,216 in memory and 128 << 20 = 134,217,728 on disk.
    // A failure is only logged and the catalogue stays up.
    if (!cache->doesCacheExist(VoruzaAppLibrarySessionCacheID)) {
        ns::ErrorPtr error;
        if (!cache->configureCache(VoruzaAppLibrarySessionCacheID, VoruzaAppLibraryCacheMemoryLimit,
                                   VoruzaAppLibraryCacheDiskLimit, kCachePolicies, &error))
            ns::logWarning("app catalogue: no cache, so every icon comes from the network: " +
                           (error ? error->description() : std::string()));
    }
}

void VoruzaUXAppLibraryImpl::registerNotifications()
{
    // Cleared first, so a second call replaces the handlers instead of doubling them; with two
    // sets, one sign-out would ask for two sign-ins.
    notices_.clear();
    notices_ = VoruzaUXObserveBrowserNotices(
        weak_from_this(), [this](const ns::Notification& n) { logoutStorage(n); },
        [this](const ns::Notification& n) { logout(n); }, [this](const ns::Notification& n) { cloudsUpdated(n); });
}

void VoruzaUXAppLibraryImpl::unregisterNotifications()
{
    notices_.clear();
}

void VoruzaUXAppLibraryImpl::logoutStorage(const ns::Notification&)
{
    // Only asks for the sign-out, with no callbacks; the prompt to sign in again belongs to
    // logout().
    VoruzaUXAuthManager::sharedManager()->logout(nullptr, nullptr);
}

void VoruzaUXAppLibraryImpl::logout(const ns::Notification&)
{
    if (!main_)
        return;
    // Popped without animation and before the sign-in is asked for, so the sign-in comes up over
    // the container and not over an account view on its way out.
    if (isPhone())
        (void)main_->popViewControllerAnimated(false); // the pushed account view, when one shows
    const auto& children = main_->viewControllers();
    std::shared_ptr<ui::ViewController> first = children.empty() ? nullptr : children.front();
    // The sign-in may be answered after the catalogue has closed; the weak reference lets the
    // container go, and the answer then does nothing.
    std::weak_ptr<ui::ViewController> weakFirst = first;
    VoruzaUXAuthManager::sharedManager()->login(
        first, true, true,
        [weakFirst](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            auto container = std::dynamic_pointer_cast<VoruzaAppLibraryContainerViewController>(weakFirst.lock());
            if (!container)
                return;
            // The default is read when the sign-in succeeds, not when it was asked for, so it is
            // the new user's cloud. The dropdown is reset with it, because an account view made
            // earlier belongs to the previous user.
            container->setCloud(VoruzaCloudManager::sharedManager()->defaultCloud());
            container->resetAccountDropdown();
        },
        [](const ns::ErrorPtr&) {}); // a refused sign-in leaves the screen as it is
}

void VoruzaUXAppLibraryImpl::cloudsUpdated(const ns::Notification&)
{
    // Keeps the shown cloud's GUID if it is still listed, taking its new record; otherwise takes
    // the default, and failing that the first listed. Setting it on main_ also reaches the
    // container.
    cloud_ = VoruzaUXCloudAfterCloudsUpdated(cloud_);
    if (main_)
        main_->setCloud(cloud_);
}

std::string VoruzaUXAppLibraryImpl::storyboardName()
{
    return catalogueStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXAppLibraryImpl::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    // Static because the factory needs it to make main_, before the presenter is complete.
    return catalogueStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

std::shared_ptr<ns::Bundle> VoruzaUXAppLibraryImpl::frameworkBundle()
{
    return VoruzaKitResources::appLibraryBundle();
}

std::optional<cg::Image> VoruzaUXAppLibraryImpl::imageNamed(const std::string& name)
{
    // Looks in the catalogue's bundle alone, so a picture that exists only in the common bundle is
    // not found.
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}
