/*
 * Starts the creation of a document by the image service and hands back its record before the
 * service has answered. create checks the name and builds the record, internalCreate sends the
 * request, and the completion block chooses which of the caller's blocks to run. Meanwhile the
 * request and the progress block are kept under requestMutex_, where creationProgressDidChange
 * picks them up on each change of the fraction. The completion clears both before it calls the
 * caller, so progress that arrives later is dropped.
 */
#include "model/assets/psd/files/VoruzaAssetLinovarFile.h"

#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/psd/imageservice/VoruzaImageOutputParameters.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

namespace {

constexpr long kCreatePriority = 4;
// Output disposition 2: the service writes the document to the storage location.
constexpr long kDispositionLocation = 2;

bool reportsCancelled(const std::shared_ptr<VoruzaNetworkHTTPRequest>& request)
{
    // Cancelling the progress counts as much as cancelling the request itself, and a request
    // without a progress is judged by its own flag alone.
    return request && (request->isCancelled() || (request->progress() && request->progress()->isCancelled()));
}

} // namespace

VoruzaAssetLinovarFile::Ptr VoruzaAssetLinovarFile::create(const std::string& name,
                                                           const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                                                           const Images& withImages, bool overwrite,
                                                           ProgressBlock onProgress, LinovarCompletion onCompletion,
                                                           CancellationBlock onCancellation, ErrorBlock onError)
{
    const auto escaped = validateAssetName(name, onError);
    if (!escaped)
        return nullptr;
    // Without a folder or without its href the path is built from an empty string, so the name
    // stands alone.
    const std::string folderHref = inFolder && inFolder->href() ? *inFolder->href() : std::string();
    auto item = VoruzaStorageResourceItem::resourceFromHref(ns::path::appendingComponent(folderHref, *escaped));
    item->setName(*escaped);
    auto file = std::make_shared<VoruzaAssetLinovarFile>();
    auto parent = inFolder ? inFolder->resourceCollection() : nullptr;
    file->setParentHref(parent ? parent->href() : std::nullopt);
    file->takeListedItem(item);
    if (inFolder)
        file->setCloud(inFolder->cloud());
    return file->internalCreate(name, inFolder, withImages, overwrite, std::move(onProgress), std::move(onCompletion),
                                std::move(onCancellation), std::move(onError));
}

VoruzaAssetLinovarFile::Ptr VoruzaAssetLinovarFile::internalCreate(const std::string& name,
                                                                   const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                                                                   const Images& withImages, bool overwrite,
                                                                   ProgressBlock onProgress,
                                                                   LinovarCompletion onCompletion,
                                                                   CancellationBlock onCancellation, ErrorBlock onError)
{
    // The completion block captures this strong reference, which keeps the record alive until the
    // service answers even if the caller drops it.
    auto self = this->self<VoruzaAssetLinovarFile>();
    auto cloud = inFolder ? inFolder->cloud() : nullptr;
    auto session =
        cloud
            ? std::dynamic_pointer_cast<VoruzaImageSession>(cloud->sessionForService(VoruzaImageSession::kServiceType))
            : nullptr;
    // No folder, no cloud and a session of another type all end here. The error block is told on
    // the calling thread, before this method returns, and the caller still gets the record.
    if (!session) {
        if (onError)
            onError(noCloudError());
        return self;
    }
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = kDispositionLocation;
    // inFolder cannot be null from here on, because the session was reached through its cloud.
    output->location = ns::path::appendingComponent(inFolder->href() ? *inFolder->href() : std::string(), name);
    output->overwrite = overwrite;
    // Noted now because onProgress is moved away further down, while the completion still has to
    // know whether an observer was added.
    const bool observed = bool(onProgress);
    // The answer comes on the main queue, so never before the request is stored below.
    auto request = session->createLN(
        output, withImages, kCreatePriority, ns::OperationQueue::mainQueue(),
        [self, observed, onCompletion, onCancellation, onError](const VoruzaImageOperation::Ptr& operation,
                                                                const ns::ErrorPtr& error) {
            std::shared_ptr<VoruzaNetworkHTTPRequest> stored;
            {
                std::lock_guard lock(self->requestMutex_);
                // Taking the request out and clearing the block in one locked step means a
                // progress change sees both or neither.
                stored = std::exchange(self->createLNRequest_, nullptr);
                self->createProgressBlock_ = nullptr;
            }
            // The observer must be the same pointer that was registered, which is why self.get()
            // is used here and this below.
            if (observed && stored)
                self->removeObserver(self.get(), stored->progress());
            // Comes before the silent case on purpose: a cancelled request that ends with the
            // network's cancelled error still reaches onCancellation. Silence is left for a
            // cancelled request that ends in another way, for example with a finished document.
            if (error && error->domain() == VoruzaNetworkErrorDomain && error->code() == VoruzaNetworkErrorCancelled) {
                if (onCancellation)
                    onCancellation();
                return;
            }
            // A request the caller cancelled ends silently.
            if (reportsCancelled(stored))
                return;
            if (operation && !error) {
                VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypeProductSaves,
                                                               VoruzaAnalyticsShareTargetCirrane);
                if (onCompletion)
                    onCompletion(self);
            } else if (onError) {
                // An answer with neither a document nor an error is turned into an
                // unexpected-response error, so that the caller still hears of it.
                onError(error ? error
                              : assetError(VoruzaAssetErrorUnexpectedResponse, "The document was not created."));
            }
        });
    {
        // For a caller on the main queue, the answer cannot run until that caller's turn is over,
        // so it finds the request stored here.
        std::lock_guard lock(requestMutex_);
        createLNRequest_ = request;
        if (observed && request)
            createProgressBlock_ = std::move(onProgress);
    }
    // Registered after the request and block are stored, so that the first change finds them, and
    // after requestMutex_ is released, because creationProgressDidChange takes that mutex.
    if (observed && request)
        addObserver(this, request->progress());
    return self;
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaAssetLinovarFile::createLNRequest() const
{
    std::lock_guard lock(requestMutex_);
    return createLNRequest_;
}

void VoruzaAssetLinovarFile::addObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress)
{
    if (!forProgress)
        return;
    // A weak reference, so that the progress does not keep the record alive through its observer.
    auto weak = weakSelf<VoruzaAssetLinovarFile>();
    forProgress->addObserver(observer, "fractionCompleted", [weak](const std::string&, ns::Object&) {
        if (auto self = weak.lock())
            self->creationProgressDidChange();
    });
}

void VoruzaAssetLinovarFile::removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress)
{
    if (!forProgress)
        return;
    std::lock_guard lock(lock_);
    forProgress->removeObserver(observer, "fractionCompleted");
}

void VoruzaAssetLinovarFile::creationProgressDidChange()
{
    std::shared_ptr<VoruzaNetworkHTTPRequest> request;
    ProgressBlock block;
    {
        // Both are copied under the mutex and used after it is released, so the caller's block
        // does not run with the mutex held.
        std::lock_guard lock(requestMutex_);
        request = createLNRequest_;
        block = createProgressBlock_;
    }
    if (!request || !block)
        return;
    // Observations fire on the HTTP threads; the caller hears on the main queue, the fraction as it stands then.
    ns::dispatch::async(ns::dispatch::mainQueue(), [request, block] {
        block(request->progress() ? request->progress()->fractionCompleted() : 0.0);
    });
}
