#include "model/storage/library/VoruzaMarketDesignLibrary.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/security/Digest.h"

namespace {

constexpr const char kFolderName[] = "com.voruza.qj.designLibrary";

void postOnMain(const char* name)
{
    std::string notice = name;
    ns::dispatch::async(ns::dispatch::mainQueue(),
                        [notice] { ns::NotificationCenter::defaultCenter().postNotificationName(notice); });
}

} // namespace

std::shared_ptr<VoruzaMarketDesignLibrary> VoruzaMarketDesignLibrary::sharedDesignLibrary()
{
    static auto* shared = new std::shared_ptr<VoruzaMarketDesignLibrary>(std::make_shared<VoruzaMarketDesignLibrary>());
    return *shared;
}

VoruzaMarketDesignLibrary::~VoruzaMarketDesignLibrary()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string VoruzaMarketDesignLibrary::hashID(const std::string& accountId)
{
    auto digest = sec::md5(std::string(kFolderName) + accountId);
    return sec::hexString(digest);
}

std::shared_ptr<VoruzaCloud> VoruzaMarketDesignLibrary::cloud()
{
    std::lock_guard lock(mutex_);
    if (!cloud_)
        if (auto clouds = VoruzaCloudManager::sharedManager())
            cloud_ = clouds->defaultCloud();
    return cloud_;
}

void VoruzaMarketDesignLibrary::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    std::lock_guard lock(mutex_);
    cloud_ = std::move(cloud);
}

std::shared_ptr<VoruzaStorageSession> VoruzaMarketDesignLibrary::storageSession()
{
    auto c = cloud();
    return c ? std::dynamic_pointer_cast<VoruzaStorageSession>(c->sessionForService(4)) : nullptr;
}

std::optional<std::string> VoruzaMarketDesignLibrary::rootFolder()
{
    std::lock_guard lock(mutex_);
    return rootFolder_;
}

void VoruzaMarketDesignLibrary::setRootFolder(std::optional<std::string> folder)
{
    std::lock_guard lock(mutex_);
    rootFolder_ = std::move(folder);
}

std::optional<std::string> VoruzaMarketDesignLibrary::startedFolder()
{
    std::lock_guard lock(mutex_);
    return startedFolder_;
}

std::string VoruzaMarketDesignLibrary::userFolder(const std::string& hash) const
{
    auto caches = ns::FileManager::defaultManager()->searchPathForDirectory(ns::SearchPathDirectory::Caches);
    std::string folder = ns::path::expandingTilde(caches.empty() ? std::string() : caches.front());
    folder = ns::path::appendingComponent(folder, ns::Bundle::mainBundle()->bundleIdentifier());
    folder = ns::path::appendingComponent(folder, hash);
    return ns::path::appendingComponent(folder, kFolderName);
}

void VoruzaMarketDesignLibrary::observeLogout()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    center.removeObserver(this, VoruzaAuthManagerLoggedOutNotification);
    std::weak_ptr<VoruzaMarketDesignLibrary> weak = weak_from_this();
    center.addObserver(this, VoruzaAuthManagerLoggedOutNotification, nullptr, [weak](const ns::Notification&) {
        if (auto self = weak.lock())
            self->userLoggedOut();
    });
}

bool VoruzaMarketDesignLibrary::startup()
{
    observeLogout();
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return false;
    if (manager->isStarted()) {
        startedBySDK_ = false;
    } else {
        startedBySDK_ = true;
        auto auth = VoruzaUXAuthManager::sharedManager();
        auto profile = auth ? auth->userProfile() : nullptr;
        const std::string account = profile ? profile->voruzaID : (auth ? auth->voruzaID().value_or("") : "");
        const std::string hash = hashID(account);
        std::string folder = userFolder(hash);
        setRootFolder(folder);
        auto c = cloud();
        if (c && c->GUID())
            folder = ns::path::appendingComponent(folder, *c->GUID());
        {
            std::lock_guard lock(mutex_);
            startedFolder_ = folder;
        }
        auto defaults = ns::UserDefaults::standardUserDefaults();
        if (defaults->stringForKey(VoruzaMarketDesignLibraryUserDefaultsKey) != hash) {
            // Another user's files never show: the folder is wiped before the manager opens it.
            clearLocalFiles();
            defaults->setObject(ns::Value(hash), VoruzaMarketDesignLibraryUserDefaultsKey);
            defaults->synchronize();
        }
        if (!manager->startWithFolder(folder, c, nullptr))
            return false;
    }
    syncOnCommit_ = true;
    autoSyncDownloadedAssets_ = false;
    {
        std::lock_guard lock(mutex_);
        libraryQueue_ = ns::OperationQueue::mainQueue();
    }
    VoruzaLibraryDelegateStartupOptions options;
    options.setAutoDownloadPolicy(0);
    options.setElementTypesFilter(
        std::vector<std::string>{VoruzaDesignLibraryColorElementType, VoruzaDesignLibraryColorThemeElementType,
                                 VoruzaDesignLibraryCharacterStyleElementType, VoruzaDesignLibraryBrushElementType,
                                 VoruzaDesignLibraryImageElementType, VoruzaDesignLibraryLayerStyleElementType});
    manager->registerDelegate(weak_from_this(), options);
    return true;
}

