/*
 * Moves PSD composites to and from storage and fetches previews and layer renditions for one PSD
 * file. Each tracked operation starts a request, then calls beginTracking; its completion calls
 * endTracking before anything else and then tells the caller. Pull, push and preview have one slot
 * each under lock_, while renditions sit in a map by cache key under renditionsLock_; the two
 * locks are not held together. Renditions go through a shared cache, and the file's MD5 decides
 * whether a cached one still holds.
 */
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"

#include "model/assets/VoruzaAssetFactoryRegistry.h"
#include "model/assets/psd/imageservice/VoruzaImageOutputParameters.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/ui/kernel/Screen.h"

#include <cstdio>

namespace {

constexpr VoruzaCloudServiceType kStorageServiceType = 4;
// Previews and pulls go first; pushes run at normal priority.
constexpr long kPullPriority = 4;
constexpr long kPushPriority = 0;

// The same code in another domain is not a cancellation, so a caller that expects two domains has
// to ask twice. A nil error is not a cancellation either.
bool isCancellation(const ns::ErrorPtr& error, const char* domain)
{
    return error && error->domain() == domain && error->code() == 4;
}

// "a/b/c.psd" gives "c.psd", a string without a slash comes back whole, and one that ends in a
// slash gives an empty string.
std::string lastPathComponent(const std::string& href)
{
    auto slash = href.find_last_of('/');
    return slash == std::string::npos ? href : href.substr(slash + 1);
}

// "a/b/c.psd" gives "a/b"; both "c.psd" and "/c.psd" give an empty string.
std::string withoutLastPathComponent(const std::string& href)
{
    auto slash = href.find_last_of('/');
    return slash == std::string::npos ? std::string() : href.substr(0, slash);
}

// Cancels through the progress, not the request, which is why the push completion looks at the
// progress's flag as well as the request's. Does nothing for a null request or one without a
// progress.
void cancelProgressOf(const VoruzaAssetPSDFile::RequestPtr& request)
{
    if (request && request->progress())
        request->progress()->cancel();
}

void reportSave()
{
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypeProductSaves,
                                                   VoruzaAnalyticsShareTargetCirrane);
}

} // namespace

VoruzaAssetPSDFile::Ptr
VoruzaAssetPSDFile::initWithResourceItem(const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                         const std::shared_ptr<VoruzaStorageResourceCollection>& parent)
{
    auto file = std::make_shared<VoruzaAssetPSDFile>();
    file->parent_ = parent;
    file->setParentHref(parent ? parent->href() : std::nullopt);
    if (item)
        file->takeListedItem(item);
    // Set after the listed item has been taken in, so that this type wins over whatever the item
    // brought.
    file->setType(std::string(kVoruzaMimeTypeTamsor));
    return file;
}

// Makes the class known in two places: to the asset registry by media type, for items found in a
// listing, and to the unarchiver by class name, for saved records. It has to run before either
// lookup is made for a PSD file.
void VoruzaAssetPSDFile::registerAssetFactory()
{
    VoruzaAssetFactoryRegistry::registerFactory(
        kVoruzaMimeTypeTamsor,
        [](const std::shared_ptr<VoruzaStorageResourceItem>& item,
           const std::shared_ptr<VoruzaStorageResourceCollection>& parent) -> std::shared_ptr<VoruzaAssetFile> {
            return initWithResourceItem(item, parent);
        });
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

VoruzaAssetPSDFile::Ptr VoruzaAssetPSDFile::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto file = std::make_shared<VoruzaAssetPSDFile>();
    file->decodeFileKeys(coder);
    // Whatever the archive says, this class is the PSD media type.
    file->setType(std::string(kVoruzaMimeTypeTamsor));
    return file;
}

void VoruzaAssetPSDFile::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaAssetFile::encodeWithCoder(coder);
}

std::shared_ptr<VoruzaAsset> VoruzaAssetPSDFile::copy() const
{
    // The cast is unchecked and relies on the base copy making an object of this class. The parent
    // collection is then shared by both objects, not duplicated, and the running requests stay
    // with the original.
    auto other = std::static_pointer_cast<VoruzaAssetPSDFile>(VoruzaAssetFile::copy());
    other->parent_ = parent_;
    return other;
}

// Builds the item on first use from the href, name and etag, then keeps it. Testing and setting
// happen under lock_, so two threads do not each make one; the caller must therefore not hold
// lock_ already. Without an href no item is made and the result may be null.
std::shared_ptr<VoruzaStorageResourceItem> VoruzaAssetPSDFile::resourceItem()
{
    std::lock_guard lock(lock_);
    if (!asrItem() && href()) {
        auto item = VoruzaStorageResourceItem::resourceFromHref(*href());
        item->setName(name());
        item->setEtag(etag());
        setAsrItem(item);
    }
    return asrItem();
}

// Null both when the file has no cloud and when the cloud's session is of another type, so callers
// test just the result. storageSession works the same way.
std::shared_ptr<VoruzaImageSession> VoruzaAssetPSDFile::imageSession() const
{
    return cloud() ? std::dynamic_pointer_cast<VoruzaImageSession>(
                         cloud()->sessionForService(VoruzaImageSession::kServiceType))
                   : nullptr;
}

