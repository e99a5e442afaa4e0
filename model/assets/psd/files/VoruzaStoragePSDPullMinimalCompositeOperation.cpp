/*
 * Fetches a PSD file's manifest through the file object and turns each way the pull can end into
 * one finished operation. start() leads through main() to the pull, whose handlers queue any
 * delegate notice on the main queue and then call done(). The mutex covers the file, the delegate
 * and two flags; from these cancel() decides whether the pull's own handler finishes the operation
 * or it must do so itself.
 */
#include "model/assets/psd/files/VoruzaStoragePSDPullMinimalCompositeOperation.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

std::shared_ptr<VoruzaStoragePSDPullMinimalCompositeOperation>
VoruzaStoragePSDPullMinimalCompositeOperation::initWithPSDFile(
    std::weak_ptr<VoruzaAssetPSDFile> psdFile, std::weak_ptr<VoruzaStoragePSDCompositeOperationDelegate> delegate)
{
    auto operation = std::make_shared<VoruzaStoragePSDPullMinimalCompositeOperation>();
    operation->psdFile_ = std::move(psdFile);
    operation->delegate_ = std::move(delegate);
    return operation;
}

// Only builds the path and creates nothing; the fresh UUID keeps two pulls from sharing a folder.
std::string VoruzaStoragePSDPullMinimalCompositeOperation::newManifestFolder()
{
    return ns::FileManager::defaultManager()->cachesDirectory() + "/" + VoruzaStorageSessionCacheID +
           "/psd-manifest-files/" + VoruzaStorageUtils::generateUuid();
}

void VoruzaStoragePSDPullMinimalCompositeOperation::start()
{
    // A cancelled operation must still finish, or its dependants wait for ever.
    if (isCancelled()) {
        done();
        return;
    }
    beginExecuting();
    main();
}

void VoruzaStoragePSDPullMinimalCompositeOperation::main()
{
    // Catches a cancel that slipped in before beginExecuting(), since cancel() doesn't finish an
    // operation that isn't executing yet.
    if (isCancelled()) {
        done();
        return;
    }
    pullMinimalPSDComposite();
}

void VoruzaStoragePSDPullMinimalCompositeOperation::pullMinimalPSDComposite()
{
    std::shared_ptr<VoruzaAssetPSDFile> file;
    {
        std::lock_guard lock(mutex_);
        file = psdFile_.lock();
        // Set before the pull is requested, so a cancel from here on leaves finishing to the
        // pull's handlers.
        pulling_ = file != nullptr;
    }
    if (!file) {
        done();
        return;
    }
    // Copied now because the failure handler may run after the file is gone.
    const std::string name = file->name();
    std::weak_ptr<VoruzaStoragePSDPullMinimalCompositeOperation> weak =
        std::static_pointer_cast<VoruzaStoragePSDPullMinimalCompositeOperation>(shared_from_this());
    // Looked up when a handler runs, not now: once a cancel has reset delegate_, this gives null
    // and no notice is queued.
    auto delegateOf = [weak]() -> std::shared_ptr<VoruzaStoragePSDCompositeOperationDelegate> {
        auto self = weak.lock();
        if (!self)
            return nullptr;
        std::lock_guard lock(self->mutex_);
        return self->delegate_.lock();
    };
    file->pullMinimalPSDCompositeAt(
        newManifestFolder(), nullptr,
        [weak, delegateOf](const std::shared_ptr<VoruzaPSDComposite>& composite) {
            ns::ErrorPtr error;
            // A branch that does not resolve is no composite to hand on; the operation only finishes.
            if (composite && composite->resolvePulledBranchWithError(&error)) {
                // Must precede done(), which clears delegate_. The queued block owns the delegate
                // and the composite, so it still works afterwards, but the operation may finish
                // before the delegate hears.
                if (auto delegate = delegateOf())
                    ns::dispatch::async(ns::dispatch::mainQueue(),
                                        [delegate, composite] { delegate->pullMinimalCompositeDidFinish(composite); });
            }
            if (auto self = weak.lock())
                self->done();
        },
        [weak] {
            if (auto self = weak.lock())
                self->done();
        },
        [weak, delegateOf, name](const ns::ErrorPtr& error) {
            // The delegate hears only the name; the cause goes to the log.
            ns::logWarning("psd: the minimal composite of " + name +
                           " was not pulled: " + (error ? error->description() : std::string()));
            if (auto delegate = delegateOf())
                ns::dispatch::async(ns::dispatch::mainQueue(),
                                    [delegate, name] { delegate->pullMinimalCompositeDidFail(name); });
            if (auto self = weak.lock())
                self->done();
        });
}

void VoruzaStoragePSDPullMinimalCompositeOperation::cancel()
{
    std::shared_ptr<VoruzaAssetPSDFile> file;
    bool pulling;
    {
        std::lock_guard lock(mutex_);
        if (done_)
            return;
        // Taken before reset() drops the weak reference, and used after the lock is released,
        // since the pull's handlers lock the same mutex.
        file = psdFile_.lock();
        pulling = pulling_;
    }
    ns::Operation::cancel();
    if (file)
        file->cancelPullPSDCompositeRequest();
    reset();
    // A running pull's end finishes the operation; without one nothing else would.
    if (!pulling && isExecuting())
        done();
}

void VoruzaStoragePSDPullMinimalCompositeOperation::done()
{
    {
        // The flag flips under the lock, so when a handler and cancel() race, one goes on to
        // finish() and the other returns.
        std::lock_guard lock(mutex_);
        if (done_)
            return;
        done_ = true;
        pulling_ = false;
    }
    finish();
    reset();
}

void VoruzaStoragePSDPullMinimalCompositeOperation::reset()
{
    std::lock_guard lock(mutex_);
    psdFile_.reset();
    delegate_.reset();
}
