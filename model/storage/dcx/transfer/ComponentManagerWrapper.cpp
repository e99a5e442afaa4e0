/*
 * Carries one transfer's messages to its component manager, posting each as a block on the
 * delegate queue or, without one, the main queue. A file request first joins the transfer's
 * progress and is then posted, so cancelling the transfer can end it before the manager answers.
 * The answer and the cancellation share one flag per request, and whichever takes it first is the
 * one whose callback runs. The did-download and did-upload notices are only posted, with no
 * progress or completion.
 */
#include "model/storage/dcx/transfer/ComponentManagerWrapper.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

#include <atomic>

std::shared_ptr<ComponentManagerWrapper>
ComponentManagerWrapper::create(const std::shared_ptr<VoruzaDCXComponentManagerProtocol>& manager,
                                const std::shared_ptr<ns::OperationQueue>& delegateQueue,
                                const std::shared_ptr<ns::Progress>& withProgress)
{
    if (!manager)
        return nullptr;
    return std::make_shared<ComponentManagerWrapper>(manager, delegateQueue, withProgress);
}

ComponentManagerWrapper::ComponentManagerWrapper(std::shared_ptr<VoruzaDCXComponentManagerProtocol> manager,
                                                 std::shared_ptr<ns::OperationQueue> delegateQueue,
                                                 std::shared_ptr<ns::Progress> progress)
    : manager_(std::move(manager)), delegateQueue_(std::move(delegateQueue)), progress_(std::move(progress))
{
}

// Only queues the block, so callers can't count on the manager having been called when this
// returns.
void ComponentManagerWrapper::dispatchDelegateBlock(std::function<void()> block) const
{
    if (delegateQueue_)
        delegateQueue_->addOperationWithBlock(std::move(block));
    else
        ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

// Runs dispatch before it returns, which is what lets the callers' outer lambdas capture by
// reference.
void ComponentManagerWrapper::underChildProgress(std::function<void()> cancellationCallback,
                                                 const std::function<void()>& dispatch)
{
    // The transfer's progress is current only while the child is created, so the child attaches to
    // it and progress objects made later in dispatch don't.
    if (progress_)
        progress_->becomeCurrentWithPendingUnitCount(-1);
    auto child = ns::Progress::create(-1);
    if (progress_)
        progress_->resignCurrent();
    if (cancellationCallback) {
        // Set the handler before testing isCancelled(): the other way round, a cancellation
        // between the two steps would go unseen. Both paths may now fire for one cancellation, and
        // the callers' claim() makes the second do nothing.
        child->setCancellationHandler(cancellationCallback);
        // A transfer cancelled already cancelled the child as it joined, before it had the callback.
        if (child->isCancelled())
            cancellationCallback();
    }
    // Runs even after a cancellation: the manager is still asked, and its late answer is dropped
    // by claim().
    dispatch();
}

namespace {

// The manager's answer and the cancellation race for one component; only the first ends it.
struct Ending {
    std::atomic<bool> ended{false};
    // The exchange sets the flag and reads its old value in one step: the first caller gets false
    // back and wins, a later one gets true and loses, whichever threads they are on.
    bool claim() { return !ended.exchange(true); }
};

} // namespace

void ComponentManagerWrapper::requestFileToDownloadComponent(
    const ComponentPtr& component, const CompositePtr& ofComposite, const OptString& withUCID,
    VoruzaDCXComponentManagerProtocol::DownloadFileHandler withCompletionHandler,
    std::function<void()> withProgressCancellationCallback)
{
    auto ending = std::make_shared<Ending>();
    std::function<void()> cancelled;
    // Without a cancellation callback nothing claims the ending on cancel, so the manager's answer
    // still reaches the completion handler.
    if (withProgressCancellationCallback)
        cancelled = [ending, callback = std::move(withProgressCancellationCallback)] {
            if (ending->claim())
                callback();
        };
    auto handler = [ending, completion = std::move(withCompletionHandler)](const OptString& path, const OptString& ucid,
                                                                           const ns::ErrorPtr& error) {
        // Claims before testing completion, so an answer ends the request even when no handler was
        // given.
        if (ending->claim() && completion)
            completion(path, ucid, error);
    };
    underChildProgress(std::move(cancelled), [&] {
        // The block runs later and holds copies, including the manager pointer, so it doesn't
        // depend on this wrapper or the caller's arguments still existing.
        dispatchDelegateBlock([manager = manager_, component, ofComposite, withUCID, handler] {
            manager->requestFileToDownloadComponent(component, ofComposite, withUCID, handler);
        });
    });
}

void ComponentManagerWrapper::requestFileToUploadComponent(
    const ComponentPtr& component, const CompositePtr& ofComposite, const OptString& withUCID,
    VoruzaDCXComponentManagerProtocol::UploadFileHandler withCompletionHandler,
    std::function<void()> withProgressCancellationCallback)
{
    // Shared by both lambdas below and freed with the last of them; every request needs its own,
    // or one answer would silence another.
    auto ending = std::make_shared<Ending>();
    std::function<void()> cancelled;
    if (withProgressCancellationCallback)
        cancelled = [ending, callback = std::move(withProgressCancellationCallback)] {
            if (ending->claim())
                callback();
        };
    auto handler = [ending, completion = std::move(withCompletionHandler)](const OptString& path,
                                                                           const ns::ErrorPtr& error) {
        if (ending->claim() && completion)
            completion(path, error);
    };
    underChildProgress(std::move(cancelled), [&] {
        dispatchDelegateBlock([manager = manager_, component, ofComposite, withUCID, handler] {
            manager->requestFileToUploadComponent(component, ofComposite, withUCID, handler);
        });
    });
}

void ComponentManagerWrapper::didDownloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                                   const OptString& withUCID, const ns::ErrorPtr& withError)
{
    dispatchDelegateBlock([manager = manager_, component, ofComposite, withUCID, withError] {
        manager->didDownloadComponent(component, ofComposite, withUCID, withError);
    });
}

void ComponentManagerWrapper::didUploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                                 const OptString& withUCID, const OptString& fromFile,
                                                 const ns::ErrorPtr& withError)
{
    dispatchDelegateBlock([manager = manager_, component, ofComposite, withUCID, fromFile, withError] {
        manager->didUploadComponent(component, ofComposite, withUCID, fromFile, withError);
    });
}
