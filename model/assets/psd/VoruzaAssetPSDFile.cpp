/*
 * Moves a PSD file between a local composite and cloud storage. An asynchronous push or a pull
 * takes an image session and a storage session from the file's cloud, hands both to the transfer
 * code, and keeps the returned request so it can be cancelled or reprioritised until the
 * transfer's handler clears it. A transfer that ends without error is not yet a success: the
 * composite must still accept the push or resolve the pulled branch. One mutex guards the two
 * tracked requests and the making of the storage record, and it is released before a caller's
 * handler runs.
 */
#include "model/assets/psd/VoruzaAssetPSDFile.h"

#include "model/assets/VoruzaAssetFactoryRegistry.h"
#include "model/assets/psd/VoruzaImageSession.h"
#include "model/assets/psd/VoruzaPSDComposite.h"
#include "model/assets/psd/VoruzaPSDCompositeXfer.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Progress.h"
#include "platform/ui/Screen.h"

#include <cstdio>

namespace {

constexpr VoruzaCloudServiceType kStorageServiceType = 4;
// Previews and pulls go first; pushes run at normal priority.
constexpr long kPullPriority = 4;
constexpr long kPushPriority = 0;

// Both the domain and the code must match, so a code 4 from another domain is still an ordinary
// failure. A null error gives false.
bool isCancellation(const ns::ErrorPtr& error, const char* domain)
{
    return error && error->domain() == domain && error->code() == 4;
}

// "a/b/c.psd" gives "c.psd". A string with no slash comes back whole, and one that ends in a slash
// gives an empty name.
std::string lastPathComponent(const std::string& href)
{
    auto slash = href.find_last_of('/');
    return slash == std::string::npos ? href : href.substr(slash + 1);
}

// The other half of the split: "a/b/c.psd" gives "a/b". Both "c.psd" and "/c.psd" give an empty
// string.
std::string withoutLastPathComponent(const std::string& href)
{
    auto slash = href.find_last_of('/');
    return slash == std::string::npos ? std::string() : href.substr(0, slash);
}

// Cancels through the request's progress object and leaves the tracked pointer alone, since the
// transfer's handler clears that. Nothing happens when no request is tracked or when it has no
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

// A null item is allowed: the file then has just its type and parent set, with an empty name and
// no href taken over.
VoruzaAssetPSDFile::Ptr
VoruzaAssetPSDFile::initWithResourceItem(const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                         const std::shared_ptr<VoruzaStorageResourceCollection>& parent)
{
    auto file = std::make_shared<VoruzaAssetPSDFile>();
    file->setType(std::string(kVoruzaMimeTypeTamsor));
    file->parent_ = parent;
    if (item) {
        file->setHref(item->href());
        file->setEtag(item->etag());
        file->setMd5Hash(item->md5());
        file->name_ = item->name().value_or(std::string());
    }
    return file;
}

// The registry key is the same MIME type that initWithResourceItem sets on the file, so the two
// have to change together.
void VoruzaAssetPSDFile::registerAssetFactory()
{
    VoruzaAssetFactoryRegistry::registerFactory(
        kVoruzaMimeTypeTamsor,
        [](const std::shared_ptr<VoruzaStorageResourceItem>& item,
           const std::shared_ptr<VoruzaStorageResourceCollection>& parent) -> std::shared_ptr<VoruzaAssetFile> {
            return initWithResourceItem(item, parent);
        });
}

std::string VoruzaAssetPSDFile::name() const
{
    return name_;
}

std::shared_ptr<VoruzaStorageResourceItem> VoruzaAssetPSDFile::resourceItem()
{
    // The check and the creation share one lock, so two threads asking at once get the same record
    // instead of making one each. Without an href no record is made, and the result may be null.
    std::lock_guard lock(lock_);
    if (!asrItem() && href()) {
        auto item = VoruzaStorageResourceItem::resourceFromHref(*href());
        item->setName(name_);
        item->setEtag(etag());
        setAsrItem(item);
    }
    return asrItem();
}

// Null when the file has no cloud, and also when the cloud's session for this service is of
// another class, because the dynamic cast then yields null.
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

// At a screen scale of 2, 100 by 50.5 points becomes 200 by 101. The product is not rounded, so it
// can hold fractions of a pixel.
cg::Size VoruzaAssetPSDFile::scaledDimensions(cg::Size size)
{
    const double scale = ui::Screen::mainScreen()->scale();
    return cg::Size(size.width * scale, size.height * scale);
}

// Missing ids become words, so they can't be mistaken for a real id such as 0. Layer 12 with no
// comp, type 1 and a size of 99.8 by 50.2 gives "12_default_1_99-50".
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
    // The null cloud makes the other overload fall back to the manager's default cloud.
    return createWithPSDComposite(composite, overwriteExisting, nullptr, std::move(onProgress), std::move(onCompletion),
                                  std::move(onCancellation), std::move(onError));
}

