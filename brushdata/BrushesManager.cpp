/*
 * Ties the brush cache, the local store and the design-library client together behind one manager.
 * Requests take the recursive mutex_, find a brush by GUID in the cache, and go to the local
 * client for files and archives. Using a brush in a document puts it in the document group, and
 * purging takes it out again. Reports from the library client come in through
 * BrushManagerSDKClientDelegate and go on to the listener, which has a mutex of its own. Public
 * methods call one another under the lock, so mutex_ must stay recursive.
 */
#include "brushdata/BrushesManager.h"

#include "brushdata/Brush.h"
#include "brushdata/BrushManagerSDKClientDelegate.h"
#include "brushdata/DesignLibraryClient.h"
#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/SetParamsFromGUID.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"

#include "engine/brushengine/Parameters.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/text/Format.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr const char kDefaultLibraryName[] = "My Library";
constexpr const char kRecoverySuffix[] = "- Recovered";
constexpr std::uint32_t kSupportedBrushes =
    brushdata::DesignLibraryClient::kRibbonBrushes | brushdata::DesignLibraryClient::kScatterBrushes;

struct InstanceSlot {
    std::mutex mutex;
    std::shared_ptr<BrushesManager> manager;
};

InstanceSlot& instanceSlot()
{
    static auto* slot = new InstanceSlot; // read by background queues that may outlive main()
    return *slot;
}

// The file name of the image that stands for a brush in the menu (its thumbnail) or in its tool tip (its
// brush texture), by the brush's typed record.
template <class Record> std::optional<std::string> imageFileOf(const std::shared_ptr<Record>& record, bool thumbnail)
{
    if (!record)
        return std::nullopt;
    // The menu image and the tool-tip image come from different textures. If the wanted one is
    // missing there is no fallback here; getBrushInfo() chooses a substitute.
    if (thumbnail) {
        if (std::shared_ptr<brushdata::ThumbnailTexture> texture = record->GetThumbnail())
            return texture->PNGURL();
    } else if (std::shared_ptr<brushdata::BrushTexture> texture = record->GetTexture()) {
        return texture->PNGURL();
    }
    return std::nullopt;
}

// The class text selects the typed record to fetch. A class outside these three has no image, so a
// new brush class needs a branch here, in toolPictureFile() and in getBrushInfo().
std::optional<std::string> imageFile(brushdata::ResolverCache* cache, const std::string& guid,
                                     const std::string& brushClass, bool thumbnail)
{
    if (brushClass == "sampledBrush")
        return imageFileOf(brushdata::BasicSampledBrush::Get(cache, guid), thumbnail);
    if (brushClass == "ribbonBrush")
        return imageFileOf(brushdata::RibbonBrush::Get(cache, guid), thumbnail);
    if (brushClass == "vectorBrush")
        return imageFileOf(brushdata::VectorBrush::Get(cache, guid), thumbnail);
    return std::nullopt;
}

template <class Record> std::optional<std::string> toolPictureFileOf(const std::shared_ptr<Record>& record)
{
    if (record)
        if (std::shared_ptr<brushdata::ToolTipTexture> picture = record->GetToolTip())
            return picture->PNGURL();
    return std::nullopt;
}

std::optional<std::string> toolPictureFile(brushdata::ResolverCache* cache, const std::string& guid,
                                           const std::string& brushClass)
{
    if (brushClass == "sampledBrush")
        return toolPictureFileOf(brushdata::BasicSampledBrush::Get(cache, guid));
    if (brushClass == "ribbonBrush")
        return toolPictureFileOf(brushdata::RibbonBrush::Get(cache, guid));
    if (brushClass == "vectorBrush")
        return toolPictureFileOf(brushdata::VectorBrush::Get(cache, guid));
    return std::nullopt;
}

bool fileHasBytes(const std::string& path)
{
    // A file that cannot be opened and a file of zero length both give false. Peeking reads the
    // first byte without parsing the image.
    std::ifstream in(path, std::ios::binary);
    return in && in.peek() != std::ifstream::traits_type::eof();
}