std::shared_ptr<VoruzaDCXTransferSessionProtocol> VoruzaAssetPSDFile::storageSession() const
{
    return cloud() ? std::dynamic_pointer_cast<VoruzaDCXTransferSessionProtocol>(
                         cloud()->sessionForService(kStorageServiceType))
                   : nullptr;
}

// Turns points into device pixels: at scale 2, 185 by 0 becomes 370 by 0. A zero side stays zero
// and so still marks the side left open.
cg::Size VoruzaAssetPSDFile::scaledDimensions(cg::Size size)
{
    const double scale = ui::Screen::mainScreen()->scale();
    return cg::Size{size.width * scale, size.height * scale};
}

// Takes a size already in pixels. Layer 5 with no layer comp, type 0 and 370 by 0 pixels gives
// "5_default_0_370-0". "none" and "default" keep a missing id apart from the id 0, and a width of
// 99.9 is written as 99, the same truncation the render request applies.
std::string VoruzaAssetPSDFile::cacheKeyForLayer(std::optional<long> layerId, std::optional<long> layerCompId, int type,
                                                 cg::Size size)
{
    // Truncated, not rounded: a key names the whole pixels asked for.
    return (layerId ? std::to_string(*layerId) : std::string("none")) + "_" +
           (layerCompId ? std::to_string(*layerCompId) : std::string("default")) + "_" + std::to_string(type) + "_" +
           std::to_string(static_cast<int>(size.width)) + "-" + std::to_string(static_cast<int>(size.height));
}

VoruzaAssetPSDFile::Ptr VoruzaAssetPSDFile::createWithPSDComposite(const CompositePtr& composite,
                                                                   bool overwriteExisting, Progress onProgress,
                                                                   AssetCompletion onCompletion,
                                                                   Cancellation onCancellation, Failure onError)
{
    // The null cloud makes the other overload fall back on the default cloud.
    return createWithPSDComposite(composite, overwriteExisting, nullptr, std::move(onProgress), std::move(onCompletion),
                                  std::move(onCancellation), std::move(onError));
}

// Builds the record from the composite's href alone: "a/b/c.psd" gives an item named "c.psd" in
// the collection "a/b". The record is returned while the push is still running, so holding it does
// not mean the file exists in storage; the completion block says that.
VoruzaAssetPSDFile::Ptr VoruzaAssetPSDFile::createWithPSDComposite(
    const CompositePtr& composite, bool overwriteExisting, const std::shared_ptr<VoruzaCloud>& cloud,
    Progress progressBlock, AssetCompletion completionBlock, Cancellation cancellationBlock, Failure errorBlock)
{
    auto chosen = cloud ? cloud : VoruzaCloudManager::sharedManager()->defaultCloud();
    const std::string psdHref = composite ? composite->psdHref().value_or(std::string()) : std::string();
    auto item = VoruzaStorageResourceItem::resourceFromHref(psdHref);
    item->setName(lastPathComponent(psdHref));
    auto parent = VoruzaStorageResourceCollection::collectionFromHref(withoutLastPathComponent(psdHref));
    auto asset = initWithResourceItem(item, parent);
    asset->setCloud(chosen);
    // The completion gets the record through a weak pointer, so the block does not own it. The
    // lock succeeds because the push completion that calls this block holds the record strongly.
    std::weak_ptr<VoruzaAssetPSDFile> weak = asset;
    asset->pushPSDComposite(
        composite, overwriteExisting, std::move(progressBlock),
        [weak, completionBlock](const CompositePtr&) {
            if (completionBlock)
                completionBlock(weak.lock());
        },
        std::move(cancellationBlock), std::move(errorBlock));
    asset->setCreationDate(std::chrono::system_clock::now());
    return asset;
}

// Starts the push and returns; the outcome comes through the blocks. The request is created first
// and tracked after it, so the completion may run before beginTracking, and the shared CallState
// is what lets the two agree in either order.
void VoruzaAssetPSDFile::pushPSDComposite(const CompositePtr& composite, bool overwriteExisting, Progress onProgress,
                                          CompositeCompletion onCompletion, Cancellation onCancellation,
                                          Failure onError)
{
    auto self = this->self<VoruzaAssetPSDFile>();
    auto call = std::make_shared<CallState>();
    auto request = VoruzaPSDCompositeXfer::pushPSDComposite(
        composite, overwriteExisting, imageSession(), storageSession(), kPushPriority, nullptr,
        [self, call, composite, onCompletion, onCancellation, onError](bool, const ns::ErrorPtr& error) {
            // Done before the outcome is examined, so the slot is free on each path and a caller's
            // block may start the next push. The result is null if the completion ran before the
            // request was tracked, hence the null test below.
            const RequestPtr request = self->endTracking(Call::Push, call);
            if (isCancellation(error, VoruzaNetworkErrorDomain)) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            // A push the caller cancelled ends without a word.
            if (request && (request->isCancelled() || (request->progress() && request->progress()->isCancelled())))
                return;
            if (error) {
                if (onError)
                    onError(error);
                return;
            }
            ns::ErrorPtr acceptError;
            // The upload alone is not success: the composite must also accept the push. If it
            // refuses, its error goes to the caller, and neither the analytics report nor the
            // completion follows.
            if (!composite->acceptPushWithError(&acceptError)) {
                if (onError)
                    onError(acceptError);
                return;
            }
            reportSave();
            if (onCompletion)
                onCompletion(composite);
        });
    beginTracking(Call::Push, call, request, onProgress);
}