void VoruzaMarketDesignLibrary::shutdown()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this, VoruzaAuthManagerLoggedOutNotification);
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return;
    manager->deregisterDelegate(this);
    if (startedBySDK_)
        manager->shutdown();
}

void VoruzaMarketDesignLibrary::userLoggedOut()
{
    if (!startedBySDK_)
        return;
    // The manager's open libraries must not lose their folders under it: it stops first.
    if (auto manager = VoruzaLibraryManager::sharedInstance()) {
        manager->deregisterDelegate(this);
        // nothing is left to tell: no delegate remains
        (void)manager->shutdownWithError(nullptr);
    }
    clearLocalFiles();
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VoruzaMarketDesignLibraryUserDefaultsKey);
}

void VoruzaMarketDesignLibrary::clearLocalFiles()
{
    if (auto folder = startedFolder())
        VoruzaLibraryManager::removeLocalLibraryFilesInRootFolder(*folder, nullptr);
}

void VoruzaMarketDesignLibrary::sync()
{
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        manager->sync();
}

std::vector<std::shared_ptr<VoruzaLibraryComposite>> VoruzaMarketDesignLibrary::libraries()
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    return manager ? manager->libraries() : std::vector<std::shared_ptr<VoruzaLibraryComposite>>{};
}

std::shared_ptr<VoruzaLibraryComposite> VoruzaMarketDesignLibrary::createLibraryWithName(const std::string& name,
                                                                                         ns::ErrorPtr* error)
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return nullptr;
    auto library = manager->newLibraryWithName(name, error);
    sync();
    return library;
}

void VoruzaMarketDesignLibrary::deleteLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                              ns::ErrorPtr* error)
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager || !library || library->isPendingDelete())
        return;
    // the failure comes back in error
    (void)manager->deleteLibraryWithId(library->libraryId(), error);
    sync();
}

std::shared_ptr<ns::OperationQueue> VoruzaMarketDesignLibrary::libraryQueue()
{
    std::lock_guard lock(mutex_);
    return libraryQueue_;
}

void VoruzaMarketDesignLibrary::syncStarted()
{
    postOnMain(VoruzaMarketDesignLibrarySyncStartedNotification);
}

void VoruzaMarketDesignLibrary::syncFinished()
{
    librariesLoaded_ = true;
    postOnMain(VoruzaMarketDesignLibrarySyncFinishedNotification);
}

// MARK: transfer requests, forwarded

VoruzaMarketDesignLibrary::OptString VoruzaMarketDesignLibrary::getSyncGroupNameForComposite(const CompositePtr& c)
{
    auto s = storageSession();
    return s ? s->getSyncGroupNameForComposite(c) : std::nullopt;
}

bool VoruzaMarketDesignLibrary::createComposite(const CompositePtr& c, bool overwrite, long priority, ns::ErrorPtr* e)
{
    auto s = storageSession();
    return s && s->createComposite(c, overwrite, priority, e);
}

VoruzaMarketDesignLibrary::RequestPtr VoruzaMarketDesignLibrary::deleteComposite(const CompositePtr& c, long priority,
                                                                                 const Queue& q, CompositeHandler h)
{
    auto s = storageSession();
    return s ? s->deleteComposite(c, priority, q, std::move(h)) : nullptr;
}

bool VoruzaMarketDesignLibrary::deleteComposite(const CompositePtr& c, long priority, ns::ErrorPtr* e)
{
    auto s = storageSession();
    return s && s->deleteComposite(c, priority, e);
}