template <class Record> void describeRecord(const ns::DictionaryPtr& info, const std::shared_ptr<Record>& record)
{
    if (!record)
        return;
    // Numbers and flags go into the dictionary as formatted text: "1" or "0" for colour, and a
    // diameter of 12.5 as "12.5". Without a texture the "color" key is left out.
    if (std::shared_ptr<brushdata::BrushTexture> texture = record->GetTexture())
        info->setObject(ns::format("%d", {texture->ColorMode() ? 1 : 0}), "color");
    info->setObject(ns::format("%g", {double(record->Diameter())}), "defaultWidth");
}

} // namespace

std::shared_ptr<BrushesManager> BrushesManager::instance()
{
    // The shared pointer is copied under the lock, so a caller keeps its manager alive even if
    // setInstance() replaces it meanwhile.
    std::lock_guard lock(instanceSlot().mutex);
    return instanceSlot().manager;
}

void BrushesManager::setInstance(std::shared_ptr<BrushesManager> manager)
{
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // released first and the old manager after it.
    std::shared_ptr<BrushesManager> previous;
    std::lock_guard lock(instanceSlot().mutex);
    // The old manager is released after the slot's lock, so its teardown cannot reach the slot.
    previous = std::exchange(instanceSlot().manager, std::move(manager));
}

std::shared_ptr<BrushesManager> BrushesManager::initWithDataDirectory(const std::string& dataDirectory)
{
    return std::make_shared<BrushesManager>(dataDirectory);
}

// The order matters. The clients are handed raw pointers to the delegate and the cache, so those
// are made first, and the library client also needs the local client. Both clients know the data
// directory before LoadAll() runs.
BrushesManager::BrushesManager(const std::string& dataDirectory)
{
    bm_delegate_ = std::make_unique<BrushManagerSDKClientDelegate>(this);
    resolver_cache_ = std::make_unique<brushdata::ResolverCache>();
    local_client_ = std::make_unique<brushdata::LocalClient>(resolver_cache_.get(), false);
    dl_client_ = std::make_unique<brushdata::DesignLibraryClient>(bm_delegate_.get(), resolver_cache_.get(),
                                                                  local_client_.get(), kSupportedBrushes);
    resolver_cache_->clear();
    local_client_->setDataDirectory(dataDirectory);
    dl_client_->setDataDirectory(dataDirectory);
    local_client_->LoadAll();
}

BrushesManager::~BrushesManager() = default;

// With no signed-in user the client is not started. update() and updateFromLibrary() come back
// here on later calls while it is still stopped, so a later sign-in is picked up then.
void BrushesManager::startMonitor()
{
    Guard lock(mutex_);
    std::optional<std::string> user = VoruzaUXAuthManager::sharedManager()->voruzaID();
    if (!user)
        return;
    dl_client_->Start(*user, kDefaultLibraryName, kRecoverySuffix, true, true);
}

void BrushesManager::update()
{
    Guard lock(mutex_);
    if (!dl_client_->Started())
        startMonitor();
    dl_client_->Sync();
}

void BrushesManager::updateFromLibrary(const std::string& libraryId)
{
    Guard lock(mutex_);
    if (!dl_client_->Started())
        startMonitor();
    // The library already in use is refreshed in place, and another GUID causes a switch.
    if (libraryId == dl_client_->CurrentLibraryGUID())
        dl_client_->Refresh(kDefaultLibraryName, kRecoverySuffix, false);
    else
        dl_client_->SwitchToLibraryGUID(libraryId);
}

void BrushesManager::stopMonitor()
{
    Guard lock(mutex_);
    dl_client_->Stop();
}