// The direct form reports through its result and withError and creates no tracked request, so
// pushPSDCompositeRequest and the cancel method do not see it. As in the other form, the save is
// reported only once the composite has accepted the push.
bool VoruzaAssetPSDFile::pushPSDComposite(const CompositePtr& composite, bool overwriteExisting,
                                          ns::ErrorPtr* withError)
{
    if (!VoruzaPSDCompositeXfer::pushPSDComposite(composite, overwriteExisting, imageSession(), storageSession(),
                                                  kPushPriority, withError))
        return false;
    if (!composite->acceptPushWithError(withError))
        return false;
    reportSave();
    return true;
}

void VoruzaAssetPSDFile::pullPSDCompositeAt(const std::string& path, Progress onProgress,
                                            CompositeCompletion onCompletion, Cancellation onCancellation,
                                            Failure onError)
{
    // The completion holds the file and the composite, so both outlive a caller that lets go of
    // them during the pull.
    auto self = this->self<VoruzaAssetPSDFile>();
    auto call = std::make_shared<CallState>();
    auto composite = VoruzaPSDComposite::compositeWithPSDHref(href(), path);
    auto request = VoruzaPSDCompositeXfer::pullPSDComposite(
        composite, imageSession(), storageSession(), kPullPriority, ns::OperationQueue::mainQueue(),
        [self, call, composite, onCompletion, onCancellation, onError](const VoruzaPSDCompositeXfer::BranchPtr&,
                                                                       const ns::ErrorPtr& error) {
            self->endTracking(Call::Pull, call);
            if (isCancellation(error, VoruzaNetworkErrorDomain)) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            ns::ErrorPtr failure = error;
            // The pulled branch is resolved only when the transfer brought no error. A failed
            // resolve writes its own error into failure, so the single call at the end serves both
            // kinds of failure.
            if (!failure && composite->resolvePulledBranchWithError(&failure)) {
                if (onCompletion)
                    onCompletion(composite);
                return;
            }
            if (onError)
                onError(failure);
        });
    beginTracking(Call::Pull, call, request, onProgress);
}

// Runs like the full pull but clears up after itself: on failure or cancellation the folder at the
// path is removed. The full pull leaves what it fetched in place.
void VoruzaAssetPSDFile::pullMinimalPSDCompositeAt(const std::string& path, Progress onProgress,
                                                   CompositeCompletion onCompletion, Cancellation onCancellation,
                                                   Failure onError)
{
    auto self = this->self<VoruzaAssetPSDFile>();
    auto call = std::make_shared<CallState>();
    auto composite = VoruzaPSDComposite::compositeWithPSDHref(href(), path);
    auto request = VoruzaPSDCompositeXfer::pullMinimalPSDComposite(
        composite, imageSession(), storageSession(), kPullPriority, ns::OperationQueue::mainQueue(),
        [self, call, composite, path, onCompletion, onCancellation, onError](const VoruzaPSDCompositeXfer::BranchPtr&,
                                                                             const ns::ErrorPtr& error) {
            self->endTracking(Call::Pull, call);
            ns::ErrorPtr failure = error;
            if (!failure && composite->resolvePulledBranchWithError(&failure)) {
                if (onCompletion)
                    onCompletion(composite);
                return;
            }
            // Nothing of a failed or cancelled pull is kept.
            ns::ErrorPtr removeError;
            // Removal comes before the caller's blocks run. Otherwise a block that starts a new
            // pull into the same path could have the new files deleted under it. A folder that
            // cannot be removed is logged and does not replace the pull's own error.
            if (ns::FileManager::defaultManager()->fileExistsAtPath(path) &&
                !composite->removeLocalStorage(&removeError))
                ns::logWarning("psd: a failed pull's folder stays: " + path);
            // Tests failure, not error, so a cancellation that comes out of resolving the branch
            // counts as well, and accepts it from the asset domain as well as the network domain.
            if (isCancellation(failure, VoruzaAssetErrorDomain) || isCancellation(failure, VoruzaNetworkErrorDomain)) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            if (onError)
                onError(failure);
        });
    beginTracking(Call::Pull, call, request, onProgress);
}

// Returns a shared pointer copied under lock_, so the request stays valid for the caller even if
// the call ends and the slot is cleared a moment later. Null when no call of that kind is tracked.
VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::trackedRequest(Call kind) const
{
    std::lock_guard lock(lock_);
    return tracked_[int(kind)].request;
}

VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::previewPSDCompositeRequest() const
{
    return trackedRequest(Call::Preview);
}

VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::pullPSDCompositeRequest() const
{
    return trackedRequest(Call::Pull);
}

VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::pushPSDCompositeRequest() const
{
    return trackedRequest(Call::Push);
}

void VoruzaAssetPSDFile::cancelPullPSDCompositeRequest()
{
    // The lock is released before cancelling, so a completion or observer set off by the cancel
    // can take lock_ itself.
    cancelProgressOf(pullPSDCompositeRequest());
}

void VoruzaAssetPSDFile::cancelPushPSDCompositeRequest()
{
    cancelProgressOf(pushPSDCompositeRequest());
}