VoruzaAssetPSDFile::Ptr VoruzaAssetPSDFile::createWithPSDComposite(
    const CompositePtr& composite, bool overwriteExisting, const std::shared_ptr<VoruzaCloud>& cloud,
    Progress progressBlock, AssetCompletion completionBlock, Cancellation cancellationBlock, Failure errorBlock)
{
    auto chosen = cloud ? cloud : VoruzaCloudManager::sharedManager()->defaultCloud();
    const std::string psdHref = composite ? composite->psdHref().value_or(std::string()) : std::string();
    // Name and parent folder both come from the composite's href: "docs/art.psd" gives an item
    // named "art.psd" in the collection "docs".
    auto item = VoruzaStorageResourceItem::resourceFromHref(psdHref);
    item->setName(lastPathComponent(psdHref));
    auto parent = VoruzaStorageResourceCollection::collectionFromHref(withoutLastPathComponent(psdHref));
    auto asset = initWithResourceItem(item, parent);
    // This has to come before the push, which looks up both of its sessions through this cloud as
    // it starts.
    asset->setCloud(chosen);
    // The push's own handler holds the asset strongly while it runs, so lock() still finds it
    // there even if the caller has dropped the returned pointer.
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

void VoruzaAssetPSDFile::pushPSDComposite(const CompositePtr& composite, bool overwriteExisting, Progress,
                                          CompositeCompletion onCompletion, Cancellation onCancellation,
                                          Failure onError)
{
    // Captured by the handler below, so the file lives until the transfer has reported, even if
    // all its other owners let go.
    auto self = shared_from_this();
    auto request = VoruzaPSDCompositeXfer::pushPSDComposite(
        composite, overwriteExisting, imageSession(), storageSession(), kPushPriority, nullptr,
        [self, composite, onCompletion, onCancellation, onError](bool, const ns::ErrorPtr& error) {
            RequestPtr request;
            {
                std::lock_guard lock(self->lock_);
                // Swapped out rather than reset, because the cancellation check further down still
                // needs the request. The lock ends with this block, so a caller's handler can use
                // the cancel and priority methods, which take the same non-recursive mutex,
                // without a deadlock.
                request.swap(self->pushPSDCompositeRequest_);
            }
            // Tested before the silent return below, so a cancellation that arrives as a network
            // error does reach onCancellation.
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
            // The composite can still refuse a push that was transferred without error. That
            // refusal goes to onError, and the save is not counted.
            ns::ErrorPtr acceptError;
            if (!composite->acceptPushWithError(&acceptError)) {
                if (onError)
                    onError(acceptError);
                return;
            }
            reportSave();
            if (onCompletion)
                onCompletion(composite);
        });
    std::lock_guard lock(lock_);
    pushPSDCompositeRequest_ = request;
}

// Gives its result as the return value and tracks no request, so cancelPushPSDCompositeRequest has
// no hold on it. Both steps write to the same withError, which therefore carries the error of
// whichever step returned false.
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

void VoruzaAssetPSDFile::pullPSDCompositeAt(const std::string& path, Progress, CompositeCompletion onCompletion,
                                            Cancellation onCancellation, Failure onError)
{
    auto self = shared_from_this();
    auto composite = VoruzaPSDComposite::compositeWithPSDHref(href(), path);
    auto request = VoruzaPSDCompositeXfer::pullPSDComposite(
        composite, imageSession(), storageSession(), kPullPriority, ns::OperationQueue::mainQueue(),
        [self, composite, onCompletion, onCancellation, onError](const VoruzaPSDCompositeXfer::BranchPtr&,
                                                                 const ns::ErrorPtr& error) {
            {
                std::lock_guard lock(self->lock_);
                // Cleared before the caller's handlers run. A handler may start another pull, and
                // a later reset would wipe that new request.
                self->pullPSDCompositeRequest_.reset();
            }
            if (isCancellation(error, VoruzaNetworkErrorDomain)) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            // A copy, because resolving the branch writes its own error into it. Resolving is
            // skipped when the transfer has already failed, so the transfer's error is the one
            // passed on.
            ns::ErrorPtr failure = error;
            if (!failure && composite->resolvePulledBranchWithError(&failure)) {
                if (onCompletion)
                    onCompletion(composite);
                return;
            }
            if (onError)
                onError(failure);
        });
    std::lock_guard lock(lock_);
    pullPSDCompositeRequest_ = request;
}

void VoruzaAssetPSDFile::pullMinimalPSDCompositeAt(const std::string& path, Progress, CompositeCompletion onCompletion,
                                                   Cancellation onCancellation, Failure onError)
{
    auto self = shared_from_this();
    auto composite = VoruzaPSDComposite::compositeWithPSDHref(href(), path);
    auto request = VoruzaPSDCompositeXfer::pullMinimalPSDComposite(
        composite, imageSession(), storageSession(), kPullPriority, ns::OperationQueue::mainQueue(),
        [self, composite, path, onCompletion, onCancellation, onError](const VoruzaPSDCompositeXfer::BranchPtr&,
                                                                       const ns::ErrorPtr& error) {
            {
                std::lock_guard lock(self->lock_);
                self->pullPSDCompositeRequest_.reset();
            }
            // A branch that doesn't resolve takes the same path as a failed transfer, so the
            // removal below covers both.
            ns::ErrorPtr failure = error;
            if (!failure && composite->resolvePulledBranchWithError(&failure)) {
                if (onCompletion)
                    onCompletion(composite);
                return;
            }
            // Nothing of a failed or cancelled pull is kept.
            ns::ErrorPtr removeError;
            // Removal is tried before the caller hears of the failure. If it doesn't work, that is
            // only logged, and the caller still gets the pull's own error.
            if (ns::FileManager::defaultManager()->fileExistsAtPath(path) &&
                !composite->removeLocalStorage(&removeError))
                ns::logWarning("psd: a failed pull's folder stays: " + path);
            // Wider than the full pull's test, which looks at the network domain alone: here a
            // code 4 from the asset domain is a cancellation too.
            if (isCancellation(failure, VoruzaAssetErrorDomain) || isCancellation(failure, VoruzaNetworkErrorDomain)) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            if (onError)
                onError(failure);
        });
    std::lock_guard lock(lock_);
    pullPSDCompositeRequest_ = request;
}

// Hands out a copy of the shared pointer made under the lock. The caller can then act on the
// request without holding the mutex, and the request stays alive even if the handler clears the
// field meanwhile.
VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::pullRequest() const
{
    std::lock_guard lock(lock_);
    return pullPSDCompositeRequest_;
}

VoruzaAssetPSDFile::RequestPtr VoruzaAssetPSDFile::pushRequest() const
{
    std::lock_guard lock(lock_);
    return pushPSDCompositeRequest_;
}

void VoruzaAssetPSDFile::cancelPullPSDCompositeRequest()
{
    cancelProgressOf(pullRequest());
}

void VoruzaAssetPSDFile::cancelPushPSDCompositeRequest()
{
    cancelProgressOf(pushRequest());
}

void VoruzaAssetPSDFile::changePSDCompositePullRequestPriority(long priority)
{
    // Once the handler has cleared the request there is nothing to change, and the call has no
    // effect.
    if (auto request = pullRequest())
        request->setPriority(priority);
}

void VoruzaAssetPSDFile::changePushPSDCompositeRequestPriority(long priority)
{
    if (auto request = pushRequest())
        request->setPriority(priority);
}

void VoruzaAssetPSDFile::getRenditionWithType(int, cg::Size, int, ProgressBlock, CompletionBlock, CancellationBlock,
                                              ErrorBlock onError)
{
    if (!onError)
        return;
    // Posted rather than called directly, so the handler doesn't run inside this call even when
    // the caller is already on the main thread.
    ns::dispatch::async(ns::dispatch::mainQueue(), [onError] {
        onError(ns::Error::create(VoruzaAssetErrorDomain, 0,
                                  ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                           ns::Value("A PSD file renders its layers, not itself")}})));
    });
}