// Returns GUIDs ordered by creation date, newest first. With all set to false, just members of the
// design-library group are listed.
ns::ArrayPtr BrushesManager::getBrushList(bool all)
{
    Guard lock(mutex_);
    // Dates are collected before sorting, so creationDate(), which locks the cache and may stamp a
    // missing date, runs once per brush and not in every comparison. Brushes with equal dates come
    // out in no fixed order.
    std::vector<std::pair<std::string, std::string>> listed; // creation date, GUID
    for (const std::shared_ptr<brushdata::Brush>& brush : resolver_cache_->GetBrushes()) {
        // A brush with no class text cannot be matched to a typed record, so it is not listed.
        if (brush->Class().empty())
            continue;
        if (!all && !brush->isGroupMember(brushdata::kDesignLibraryGroup))
            continue;
        listed.emplace_back(brush->creationDate(), brush->GUID());
    }
    // std::string compares bytes as unsigned, and a proper prefix is the lower.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    ns::ArrayPtr guids = ns::Array::create();
    for (auto& [date, guid] : listed)
        guids->addObject(std::move(guid));
    return guids;
}

// Fills params from a brush and keeps the document's storage in step. A brush found in the cache
// is archived and offered to the storage delegate; one that is missing is requested from it.
void BrushesManager::setParams(BrushEngine::Parameters& params, const std::optional<std::string>& guidOrNothing)
{
    Guard lock(mutex_);
    std::string guid;
    if (guidOrNothing) {
        guid = *guidOrNothing;
    } else {
        // With no GUID given, the first brush of the set stands in. If there are no brushes at
        // all, params stays untouched.
        brushdata::BrushSet brushes = resolver_cache_->GetBrushes();
        if (brushes.empty())
            return;
        guid = (*brushes.begin())->GUID();
    }
    std::shared_ptr<brushdata::Brush> brush = resolver_cache_->GetBrushByGUID(guid);
    // Holding a strong pointer keeps the delegate alive through the calls below.
    std::shared_ptr<BrushesManagerStorageDelegate> storage = storageDelegate();
    if (brush && storage && storage->implementsSaveBrush()) {
        // An empty path means that no archive was made, so the delegate is not called.
        const std::string path = local_client_->ArchiveBrush(guid, "");
        if (!path.empty())
            storage->saveBrush(*this, guid, ns::URL::fileURLWithPath(path));
    } else if (!brush && storage && storage->implementsLoadBrush()) {
        if (std::optional<ns::URL> url = storage->loadBrush(*this, guid)) {
            bool alreadyPresent = false;
            // The GUID found in the archive is not used here. The lookup below asks for the
            // requested GUID again, so an archive of some other brush leaves brush null.
            local_client_->LoadMetaDataFromArchive(url->path(), alreadyPresent, false);
            // The listener is called with mutex_ held. It may call back into the manager on this
            // thread, but another thread entering the manager waits until it returns.
            tellListUpdated();
            brush = resolver_cache_->GetBrushByGUID(guid);
        }
    }
    // addGroupMember() is true just when the brush newly joins the group, so using it again does
    // not rewrite the file.
    if (brush && brush->addGroupMember(brushdata::kDocumentGroup))
        local_client_->SaveBrushDefinition(guid);
    brushdata::SetParamsFromGUID(params, resolver_cache_.get(), local_client_.get(), guid, 1, {}, true);
}

std::optional<ns::URL> BrushesManager::getThumbnailURLForGUID(const std::optional<std::string>& guid)
{
    return imageURL(guid, true);
}

std::optional<ns::URL> BrushesManager::getToolTipURLForGUID(const std::optional<std::string>& guid)
{
    return imageURL(guid, false);
}

// Builds the path as the brush's folder, a slash and the texture's file name. No GUID, an unknown
// brush or a record without that texture gives nothing.
std::optional<ns::URL> BrushesManager::imageURL(const std::optional<std::string>& guid, bool thumbnail)
{
    Guard lock(mutex_);
    if (!guid)
        return std::nullopt;
    std::shared_ptr<brushdata::Brush> brush = resolver_cache_->GetBrushByGUID(*guid);
    if (!brush)
        return std::nullopt;
    std::optional<std::string> file = imageFile(resolver_cache_.get(), *guid, brush->Class(), thumbnail);
    if (!file)
        return std::nullopt;
    // Whether the file is there is not asked.
    return ns::URL::fileURLWithPath(local_client_->FullPathToGUID(*guid) + "/" + *file);
}