void VoruzaAssetPSDFile::changePSDCompositePullRequestPriority(long priority)
{
    // Without a tracked pull the new priority is dropped, not remembered for the next one.
    if (auto request = pullPSDCompositeRequest())
        request->setPriority(priority);
}

void VoruzaAssetPSDFile::changePushPSDCompositeRequestPriority(long priority)
{
    if (auto request = pushPSDCompositeRequest())
        request->setPriority(priority);
}

namespace {

constexpr VoruzaCommonCacheOptions kStoreOptions = VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk;
constexpr VoruzaCommonCacheOptions kLookupOptions = VoruzaCommonCacheOptionMemory;

// An absent number becomes a null value, which keeps "no layer" or "no comp" apart from the id 0
// in a request.
ns::Value valueOf(std::optional<long> number)
{
    return number ? ns::Value(*number) : ns::Value();
}

// Used for single files and for the preview's whole folder. A missing path is fine, since a
// request may end before anything was written, and a failed removal is only logged because the
// caller's result does not depend on it.
void removeQuietly(const std::string& path)
{
    ns::ErrorPtr error;
    auto files = ns::FileManager::defaultManager();
    if (files->fileExistsAtPath(path) && !files->removeItemAtPath(path, &error))
        ns::logWarning("psd: a temporary file stays: " + path);
}

} // namespace

// Refuses new rendition work once the process holds a quarter or more of physical memory: with 4
// GB the limit is 1 GB, and exactly 1 GB is already too much. Nil means the work may go ahead.
ns::ErrorPtr VoruzaAssetPSDFile::memoryPressureError()
{
    if (double(ns::residentMemory()) < 0.25 * double(ns::physicalMemory()))
        return nullptr;
    return VoruzaStorageErrorUtils::ErrorWithCode(9, VoruzaAssetErrorDomain,
                                                  "Could not complete operation because of memory pressure");
}

// Must stay in step with extensionForRenditionType. A type without a case falls to PNG in both, so
// the media type asked for and the suffix of the file that receives it agree.
std::string VoruzaAssetPSDFile::mediaTypeForRenditionType(int type)
{
    switch (type) {
    case kRenditionJPEG:
        return "image/jpeg";
    case kRenditionGIF:
        return "image/gif";
    case kRenditionTIFF:
        return "image/tiff";
    default:
        return "image/png";
    }
}

std::string VoruzaAssetPSDFile::extensionForRenditionType(int type)
{
    switch (type) {
    case kRenditionJPEG:
        return "jpeg";
    case kRenditionGIF:
        return "gif";
    case kRenditionTIFF:
        return "tiff";
    default:
        return "png";
    }
}

std::optional<std::string> VoruzaAssetPSDFile::createLayerRenditionTmpDir()
{
    // Static, so shared by the objects of this class: the test for the folder and its creation
    // form one step even when two files ask for it at once.
    static std::mutex folderLock;
    std::lock_guard lock(folderLock);
    auto files = ns::FileManager::defaultManager();
    const std::string folder = files->temporaryDirectory() + "/PSDLayerRenditionTemp";
    ns::ErrorPtr error;
    if (!files->fileExistsAtPath(folder) && !files->createDirectoryAtPath(folder, true, &error)) {
        ns::logWarning("psd: no rendition folder: " + folder);
        return std::nullopt;
    }
    return folder;
}

// Makes up a path but does not create the file; the image service writes it later. The UUID keeps
// requests that run together apart in the shared folder. Nil when the folder cannot be made.
std::optional<std::string> VoruzaAssetPSDFile::createLayerRenditionTmpFileWithExtension(const std::string& extension)
{
    auto folder = createLayerRenditionTmpDir();
    if (!folder)
        return std::nullopt;
    return *folder + "/temp" + VoruzaStorageUtils::generateUuid() + "." + extension;
}

// The size in the key comes from the layer's shape, not from the batch's size argument: 185 points
// wide for a wide or square layer, 105 points high for a tall one. At scale 2, a 400 by 300 layer
// ends in "370-0" and a 300 by 400 layer in "0-210". getRenditionForLayer finds such an entry when
// it is asked for the same thumbnail size.
std::string VoruzaAssetPSDFile::batchKeyForLayer(const VoruzaPSDLayerNode& layer, std::optional<long> layerCompId,
                                                 int type)
{
    const cg::Rect bounds = layer.bounds();
    const cg::Size thumbnail = bounds.width() >= bounds.height() ? cg::Size{185, 0} : cg::Size{0, 105};
    const ns::Value id = layer.layerId();
    return cacheKeyForLayer(id.isNull() ? std::nullopt : std::optional<long>(long(id.integerValue())), layerCompId,
                            type, scaledDimensions(thumbnail));
}

// Looks for the data alone and does not compare the MD5 kept with it; that check belongs to
// getRenditionForLayer.
bool VoruzaAssetPSDFile::isCachedForKey(const std::string& key)
{
    return VoruzaCommonCache::sharedCache()
        ->getDataFromGUID(cacheGUID(), key, kLookupOptions, VoruzaStorageSessionCacheID)
        .has_value();
}

