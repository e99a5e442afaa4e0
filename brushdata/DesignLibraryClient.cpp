#include "brushdata/DesignLibraryClient.h"

#include "brushdata/DesignLibraryClientObjCDelegate.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/files/UserDefaults.h"

namespace brushdata {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr const char kSelectedDesignLibraryKey[] = "selectedDesignLibrary";

std::shared_ptr<VoruzaLibraryManager> startedManager()
{
    std::shared_ptr<VoruzaLibraryManager> manager = VoruzaLibraryManager::sharedInstance();
    return manager && manager->isStarted() ? manager : nullptr;
}

} // namespace

std::shared_ptr<VoruzaLibraryComposite> GetStartupDesignLibrary(bool create, const std::string& defaultLibraryName)
{
    std::shared_ptr<VoruzaLibraryManager> manager = startedManager();
    if (!manager)
        return nullptr;
    const ns::Value selected = ns::UserDefaults::standardUserDefaults()->objectForKey(kSelectedDesignLibraryKey);
    if (const std::string* id = selected.string(); id && !id->empty()) {
        for (const auto& library : manager->libraries()) {
            if (library && library->libraryId() == *id)
                return library;
        }
    }
    // The library last chosen may be gone; the default one stands in.
    std::shared_ptr<VoruzaLibraryComposite> library = manager->getDefaultLibrary();
    if (!library && create)
        library = manager->newLibraryWithName(defaultLibraryName, nullptr);
    return library;
}

DesignLibraryClient::DesignLibraryClient(DesignLibraryClientDelegate* delegate, ResolverCache* resolverCache,
                                         LocalClient* localStore, std::uint32_t supportedBrushes)
    : delegate_(delegate), resolverCache_(resolverCache), localStore_(localStore),
      worker_(DesignLibraryClientObjCDelegate::create(supportedBrushes))
{
}

DesignLibraryClient::~DesignLibraryClient()
{
    Stop();
    Guard lock(mutex_);
    worker_.reset();
}

void DesignLibraryClient::Start(const std::string& /*userId*/, const std::string& defaultLibraryName,
                                const std::string& recoverySuffix, bool, bool)
{
    Guard lock(mutex_);
    if (worker_->client()) {
        Sync();
        return;
    }
    worker_->setClient(this);
    worker_->setSyncProgress(100);
    worker_->registerForApplicationNotices();
    worker_->setCurrent(nullptr);
    defaultLibraryName_ = defaultLibraryName;
    recoverySuffix_ = recoverySuffix;
    worker_->setCurrent(GetStartupDesignLibrary(false, defaultLibraryName_));
    if (std::shared_ptr<VoruzaLibraryComposite> current = worker_->current()) {
        worker_->resolveAllAssetsFromDesignLibrary(current);
        if (delegate_)
            delegate_->DesignLibraryClientStarted();
    }
}

bool DesignLibraryClient::Started()
{
    Guard lock(mutex_);
    return worker_->client() != nullptr;
}

void DesignLibraryClient::Sync()
{
    Guard lock(mutex_);
    if (delegate_)
        delegate_->DesignLibraryClientRefreshAsync();
    if (std::shared_ptr<VoruzaLibraryManager> manager = startedManager())
        manager->sync();
}

void DesignLibraryClient::Refresh(const std::string& defaultLibraryName, const std::string& recoverySuffix, bool create)
{
    Guard lock(mutex_);
    if (!worker_->current()) {
        defaultLibraryName_ = defaultLibraryName;
        recoverySuffix_ = recoverySuffix;
        worker_->setCurrent(GetStartupDesignLibrary(create, defaultLibraryName_));
    }
    if (std::shared_ptr<VoruzaLibraryComposite> current = worker_->current())
        worker_->resolveAllAssetsFromDesignLibrary(current);
}

bool DesignLibraryClient::SwitchToLibraryGUID(const std::string& libraryId)
{
    Guard lock(mutex_);
    std::shared_ptr<VoruzaLibraryManager> manager = startedManager();
    if (!manager)
        return false;
    // The id is taken as a C string: up to its first zero byte.
    const std::string wanted(libraryId.c_str());
    for (const auto& library : manager->libraries()) {
        if (!library || library->isPendingDelete() || library->libraryId() != wanted)
            continue;
        worker_->setCurrent(library);
        worker_->resolveAllAssetsFromDesignLibrary(worker_->current());
        std::shared_ptr<ns::UserDefaults> defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setObject(library->libraryId(), kSelectedDesignLibraryKey);
        defaults->synchronize();
        return true;
    }
    return false;
}

std::string DesignLibraryClient::CurrentLibraryGUID()
{
    Guard lock(mutex_);
    std::shared_ptr<VoruzaLibraryComposite> current = worker_->current();
    return current ? current->libraryId() : std::string();
}

void DesignLibraryClient::Reset()
{
    Guard lock(mutex_);
    worker_->setCurrent(nullptr);
}

void DesignLibraryClient::Stop()
{
    Guard lock(mutex_);
    if (!worker_ || !worker_->client())
        return;
    worker_->removeApplicationNotices();
    worker_->endBackgroundTask();
    worker_->setCurrent(nullptr);
    if (std::shared_ptr<VoruzaLibraryManager> manager = startedManager())
        manager->shutdown();
    worker_->setClient(nullptr);
}

std::string DesignLibraryClient::dataDirectory()
{
    Guard lock(mutex_);
    return dataDirectory_;
}

void DesignLibraryClient::setDataDirectory(const std::string& directory)
{
    Guard lock(mutex_);
    dataDirectory_ = directory;
}

} // namespace brushdata