// The answer has three levels: null without a GUID, an empty dictionary for an unknown brush or
// one with neither image, and otherwise the filled description.
ns::DictionaryPtr BrushesManager::getBrushInfo(const std::optional<std::string>& guid)
{
    Guard lock(mutex_);
    if (!guid)
        return nullptr;
    ns::DictionaryPtr info = ns::Dictionary::create();
    std::shared_ptr<brushdata::Brush> brush = resolver_cache_->GetBrushByGUID(*guid);
    if (!brush)
        return info;
    // These calls take mutex_ again on the same thread.
    const std::optional<ns::URL> thumbnail = getThumbnailURLForGUID(guid);
    const std::optional<ns::URL> toolTip = getToolTipURLForGUID(guid);
    if (!thumbnail && !toolTip)
        return info;

    const std::string brushClass = brush->Class();
    info->setObject(brush->name(), "title");
    info->setObject(brushClass, "type");
    info->setObject(brush->tags(), "tags");
    info->setObject(brush->description(), "description");
    info->setObject(brush->creationDate(), "creationDate");
    info->setObject(brush->linkAssetGUID(), "elementId");
    info->setObject(brush->linkGroupGUID(), "libraryId");
    if (brushClass == "sampledBrush") {
        describeRecord(info, brushdata::BasicSampledBrush::Get(resolver_cache_.get(), *guid));
    } else if (brushClass == "ribbonBrush") {
        // Kept in a variable because ribbon brushes report a flow as well as the common fields.
        std::shared_ptr<brushdata::RibbonBrush> ribbon = brushdata::RibbonBrush::Get(resolver_cache_.get(), *guid);
        describeRecord(info, ribbon);
        if (ribbon)
            info->setObject(ns::format("%g", {double(ribbon->Flow())}), "defaultFlow");
    } else if (brushClass == "vectorBrush") {
        describeRecord(info, brushdata::VectorBrush::Get(resolver_cache_.get(), *guid));
    }

    // An empty or unreadable thumbnail gives way to the tool-tip image.
    if (thumbnail && fileHasBytes(thumbnail->path())) {
        // With a usable thumbnail, each key gets its own image, and "toolTipURL" is left out if
        // there is none.
        info->setObject(thumbnail->absoluteString(), "thumbnailURL");
        if (toolTip)
            info->setObject(toolTip->absoluteString(), "toolTipURL");
    } else if (toolTip) {
        // The tool-tip image fills both keys. If the thumbnail has no bytes and there is no
        // tool-tip image, neither key is set.
        info->setObject(toolTip->absoluteString(), "thumbnailURL");
        info->setObject(toolTip->absoluteString(), "toolTipURL");
    }
    // The brush's own picture of its tool, where its archive holds one: the tool bar's brush button shows it
    // in place of the texture.
    if (const auto file = toolPictureFile(resolver_cache_.get(), *guid, brushClass)) {
        const std::string path = local_client_->FullPathToGUID(*guid) + "/" + *file;
        // Unlike the tool-tip image, this picture is listed only if its file has content, so the
        // key's presence means there was something to read.
        if (fileHasBytes(path))
            info->setObject(ns::URL::fileURLWithPath(path).absoluteString(), "toolPictureURL");
    }
    return info;
}