// Caches the image first and then a record of the file version it was made from. Nil data is
// ignored without an error, and a failure of either write goes to the error block if there is one.
void VoruzaAssetPSDFile::storeRendition(const std::optional<ns::Data>& data, const std::string& key,
                                        const Failure& onError)
{
    if (!data)
        return;
    auto cache = VoruzaCommonCache::sharedCache();
    const std::string guid = cacheGUID();
    ns::ErrorPtr error;
    if (!cache->addData(data, guid, key, kStoreOptions, VoruzaStorageSessionCacheID, &error)) {
        if (onError)
            onError(error);
        return;
    }
    // Without an MD5 there is nothing to compare later, so no version record is written.
    if (!md5Hash())
        return;
    // One record under kModifiedDataKey stands for the file's whole set of renditions, not for the
    // single key. The lookup compares just the MD5 in it. The date is held in seconds with
    // milliseconds as the fraction: 1500 ms becomes 1.5.
    auto version = ns::Dictionary::create();
    version->setObject(ns::Value(*md5Hash()), "md5");
    version->setObject(modificationDate() ? ns::Value(double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 modificationDate()->time_since_epoch())
                                                                 .count()) /
                                                      1000.0)
                                          : ns::Value(),
                       "modified");
    version->setObject(etag() ? ns::Value(*etag()) : ns::Value(), "etag");
    if (!cache->addDictionary(version, guid, std::string(kModifiedDataKey), kStoreOptions, VoruzaStorageSessionCacheID,
                              &error) &&
        onError)
        onError(error);
}

// Has the service write a JSON description into a temporary folder, parses it into a preview and
// deletes the folder before telling the caller. Once the request has been sent, the outcome comes
// on the main queue.
void VoruzaAssetPSDFile::getPreviewWithAppliedLayerCompId(std::optional<long> layerCompId, Progress onProgress,
                                                          PreviewCompletion onCompletion, Cancellation onCancellation,
                                                          Failure onError)
{
    auto files = ns::FileManager::defaultManager();
    // A folder of its own: two previews at once never share (or delete) each other's file.
    const std::string folder = files->temporaryDirectory() + "/psd" + VoruzaStorageUtils::generateUuid();
    ns::ErrorPtr folderError;
    if (!files->createDirectoryAtPath(folder, true, &folderError))
        ns::logWarning("psd: no preview folder: " + folder);
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->path = folder + "/preview.json";
    auto session = imageSession();
    // Nothing has been sent yet, so the folder is removed here. The error is put on the main
    // queue, so a caller on that queue hears it after this method has returned.
    if (!session || !href()) {
        removeQuietly(folder);
        if (onError)
            ns::dispatch::async(ns::dispatch::mainQueue(), [onError] {
                onError(VoruzaStorageErrorUtils::ErrorWithCode(0, VoruzaAssetErrorDomain,
                                                               "The PSD file has no image service or href"));
            });
        return;
    }
    auto self = this->self<VoruzaAssetPSDFile>();
    const std::string name = this->name();
    auto call = std::make_shared<CallState>();
    auto request = session->describePSD(VoruzaStorageResourceItem::resourceFromHref(*href()), valueOf(layerCompId),
                                        output, kPullPriority, ns::OperationQueue::mainQueue(),
                                        [self, folder, name, call, onCompletion, onCancellation,
                                         onError](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
                                            self->endTracking(Call::Preview, call);
                                            std::shared_ptr<VoruzaPSDPreview> preview;
                                            ns::ErrorPtr failure = error;
                                            // The description is parsed only for a result without
                                            // an error, and it must happen before the folder is
                                            // removed, since the JSON lies inside it. A parse
                                            // failure lands in failure and is passed on below.
                                            if (!isCancellation(error, VoruzaNetworkErrorDomain) && result && !error)
                                                preview = VoruzaPSDPreview::psdPreviewFromFile(folder + "/preview.json",
                                                                                               name, &failure);
                                            removeQuietly(folder);
                                            if (isCancellation(error, VoruzaNetworkErrorDomain)) {
                                                if (onCancellation)
                                                    onCancellation();
                                            } else if (preview) {
                                                if (onCompletion)
                                                    onCompletion(preview);
                                            } else if (onError) {
                                                onError(failure);
                                            }
                                        });
    beginTracking(Call::Preview, call, request, onProgress);
}

// Names the image in memory, not the cached data: the key joins the base class's rendition key,
// made from the size in points, with the layer key, made from pixels.
std::string VoruzaAssetPSDFile::layerRenditionImageKey(std::optional<long> layerId, std::optional<long> layerCompId,
                                                       int type, cg::Size size)
{
    return "psd-layer:" + renditionImageKey(type, size, 0) + ":" +
           cacheKeyForLayer(layerId, layerCompId, type, scaledDimensions(size));
}

