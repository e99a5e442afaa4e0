/*
 * Carries one transfer from start() through main() to VoruzaPSDCompositeXfer, whose completion
 * records the result and queues a main-queue block that tells the delegate and finishes the
 * operation. A cancel may come from another thread meanwhile, so the transfer state, the request
 * and the done flag share one mutex, and calls that can lead back into the operation are made
 * after it is released. Finishing goes through done(), which lets the first caller through and
 * turns later ones away.
 */
#include "model/assets/psd/files/VoruzaStoragePSDPullComponentsForLayersOperation.h"

#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

namespace {

// The storage service's type among a cloud's services.
constexpr int kPullComponentsForLayersStorageServiceType = 4;

} // namespace

// Only stores its arguments; nothing is downloaded before start(). The delegate is held weakly, so
// its owner must keep it alive: if it is gone when the pull begins, the operation finishes without
// a transfer.
std::shared_ptr<VoruzaStoragePSDPullComponentsForLayersOperation>
VoruzaStoragePSDPullComponentsForLayersOperation::initWithComposite(
    CompositePtr composite, LayerList layers, std::shared_ptr<VoruzaCloud> cloud,
    std::weak_ptr<VoruzaStoragePSDPullComponentsForLayersOperationDelegate> delegate)
{
    auto operation = std::make_shared<VoruzaStoragePSDPullComponentsForLayersOperation>();
    operation->composite_ = std::move(composite);
    operation->layers_ = std::move(layers);
    operation->cloud_ = std::move(cloud);
    operation->delegate_ = std::move(delegate);
    return operation;
}

void VoruzaStoragePSDPullComponentsForLayersOperation::start()
{
    // A cancelled operation must still finish, or its dependants wait for ever.
    if (isCancelled()) {
        done();
        return;
    }
    beginExecuting();
    main();
}

void VoruzaStoragePSDPullComponentsForLayersOperation::main()
{
    // A cancel landing after the check in start() but before beginExecuting() sees an operation
    // that isn't executing and leaves finishing to this check.
    if (isCancelled()) {
        done();
        return;
    }
    pullComponentsForLayers();
}

void VoruzaStoragePSDPullComponentsForLayersOperation::pullComponentsForLayers()
{
    CompositePtr composite;
    LayerList layers;
    std::shared_ptr<VoruzaCloud> cloud;
    bool hasDelegate;
    {
        std::lock_guard lock(mutex_);
        composite = composite_;
        layers = layers_;
        cloud = cloud_;
        hasDelegate = !delegate_.expired();
    }
    auto session = cloud ? std::dynamic_pointer_cast<VoruzaDCXTransferSessionProtocol>(
                               cloud->sessionForService(kPullComponentsForLayersStorageServiceType))
                         : nullptr;
    if (!composite || layers.empty() || !hasDelegate) {
        done();
        return;
    }
    // Weak, so the completion handler doesn't keep the operation alive by itself.
    std::weak_ptr<VoruzaStoragePSDPullComponentsForLayersOperation> weak =
        std::static_pointer_cast<VoruzaStoragePSDPullComponentsForLayersOperation>(shared_from_this());
    // Marked before the download begins: the server may hold it before the request is kept below.
    {
        std::lock_guard lock(mutex_);
        transfer_ = Transfer::Running;
    }
    auto request = VoruzaPSDCompositeXfer::pullComponentsForLayers(
        layers, false, composite, session, 4, ns::OperationQueue::mainQueue(),
        [weak](const VoruzaPSDCompositeXfer::BranchPtr&, const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard lock(self->mutex_);
                self->request_.reset();
                self->transfer_ = Transfer::Reported;
                self->error_ = error;
            }
            // The block holds the operation strongly, so it survives until the delegate is told
            // and done() has run.
            ns::dispatch::async(ns::dispatch::mainQueue(), [self] {
                CompositePtr told;
                std::shared_ptr<VoruzaStoragePSDPullComponentsForLayersOperationDelegate> delegate;
                {
                    // Read here rather than captured earlier: a cancel before this block runs has
                    // cleared the delegate, and then nobody is told.
                    std::lock_guard lock(self->mutex_);
                    told = self->composite_;
                    delegate = self->delegate_.lock();
                }
                if (delegate)
                    delegate->pullComponentsForLayersDidFinish(told);
                // Comes after the notice because done() clears the composite, which the delegate
                // can still ask for during its call.
                self->done();
            });
        });
    {
        std::lock_guard lock(mutex_);
        // A transfer that reported already leaves nothing to cancel.
        if (transfer_ == Transfer::Reported)
            return;
        request_ = std::move(request);
    }
    // A cancel that came while the download was being set up found no request to stop.
    if (isCancelled())
        cancelPullComponentsForLayerRequest();
}

void VoruzaStoragePSDPullComponentsForLayersOperation::cancelPullComponentsForLayerRequest()
{
    std::shared_ptr<VoruzaNetworkCompositeRequest> request;
    {
        // Only the copy is made under the lock: a report arriving on this thread during the cancel
        // would take the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        request = request_;
    }
    if (request && request->progress())
        request->progress()->cancel();
}

void VoruzaStoragePSDPullComponentsForLayersOperation::cancel()
{
    bool running;
    {
        std::lock_guard lock(mutex_);
        if (done_)
            return;
        // Noted before anything is cancelled. With the transfer Reported but its block still
        // queued, running is false, so done() is called below, and the later block finds no
        // delegate and a done() that returns at once. An operation not yet started isn't executing
        // either; start() finishes that one.
        running = transfer_ == Transfer::Running;
    }
    ns::Operation::cancel();
    cancelPullComponentsForLayerRequest();
    reset();
    // The running transfer's report finishes the operation; without one nothing else would.
    if (!running && isExecuting())
        done();
}

void VoruzaStoragePSDPullComponentsForLayersOperation::done()
{
    {
        std::lock_guard lock(mutex_);
        if (done_)
            return;
        done_ = true;
    }
    finish();
    reset();
}

void VoruzaStoragePSDPullComponentsForLayersOperation::reset()
{
    // Leaves error_ alone, so a failure stays readable after the operation has finished.
    std::lock_guard lock(mutex_);
    composite_.reset();
    layers_.clear();
    delegate_.reset();
}

VoruzaStoragePSDPullComponentsForLayersOperation::CompositePtr
VoruzaStoragePSDPullComponentsForLayersOperation::psdComposite() const
{
    std::lock_guard lock(mutex_);
    return composite_;
}

VoruzaStoragePSDPullComponentsForLayersOperation::LayerList
VoruzaStoragePSDPullComponentsForLayersOperation::layers() const
{
    std::lock_guard lock(mutex_);
    return layers_;
}

// Null until the transfer's request has been kept, and again once the transfer has reported.
std::shared_ptr<VoruzaNetworkCompositeRequest>
VoruzaStoragePSDPullComponentsForLayersOperation::pullComponentsForLayersRequest() const
{
    std::lock_guard lock(mutex_);
    return request_;
}

ns::ErrorPtr VoruzaStoragePSDPullComponentsForLayersOperation::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}