// Loads a brush archive, fills params from it and returns the GUID found inside. No URL, or an
// archive that yields no GUID, gives nothing and leaves params alone.
std::optional<std::string> BrushesManager::setParamsFromURL(BrushEngine::Parameters& params,
                                                            const std::optional<ns::URL>& url)
{
    if (!url)
        return std::nullopt;
    Guard lock(mutex_);
    bool alreadyPresent = false;
    const std::string guid = local_client_->LoadMetaDataFromArchive(url->path(), alreadyPresent, false);
    if (guid.empty())
        return std::nullopt;
    // A brush that was already known does not change the list, so the listener is not told.
    if (!alreadyPresent)
        tellListUpdated();
    std::shared_ptr<brushdata::Brush> brush = resolver_cache_->GetBrushByGUID(guid);
    // The brush counts as used by the document from here on, which is what purgeGUID() checks. It
    // is saved just when it newly joins the group.
    if (brush && brush->addGroupMember(brushdata::kDocumentGroup))
        local_client_->SaveBrushDefinition(guid);
    brushdata::SetParamsFromGUID(params, resolver_cache_.get(), local_client_.get(), guid, 1, {}, true);
    return guid;
}

std::optional<ns::URL> BrushesManager::archiveForGUID(const std::string& guid)
{
    Guard lock(mutex_);
    const std::string path = local_client_->ArchiveBrush(guid, "");
    if (path.empty())
        return std::nullopt;
    return ns::URL::fileURLWithPath(path);
}

// Ends a document's use of a brush. Returns false, changing nothing, if the brush is unknown or
// not in the document group.
bool BrushesManager::purgeGUID(const std::string& guid)
{
    Guard lock(mutex_);
    std::shared_ptr<brushdata::Brush> brush = resolver_cache_->GetBrushByGUID(guid);
    if (!brush || !brush->isGroupMember(brushdata::kDocumentGroup))
        return false;
    // A library brush a document used stays, only leaving the document group.
    if (!brush->isGroupMember(brushdata::kDesignLibraryGroup)) {
        // The brush goes from the local store as well as from the cache.
        local_client_->RemoveBrushByGUID(guid);
        resolver_cache_->EraseByGUID(guid);
    }
    // After an erase, the shared handle still works but may find no preset. removeGroupMember()
    // then returns false, so no definition is saved for the removed brush. For a library brush it
    // edits the preset, and the change is saved.
    if (brush->removeGroupMember(brushdata::kDocumentGroup))
        local_client_->SaveBrushDefinition(guid);
    return true;
}

// Resets the library client first, then removes the local brushes and empties the cache. The
// library links are cleared by a call of their own.
void BrushesManager::clearUserData()
{
    Guard lock(mutex_);
    dl_client_->Reset();
    local_client_->RemoveAll();
    resolver_cache_->clear();
    resolver_cache_->ClearAllLinks();
}

std::shared_ptr<BrushesManagerDelegate> BrushesManager::delegate() const
{
    // A mutex separate from mutex_, so a client thread can look up the listener while a long
    // operation holds the manager. The result is null once the listener is gone.
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void BrushesManager::setDelegate(std::weak_ptr<BrushesManagerDelegate> delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<BrushesManagerStorageDelegate> BrushesManager::storageDelegate() const
{
    std::lock_guard lock(delegateMutex_);
    return storageDelegate_.lock();
}

void BrushesManager::setStorageDelegate(std::weak_ptr<BrushesManagerStorageDelegate> delegate)
{
    std::lock_guard lock(delegateMutex_);
    storageDelegate_ = std::move(delegate);
}

void BrushesManager::tellListUpdated()
{
    // The strong pointer keeps the listener alive during the call. delegateMutex_ is already
    // released by then, so the listener may call setDelegate() itself.
    if (std::shared_ptr<BrushesManagerDelegate> listener = delegate())
        listener->brushesListUpdated(*this);
}

void BrushesManager::tellListFinishedLoading()
{
    if (std::shared_ptr<BrushesManagerDelegate> listener = delegate())
        listener->brushesListFinishedLoading(*this);
}

void BrushManagerSDKClientDelegate::DesignLibraryClientUpdate()
{
    manager_->tellListUpdated();
}

void BrushManagerSDKClientDelegate::DesignLibraryClientAllSupportedAssetsLoaded()
{
    manager_->tellListFinishedLoading();
}