// Answers from the cache when the data is there and the file's MD5 still matches the one stored
// with it, and otherwise asks the service. The returned key is also the name under which
// cancelLayerRenditionRequest and changeLayerRenditionRequestPriority look for the request. It is
// returned even when memory pressure stops the work.
std::string VoruzaAssetPSDFile::getRenditionForLayer(std::optional<long> layerId, std::optional<long> layerCompId,
                                                     int type, cg::Size size, long priority, Progress onProgress,
                                                     RenditionCompletion onCompletion, Cancellation onCancellation,
                                                     Failure onError)
{
    const std::string key = cacheKeyForLayer(layerId, layerCompId, type, scaledDimensions(size));
    if (auto pressure = memoryPressureError()) {
        if (onError)
            onError(pressure);
        return key;
    }
    auto self = this->self<VoruzaAssetPSDFile>();
    // One block serves three cases: no cached data, no version record, and a record with another
    // MD5. It holds the file strongly, because the lookups finish after this method has returned.
    auto fetch = [self, layerId, layerCompId, type, size, key, priority, onProgress, onCompletion, onCancellation,
                  onError] {
        self->fetchLayerFromServer(layerId, layerCompId, type, size, key, priority, onProgress, onCompletion,
                                   onCancellation, onError);
    };
    auto cache = VoruzaCommonCache::sharedCache();
    const std::string guid = cacheGUID();
    ns::ErrorPtr lookupError;
    const bool looked = cache->getDataFromGUID(
        guid, key, kLookupOptions, VoruzaStorageSessionCacheID,
        [self, guid, fetch, onCompletion, onError](const ns::Data& data, VoruzaCommonCacheHitLocation) {
            auto cache = VoruzaCommonCache::sharedCache();
            ns::ErrorPtr versionError;
            const bool lookedUp = cache->getDictionaryFromGUID(
                guid, std::string(kModifiedDataKey), kLookupOptions, VoruzaStorageSessionCacheID,
                [self, guid, data, fetch, onCompletion](const ns::DictionaryPtr& version,
                                                        VoruzaCommonCacheHitLocation) {
                    const ns::Value& md5 = version ? version->objectForKey("md5") : ns::Value();
                    // Both sides must have an MD5. A record without a string there, or a file
                    // whose own MD5 is unknown, counts as stale and leads to a new fetch, not to a
                    // possibly outdated image.
                    if (md5.string() && self->md5Hash() && *md5.string() == *self->md5Hash()) {
                        if (onCompletion)
                            onCompletion(data, true);
                        return;
                    }
                    // Made from another version of the file: none of its renditions holds.
                    ns::ErrorPtr removeError;
                    // The whole set goes, since the version record covers all of it. It is cleared
                    // before the fetch starts, so the fresh rendition stored later is not swept
                    // away with the old ones.
                    if (!VoruzaCommonCache::sharedCache()->removeSetWithGUID(guid, VoruzaStorageSessionCacheID,
                                                                             &removeError))
                        ns::logWarning("psd: stale renditions stay cached for " + guid);
                    fetch();
                },
                ns::OperationQueue::mainQueue(), fetch, ns::OperationQueue::mainQueue(), &versionError);
            // The lookup could not be started, so its blocks will not report and the error has to
            // be passed on here.
            if (!lookedUp && onError)
                onError(versionError);
        },
        ns::OperationQueue::mainQueue(), fetch, ns::OperationQueue::mainQueue(), &lookupError);
    if (!looked && onError)
        onError(lookupError);
    return key;
}

// Renders one layer into a temporary file, hands the data to the caller and then caches it under
// the key. It is reached from the cache lookups, which have already decided that the cached copy
// will not do.
void VoruzaAssetPSDFile::fetchLayerFromServer(std::optional<long> layerId, std::optional<long> layerCompId, int type,
                                              cg::Size size, const std::string& key, long priority, Progress onProgress,
                                              RenditionCompletion onCompletion, Cancellation onCancellation,
                                              Failure onError)
{
    const cg::Size pixels = scaledDimensions(size);
    auto file = createLayerRenditionTmpFileWithExtension(extensionForRenditionType(type));
    auto session = imageSession();
    if (!file || !session) {
        if (onError)
            onError(VoruzaStorageErrorUtils::ErrorWithCode(0, VoruzaAssetErrorDomain,
                                                           "No rendition file or image service"));
        return;
    }
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->paths = ns::Dictionary::create({{"path", ns::Value(*file)}});
    output->mediaRange = mediaTypeForRenditionType(type);
    // The service is given one side and the other stays null. At scale 2, a size of 200 by 100
    // points asks for width 400, while 0 by 105 asks for height 210.
    const bool wide = pixels.width >= pixels.height;
    auto self = this->self<VoruzaAssetPSDFile>();
    const std::string path = *file;
    auto call = std::make_shared<CallState>();
    auto request = session->render(
        resourceItem(), valueOf(layerId), ns::Value(), ns::Value(), wide ? ns::Value(long(pixels.width)) : ns::Value(),
        wide ? ns::Value() : ns::Value(long(pixels.height)), 1, ns::Value(), ns::Value(), valueOf(layerCompId),
        ns::Value(), std::nullopt, 0, output, priority, ns::OperationQueue::mainQueue(),
        [self, key, path, call, onCompletion, onCancellation, onError](const VoruzaImageOperation::Ptr& result,
                                                                       const ns::ErrorPtr& error) {
            // Comes first so that the entry is gone from the map before the caller's block runs,
            // which may ask for the same key again.
            self->endTrackingRendition(key, call);
            if (isCancellation(error, VoruzaNetworkErrorDomain)) {
                removeQuietly(path);
                if (onCancellation)
                    onCancellation();
                return;
            }
            if (!result) {
                removeQuietly(path);
                if (onError)
                    onError(error);
                return;
            }
            // The file is read into memory before it is deleted. The caller gets the data, marked
            // false for not cached, before it is written to the cache, so the image does not wait
            // for that write.
            auto data = ns::Data::dataWithContentsOfFile(path);
            if (onCompletion)
                onCompletion(data, false);
            removeQuietly(path);
            self->storeRendition(data, key, onError);
        });
    // Only a call with a progress block is entered under its key.
    if (onProgress)
        beginTrackingRendition(key, call, request, onProgress);
}