VoruzaMarketDesignLibrary::RequestPtr VoruzaMarketDesignLibrary::leaveSharedComposite(const CompositePtr& c,
                                                                                      long priority, const Queue& q,
                                                                                      CompositeHandler h)
{
    auto s = storageSession();
    return s ? s->leaveSharedComposite(c, priority, q, std::move(h)) : nullptr;
}

bool VoruzaMarketDesignLibrary::leaveSharedComposite(const CompositePtr& c, long priority, ns::ErrorPtr* e)
{
    auto s = storageSession();
    return s && s->leaveSharedComposite(c, priority, e);
}

VoruzaMarketDesignLibrary::ItemPtr VoruzaMarketDesignLibrary::resourceForManifest(const ManifestPtr& m,
                                                                                  const CompositePtr& c)
{
    auto s = storageSession();
    return s ? s->resourceForManifest(m, c) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr VoruzaMarketDesignLibrary::updateManifest(const ManifestPtr& m,
                                                                                const CompositePtr& c, bool overwrite,
                                                                                long priority, const Queue& q,
                                                                                ManifestHandler h)
{
    auto s = storageSession();
    return s ? s->updateManifest(m, c, overwrite, priority, q, std::move(h)) : nullptr;
}

VoruzaMarketDesignLibrary::ManifestPtr VoruzaMarketDesignLibrary::updateManifest(const ManifestPtr& m,
                                                                                 const CompositePtr& c, bool overwrite,
                                                                                 long priority, ns::ErrorPtr* e)
{
    auto s = storageSession();
    return s ? s->updateManifest(m, c, overwrite, priority, e) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr
VoruzaMarketDesignLibrary::getHeaderInfoForManifestOfComposite(const CompositePtr& c, long priority, const Queue& q,
                                                               ManifestResourceHandler h)
{
    auto s = storageSession();
    return s ? s->getHeaderInfoForManifestOfComposite(c, priority, q, std::move(h)) : nullptr;
}

VoruzaMarketDesignLibrary::ItemPtr
VoruzaMarketDesignLibrary::getHeaderInfoForManifestOfComposite(const CompositePtr& c, long priority, ns::ErrorPtr* e)
{
    auto s = storageSession();
    return s ? s->getHeaderInfoForManifestOfComposite(c, priority, e) : nullptr;
}

VoruzaMarketDesignLibrary::ManifestPtr
VoruzaMarketDesignLibrary::getManifest(const ManifestPtr& m, const CompositePtr& c, long priority, ns::ErrorPtr* e)
{
    auto s = storageSession();
    return s ? s->getManifest(m, c, priority, e) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr
VoruzaMarketDesignLibrary::uploadComponent(const ComponentPtr& component, const CompositePtr& c, const OptString& from,
                                           bool isNew, long priority, const Queue& q, ComponentHandler h)
{
    auto s = storageSession();
    return s ? s->uploadComponent(component, c, from, isNew, priority, q, std::move(h)) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr VoruzaMarketDesignLibrary::downloadComponent(const ComponentPtr& component,
                                                                                   const CompositePtr& c,
                                                                                   const OptString& to, long priority,
                                                                                   const Queue& q, ComponentHandler h)
{
    auto s = storageSession();
    return s ? s->downloadComponent(component, c, to, priority, q, std::move(h)) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr VoruzaMarketDesignLibrary::downloadFromHref(const std::string& href,
                                                                                  const ComponentPtr& component,
                                                                                  const CompositePtr& c,
                                                                                  const OptString& path, long priority,
                                                                                  const Queue& q, ComponentHandler h)
{
    auto s = storageSession();
    return s ? s->downloadFromHref(href, component, c, path, priority, q, std::move(h)) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr VoruzaMarketDesignLibrary::deleteComponent(const ComponentPtr& component,
                                                                                 const CompositePtr& c, long priority,
                                                                                 const Queue& q, ComponentHandler h)
{
    auto s = storageSession();
    return s ? s->deleteComponent(component, c, priority, q, std::move(h)) : nullptr;
}

VoruzaMarketDesignLibrary::RequestPtr
VoruzaMarketDesignLibrary::uploadServerAssetWithHref(const std::string& href, const ComponentPtr& component,
                                                     const CompositePtr& c, bool isNew, long priority, const Queue& q,
                                                     ComponentHandler h)
{
    auto s = storageSession();
    return s ? s->uploadServerAssetWithHref(href, component, c, isNew, priority, q, std::move(h)) : nullptr;
}