// Fills the cache for many layers with a single request and passes no images to the caller, who
// fetches them afterwards by key. The request is returned instead of being tracked, so a caller
// that may want to cancel must keep it. Null means that nothing was sent.
VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::getRenditionForLayers(const LayerList& layers,
                                                                         std::optional<long> layerCompId, int type,
                                                                         cg::Size size, long priority, Progress,
                                                                         BatchCompletion onCompletion,
                                                                         Cancellation onCancellation, Failure onError)
{
    if (auto pressure = memoryPressureError()) {
        if (onError)
            onError(pressure);
        return nullptr;
    }
    LayerList wanted;
    // Null layers are dropped and layers already cached are left out. If none remain, the
    // completion runs at once on the calling thread, so an empty list counts as success.
    for (const auto& layer : layers)
        if (layer && !isCachedForKey(batchKeyForLayer(*layer, layerCompId, type)))
            wanted.push_back(layer);
    if (wanted.empty()) {
        if (onCompletion)
            onCompletion(true);
        return nullptr;
    }
    auto session = imageSession();
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->paths = ns::Dictionary::create();
    output->mediaRange = mediaTypeForRenditionType(type) + "; multipart/mixed";
    std::vector<ns::Value> ids;
    std::vector<std::string> paths;
    for (const auto& layer : wanted) {
        auto file = createLayerRenditionTmpFileWithExtension(extensionForRenditionType(type));
        if (!file || !session) {
            // A batch is not sent in part: if one layer gets no path, those made up before it are
            // cleared and the whole call ends with one error.
            for (const auto& made : paths)
                removeQuietly(made);
            if (onError)
                onError(VoruzaStorageErrorUtils::ErrorWithCode(0, VoruzaAssetErrorDomain,
                                                               "No rendition file or image service"));
            return nullptr;
        }
        // The path is filed under the layer's id written as text, for example "5", which ties each
        // output file to its layer. ids and paths grow together with wanted, so one index means
        // the same layer in the three lists.
        output->paths->setObject(ns::Value(*file), std::to_string(layer->layerId().integerValue()));
        ids.push_back(layer->layerId());
        paths.push_back(*file);
    }
    const cg::Size pixels = scaledDimensions(size);
    const bool wide = pixels.width >= pixels.height;
    auto self = this->self<VoruzaAssetPSDFile>();
    return session->render(resourceItem(), ns::Value(), ns::Value(), ns::Value(),
                           wide ? ns::Value(long(pixels.width)) : ns::Value(),
                           wide ? ns::Value() : ns::Value(long(pixels.height)), 1, ns::Value(), ns::Value(),
                           valueOf(layerCompId), ns::Value(), ids, 1, output, priority, ns::OperationQueue::mainQueue(),
                           [self, wanted, paths, layerCompId, type, onCompletion, onCancellation,
                            onError](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
                               // Cancelled and failed batches both delete their files first, and
                               // then differ only in which block is told.
                               if (isCancellation(error, VoruzaNetworkErrorDomain) || !result) {
                                   for (const auto& path : paths)
                                       removeQuietly(path);
                                   if (isCancellation(error, VoruzaNetworkErrorDomain)) {
                                       if (onCancellation)
                                           onCancellation();
                                   } else if (onError) {
                                       onError(error);
                                   }
                                   return;
                               }
                               // Relies on paths[i] belonging to wanted[i]. storeRendition skips
                               // nil data, so one layer without an image does not keep the others
                               // out of the cache, and the completion still reports true.
                               for (std::size_t i = 0; i < wanted.size(); ++i) {
                                   auto data = ns::Data::dataWithContentsOfFile(paths[i]);
                                   removeQuietly(paths[i]);
                                   self->storeRendition(data, batchKeyForLayer(*wanted[i], layerCompId, type), onError);
                               }
                               if (onCompletion)
                                   onCompletion(true);
                           });
}

void VoruzaAssetPSDFile::addObserver(const void* observer, const std::shared_ptr<ns::Progress>& progress)
{
    if (!progress)
        return;
    // Weak, so a progress that outlives the file neither keeps it alive nor calls into a dead
    // object; a change that arrives after that is dropped.
    std::weak_ptr<VoruzaAssetPSDFile> weak = weakSelf<VoruzaAssetPSDFile>();
    progress->addObserver(observer, "fractionCompleted", [weak](const std::string&, ns::Object& object) {
        auto self = weak.lock();
        if (auto* changed = dynamic_cast<ns::Progress*>(&object); self && changed)
            self->progressDidChange(*changed);
    });
}

// Takes lock_, so it must not be called with that lock held. endTracking, which holds it already,
// goes to removeObserverLocked instead.
void VoruzaAssetPSDFile::removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& progress)
{
    if (!progress)
        return;
    std::lock_guard lock(lock_);
    removeObserverLocked(observer, *progress);
}

void VoruzaAssetPSDFile::removeObserverLocked(const void* observer, ns::Progress& progress)
{
    progress.removeObserver(observer, "fractionCompleted");
}

// Finds whose progress moved by comparing object identity, first in the three slots and then in
// the rendition map. The locks are taken one after the other, not nested, and the handler is
// copied out so that it runs with neither held.
void VoruzaAssetPSDFile::progressDidChange(const ns::Progress& progress)
{
    const auto carries = [&](const RequestPtr& request) { return request && request->progress().get() == &progress; };
    Progress handler;
    {
        std::lock_guard lock(lock_);
        for (Call kind : {Call::Pull, Call::Push, Call::Preview})
            if (carries(tracked_[int(kind)].request)) {
                handler = tracked_[int(kind)].progressBlock;
                break;
            }
    }
    if (!handler) {
        std::lock_guard lock(renditionsLock_);
        for (const auto& [key, entry] : layerRenditionRequests_)
            if (carries(entry.first.request)) {
                handler = entry.first.progressBlock;
                break;
            }
    }
    // A progress of no tracked call: the base class observes nothing.
    if (!handler)
        return;
    // The number is read here, on the notifying thread, and captured by value, because the
    // progress reference may no longer be valid when the main queue gets to the block.
    const double fraction = progress.fractionCompleted();
    ns::dispatch::async(ns::dispatch::mainQueue(), [handler, fraction] { handler(fraction); });
}

// Enters a started request into its slot, unless the completion has already run: then ended is set
// and a late entry would stay in the slot with nobody left to clear it.
void VoruzaAssetPSDFile::beginTracking(Call kind, const std::shared_ptr<CallState>& call, const RequestPtr& request,
                                       const Progress& onProgress)
{
    std::lock_guard lock(lock_);
    if (call->ended || !request)
        return;
    call->request = request;
    // A newer call of the same kind takes over the slot. The older request runs on, but cancel,
    // priority changes and progress reports now follow the newer one.
    tracked_[int(kind)] = Tracked{request, onProgress};
    if (onProgress && request->progress()) {
        addObserver(this, request->progress());
        // Recorded in the call, not in the slot, so endTracking removes the observer even after a
        // newer call has taken the slot.
        call->observed = true;
    }
}

// Marks the call as ended under the same lock beginTracking uses, so whichever comes second sees
// what the first did. Returns the call's own request, or null if it was not tracked.
VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::endTracking(Call kind, const std::shared_ptr<CallState>& call)
{
    std::lock_guard lock(lock_);
    call->ended = true;
    if (call->observed)
        removeObserverLocked(this, *call->request->progress());
    Tracked& slot = tracked_[int(kind)];
    // Clears the slot only if it still holds this call's request; if pull B has replaced pull A,
    // the end of A leaves B's entry alone.
    if (call->request && slot.request == call->request)
        slot = Tracked{};
    return call->request;
}

// The counterpart of beginTracking for renditions, with the entry stored under its cache key. The
// CallState is stored too, since the key alone cannot tell two calls for the same image apart.
void VoruzaAssetPSDFile::beginTrackingRendition(const std::string& key, const std::shared_ptr<CallState>& call,
                                                const RequestPtr& request, const Progress& onProgress)
{
    std::lock_guard lock(renditionsLock_);
    if (call->ended || !request)
        return;
    call->request = request;
    // Stored before the observer is added, so the first change of the progress finds its handler
    // in the map.
    layerRenditionRequests_[key] = {Tracked{request, onProgress}, call};
    if (request->progress()) {
        addObserver(this, request->progress());
        call->observed = true;
    }
}

void VoruzaAssetPSDFile::endTrackingRendition(const std::string& key, const std::shared_ptr<CallState>& call)
{
    RequestPtr request;
    {
        std::lock_guard lock(renditionsLock_);
        call->ended = true;
        if (call->observed)
            request = call->request;
        auto found = layerRenditionRequests_.find(key);
        // A later call for the same key keeps its entry.
        if (found != layerRenditionRequests_.end() && found->second.second == call)
            layerRenditionRequests_.erase(found);
    }
    // Done after renditionsLock_ is released, because removeObserver takes lock_. Keeping the two
    // apart rules out a deadlock from threads taking them in opposite order.
    if (request)
        removeObserver(this, request->progress());
}

// Gives a copy made under the lock, so the caller can walk through it while requests come and go;
// entries may have ended by the time they are read.
std::map<std::string, VoruzaAssetPSDFile::RequestPtr> VoruzaAssetPSDFile::layerRenditionRequests()
{
    std::map<std::string, RequestPtr> requests;
    std::lock_guard lock(renditionsLock_);
    for (const auto& [key, entry] : layerRenditionRequests_)
        requests.emplace(key, entry.first.request);
    return requests;
}

// Null for a key with no tracked request, which makes cancelling or reprioritising such a key do
// nothing.
VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::trackedRendition(const std::string& key)
{
    std::lock_guard lock(renditionsLock_);
    auto found = layerRenditionRequests_.find(key);
    return found == layerRenditionRequests_.end() ? nullptr : found->second.first.request;
}

void VoruzaAssetPSDFile::cancelLayerRenditionRequest(const std::string& key)
{
    cancelProgressOf(trackedRendition(key));
}

void VoruzaAssetPSDFile::changeLayerRenditionRequestPriority(const std::string& key, long priority)
{
    // The priority is set on a copied pointer after the lock is released, so the request stays
    // alive even if its entry is erased meanwhile.
    if (auto request = trackedRendition(key))
        request->setPriority(priority);
}
