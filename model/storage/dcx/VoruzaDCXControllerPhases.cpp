/*
 * Moves the sync state record of a composite through its phases: push then accept, pull then
 * resolve, or delete. Reports from the delegate and events from the monitor take mutex_, look the
 * record up by id, check its phase, then set the next phase and ask the delegate for that step.
 * Work that arrives while a step is running is kept in the record's pending flags and taken up
 * when the step ends. A failed step goes through one error policy, which pauses, retries after a
 * wait, switches to a pull or tells the client. Helpers that take a record do not lock, so their
 * callers must hold mutex_.
 */
#include "model/storage/dcx/VoruzaDCXController.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResource.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "platform/foundation/runloop/Dispatch.h"

#include <algorithm>

namespace {

// Upper bound for the doubling in askAgainAfterBackOff. From the 1 second set by resetBackOff, the
// waits run 1, 2, 4, 8, 16, 32, 60 and then stay at 60, since 64 is cut down.
constexpr std::int64_t kLongestBackOffSeconds = 60;

// Push and pull are the phases in which transferStarted stores an activeRequest, so they are the
// ones with something to cancel.
bool isTransferPhase(VoruzaDCXControllerSyncPhase phase)
{
    return phase == VoruzaDCXControllerSyncPhasePush || phase == VoruzaDCXControllerSyncPhasePull;
}

// Gives nullopt when the error has no user info or the status is not a number. A caller can
// compare the result with a plain number directly, because an empty optional equals none.
std::optional<std::int64_t> httpStatusOf(const ns::Error& error)
{
    if (!error.userInfo())
        return std::nullopt;
    const ns::Value& status = error.userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey);
    if (!status.isNumber())
        return std::nullopt;
    return status.integerValue();
}

// The delegate request of a phase, with the record's values as they are now.
std::function<void(VoruzaDCXControllerDelegate&, VoruzaDCXController&)>
requestFor(const CompositeControllerState& state)
{
    // Copied, not referenced: the returned block may run after the record has changed or been
    // dropped.
    const std::string id = state.compositeId;
    switch (state.phase) {
    case VoruzaDCXControllerSyncPhasePush:
        return [id](VoruzaDCXControllerDelegate& d, VoruzaDCXController& c) {
            d.controllerRequestsPushOfCompositeWithID(c, id);
        };
    case VoruzaDCXControllerSyncPhasePull:
        return [id, href = state.href](VoruzaDCXControllerDelegate& d, VoruzaDCXController& c) {
            d.controllerRequestsPullOfCompositeWithIDWithHref(c, id, href);
        };
    case VoruzaDCXControllerSyncPhaseAcceptPush:
        return [id](VoruzaDCXControllerDelegate& d, VoruzaDCXController& c) {
            d.controllerRequestsAcceptOfCompositeWithID(c, id);
        };
    case VoruzaDCXControllerSyncPhaseResolvePull:
        return [id](VoruzaDCXControllerDelegate& d, VoruzaDCXController& c) {
            d.controllerRequestsResolveOfCompositeWithID(c, id);
        };
    case VoruzaDCXControllerSyncPhaseDelete:
        return [id](VoruzaDCXControllerDelegate& d, VoruzaDCXController& c) {
            d.controllerRequestsDeleteOfCompositeWithID(c, id);
        };
    // An idle record has nothing to ask for. Callers must test the returned function before
    // passing it on.
    default:
        return nullptr;
    }
}

} // namespace

// Finds the last non-empty path piece by walking back over slashes. For "/a/b/" the first round
// finds the slash at 4 and an empty piece, so end becomes 4; the second finds the slash at 2 and
// returns "b". An href that is empty or made of slashes alone gives nullopt.
std::optional<std::string> VoruzaDCXController::compositeIDFromHref(const std::optional<std::string>& href)
{
    if (!href)
        return std::nullopt;
    std::size_t end = href->size();
    while (end > 0) {
        std::size_t slash = href->rfind('/', end - 1);
        std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (begin < end) {
            std::string piece = href->substr(begin, end - begin);
            // Clients make folders of composite ids: a piece that names a folder's parent or itself is none.
            if (piece == "." || piece == "..")
                return std::nullopt;
            return piece;
        }
        if (slash == std::string::npos)
            break;
        end = slash;
    }
    return std::nullopt;
}

// The controller's mode, the network and the record's own pause must all permit a request. Callers
// hold mutex_, since all three can change under it.
bool VoruzaDCXController::requestsAllowed(const CompositeControllerState& state) const
{
    return mode_ == VoruzaDCXControllerModeRunning && syncAllowedByNetworkStatus_ && !state.isPaused;
}

// Asks the delegate for the step named by the record's phase, so callers set the phase first. When
// requests are not allowed the phase stays set and waitingForDelegate is not raised, which lets
// restartSyncCycle ask for the same step later.
void VoruzaDCXController::dispatchRequestForCompositeWithControllerState(CompositeControllerState& state)
{
    if (!requestsAllowed(state))
        return;
    state.waitingForDelegate = true;
    auto request = requestFor(state);
    // Empty for an idle record, for instance when a component download ends with no step under
    // way. The flag is taken back, or restartSyncCycle would go on skipping the record.
    if (!request) {
        state.waitingForDelegate = false;
        return;
    }
    checkAndNotifyForSyncStarting();
    dispatchDelegateBlock(std::move(request));
}

void VoruzaDCXController::requestPushForCompositeWithControllerState(CompositeControllerState& state)
{
    if (state.phase == VoruzaDCXControllerSyncPhaseIdle) {
        state.phase = VoruzaDCXControllerSyncPhasePush;
        state.activeRequest.reset();
        state.bytesConsumedByComposite = 0;
        dispatchRequestForCompositeWithControllerState(state);
    } else if (requestsAllowed(state)) {
        // The step under way may have begun before this change, so another push is owed. It is
        // taken up once the record reaches checkAndNotifyForPendingTransfersWithCtrlState or a
        // finished resolve.
        state.hasPendingPush = true;
    }
}

// Arms a timer in one of the record's slots and calls fire on the record, under mutex_, when it
// runs out. The caller must hold mutex_ as well, because the slot is read and replaced here.
void VoruzaDCXController::armTimer(const StatePtr& state, TimerSlot slot, std::int64_t seconds,
                                   ns::dispatch::Priority priority,
                                   void (VoruzaDCXController::*fire)(CompositeControllerState&))
{
    // Cancelling the earlier timer keeps one per slot. A handler already waiting for mutex_ is not
    // stopped by that, which is why the handler also compares itself with the slot.
    if (auto& pending = (*state).*slot) {
        pending->cancel();
        pending.reset();
    }
    auto timer = ns::dispatch::TimerSource::create(ns::dispatch::globalQueue(priority));
    // The record owns the timer and the timer owns its handler, so strong captures of the record
    // or the timer would form a cycle that keeps them alive. A weak controller lets it go away
    // while a timer is pending.
    std::weak_ptr<VoruzaDCXController> weakSelf = weak_from_this();
    std::weak_ptr<CompositeControllerState> weakState = state;
    std::weak_ptr<ns::dispatch::TimerSource> weakTimer = timer;
    timer->setEventHandler([weakSelf, weakState, weakTimer, slot, fire] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // self is declared before the lock, so the mutex is released before this reference can be
        // the last one to go and destroy the controller.
        std::lock_guard lock(self->mutex_);
        auto fired = weakTimer.lock();
        if (fired)
            fired->cancel();
        auto record = weakState.lock();
        // A re-armed timer replaced this one; a forgotten record owes nothing.
        if (!record || (*record).*slot != fired || self->stateFor(record->compositeId) != record)
            return;
        ((*record).*slot).reset();
        (self.get()->*fire)(*record);
    });
    timer->setTimer(ns::Clock::currentNow() + std::chrono::seconds(seconds), ns::Clock::Duration::zero(),
                    std::chrono::seconds(1));
    (*state).*slot = timer;
    // Started last, once the slot holds the timer, because the handler does nothing unless it
    // finds itself there.
    timer->resume();
}

// Each call starts the wait again, so a burst of changes ends in one push: with a delay of 5
// seconds, changes at 0 and 3 lead to a push request at about 8. If the record is busy by then,
// the push is noted as pending instead.
void VoruzaDCXController::delayPushBySeconds(std::uint64_t seconds, const StatePtr& state)
{
    armTimer(state, &CompositeControllerState::syncDelayTimer, static_cast<std::int64_t>(seconds),
             ns::dispatch::Priority::Low, &VoruzaDCXController::requestPushForCompositeWithControllerState);
}

// Chooses what follows a finished step. A pull goes before a push, and the push flag stays set
// meanwhile, so the push gets its turn after the pull. The flags are not cleared here but in
// transferStarted, so a transfer that never starts is still owed.
void VoruzaDCXController::checkAndNotifyForPendingTransfersWithCtrlState(CompositeControllerState& state)
{
    if (state.hasPendingPull) {
        state.phase = VoruzaDCXControllerSyncPhasePull;
        dispatchRequestForCompositeWithControllerState(state);
    } else if (state.hasPendingPush) {
        state.phase = VoruzaDCXControllerSyncPhasePush;
        dispatchRequestForCompositeWithControllerState(state);
    } else {
        state.phase = VoruzaDCXControllerSyncPhaseIdle;
        checkAndNotifyForSyncCompletion();
    }
}

// Error policy.

void VoruzaDCXController::tellClientAboutError(const CompositeControllerState& state, const ns::ErrorPtr& error)
{
    // Phase and pause state are captured now, not when the block runs. Code that pauses the record
    // must therefore do so before calling this, as pauseAndTell does.
    dispatchDelegateBlock([error, id = state.compositeId, phase = state.phase, paused = state.isPaused](
                              VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
        delegate.controllerRequestsClientHandleError(controller, error, id, phase, paused);
    });
}

// Decides by error domain and code what happens to the record after a failure. The phase is still
// that of the failed step, and it stays so unless a branch changes it, so a later request repeats
// that step.
void VoruzaDCXController::processErrorForCompositeWithControllerState(const StatePtr& state)
{
    // Taken out of the record first, so that one failure is handled once and restartSyncCycle does
    // not find it again.
    ns::ErrorPtr error = std::move(state->lastError);
    state->lastError.reset();
    if (!error)
        return;
    const std::string& domain = error->domain();
    const long code = error->code();
    auto pauseAndTell = [&] {
        state->isPaused = true;
        tellClientAboutError(*state, error);
    };
    // This sends the notice and nothing more. The branch that calls it sets the pause itself, on
    // the record or on mode_.
    auto pauseAll = [&] {
        dispatchDelegateBlock([error](VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
            delegate.controllerHasPausedSyncForAllCompositesDueToError(controller, error);
        });
    };
    if (domain == VoruzaDCXErrorDomain) {
        // The client is told but the record is not paused, so restartSyncCycle may ask for the
        // same step again.
        if (code == VoruzaDCXErrorCompositeAlreadyExists)
            tellClientAboutError(*state, error);
        else
            pauseAndTell();
    } else if (domain == VoruzaAssetErrorDomain) {
        if (code == 7 && state->phase == VoruzaDCXControllerSyncPhasePush) {
            // The server's version moved on: pull it first, then push again.
            state->hasPendingPush = true;
            state->phase = VoruzaDCXControllerSyncPhasePull;
            // The pull asked for next also covers one that was already owed. The push follows when
            // the resolve finishes and finds hasPendingPush, or straight after the pull if that
            // left no pulled branch.
            state->hasPendingPull = false;
            dispatchRequestForCompositeWithControllerState(*state);
        } else if (code == 2 && state->phase == VoruzaDCXControllerSyncPhasePush && httpStatusOf(*error) == 409) {
            // The same push is asked again after a wait. Code 2 with another status, with no
            // status or in another phase ends in pauseAndTell instead.
            askAgainAfterBackOff(state);
        } else if (code == 10) {
            pauseAll();
            state->isPaused = true;
        } else {
            pauseAndTell();
        }
    } else if (domain == VoruzaNetworkErrorDomain) {
        if (code == 1 || code == 3 || code == 4) {
            askAgainAfterBackOff(state);
        } else if (code == 5 || code == 6) {
            pauseAll();
            // Stops requests for all records through requestsAllowed. This record's own isPaused
            // stays as it was, so its step can be asked for again once the mode is back to
            // running.
            mode_ = VoruzaDCXControllerModePaused;
        } else {
            pauseAndTell();
        }
    } else {
        // An error from an unknown domain is passed to the client without pausing. The record
        // keeps its phase.
        tellClientAboutError(*state, error);
    }
}

// Uses the current delay and stores the doubled one for the next failure: a first failure waits 1
// second, a second one 2. While retryTimer is set, restartSyncCycle leaves the record alone, so
// the step is not asked for twice.
void VoruzaDCXController::askAgainAfterBackOff(const StatePtr& state)
{
    const std::int64_t delay = state->retryDelaySeconds;
    state->retryDelaySeconds = std::min(delay * 2, kLongestBackOffSeconds);
    armTimer(state, &CompositeControllerState::retryTimer, delay, ns::dispatch::Priority::Default,
             &VoruzaDCXController::dispatchRequestForCompositeWithControllerState);
}

// Called when a step succeeds. The delay goes back to 1 and not 0, as doubling 0 would never grow.
// A timer still pending is cancelled, or it would ask for a step that is already done.
void VoruzaDCXController::resetBackOff(CompositeControllerState& state)
{
    state.retryDelaySeconds = 1;
    if (state.retryTimer) {
        state.retryTimer->cancel();
        state.retryTimer.reset();
    }
}

// Callers clear waitingForDelegate before this call. The error policy may ask for a pull at once
// and raise the flag again, and clearing it afterwards would hide that request.
void VoruzaDCXController::failedStep(const StatePtr& state, const ns::ErrorPtr& error)
{
    state->lastError = error;
    processErrorForCompositeWithControllerState(state);
    checkAndNotifyForSyncCompletion();
}

void VoruzaDCXController::tellMonitorAboutComposite(VoruzaDCXComposite& composite, bool wasDeleted)
{
    // The monitor is told nothing while it is not running or when the composite is not bound.
    if (!monitorIsRunning_ || !composite.isBound())
        return;
    if (auto resource = monitor_->resourceForComposite(composite))
        monitor_->updateLocalAsset(resource, wasDeleted);
}

// Reports.

void VoruzaDCXController::reportChangeToCompositeWithID(const std::string& compositeId)
{
    std::lock_guard lock(mutex_);
    isInSync_ = false;
    auto state = stateFor(compositeId);
    if (!state) {
        // A change to an unknown id starts its tracking, so no separate registration is needed
        // before the first push.
        state = std::make_shared<CompositeControllerState>();
        state->compositeId = compositeId;
        compositeCtrlStateMap_[compositeId] = state;
    }
    // With a delay the phase is left alone until the timer fires. Without one the push is
    // requested now, or noted if the record is busy.
    if (delayPushBySeconds_ == 0)
        requestPushForCompositeWithControllerState(*state);
    else
        delayPushBySeconds(delayPushBySeconds_, state);
}

void VoruzaDCXController::reportLocalStorageChangeToCompositeWithID(const std::string& compositeId)
{
    std::lock_guard lock(mutex_);
    if (auto state = stateFor(compositeId))
        state->bytesConsumedByComposite = 0;
}

void VoruzaDCXController::reportDeletedComposite(const CompositePtr& composite)
{
    if (!composite)
        return;
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite->compositeId().value_or(""));
    if (!state)
        return;
    // monitorAssetWasDeleted puts the record in the delete phase, so in that case the deletion
    // came from the monitor and need not be sent back to it.
    if (state->phase != VoruzaDCXControllerSyncPhaseDelete)
        tellMonitorAboutComposite(*composite, true);
    forgetState(state);
    // The local shared pointer keeps the record alive through the erase, and with it the id used
    // as the key.
    compositeCtrlStateMap_.erase(state->compositeId);
    checkAndNotifyForSyncCompletion();
}

// Common part of the push and pull start reports; owed names the pending flag that belongs to the
// transfer. A report for a phase the record has left is ignored.
void VoruzaDCXController::transferStarted(const std::string& compositeId, const RequestPtr& request,
                                          VoruzaDCXControllerSyncPhase phase, bool CompositeControllerState::*owed)
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(compositeId);
    if (!state || state->phase != phase)
        return;
    // The debt is settled at the start, not at the end. A change reported during the upload sets
    // hasPendingPush again, and so leads to another push after the accept.
    if (requestsAllowed(*state)) {
        (*state).*owed = false;
        state->activeRequest = request;
    } else {
        // Sync was paused or stopped between the request and its start. The transfer is not
        // recorded as active, and its pending flag stays set.
        cancelLater(request);
        checkAndNotifyForSyncCompletion();
    }
}

// Common part of the push and pull finish reports; branch picks the accessor, pushed or pulled,
// that tells whether a second step is needed.
void VoruzaDCXController::transferFinished(const CompositePtr& composite, const ns::ErrorPtr& error,
                                           VoruzaDCXControllerSyncPhase phase,
                                           VoruzaDCXCompositeBranchPtr (VoruzaDCXComposite::*branch)(),
                                           VoruzaDCXControllerSyncPhase branchPhase)
{
    if (!composite)
        return;
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite->compositeId().value_or(""));
    // Drops late reports, such as the end of a push whose record monitorAssetWasDeleted has since
    // moved to the delete phase.
    if (!state || state->phase != phase)
        return;
    state->activeRequest.reset();
    state->waitingForDelegate = false;
    state->bytesConsumedByComposite = 0;
    if (error) {
        failedStep(state, error);
        return;
    }
    state->lastError.reset();
    resetBackOff(*state);
    // A branch left by the transfer must be accepted or resolved before anything else starts.
    // Without one the record goes on to what it owes, or to idle.
    if (((*composite).*branch)()) {
        state->phase = branchPhase;
        dispatchRequestForCompositeWithControllerState(*state);
    } else {
        checkAndNotifyForPendingTransfersWithCtrlState(*state);
    }
}

void VoruzaDCXController::reportPushStartedForCompositeWithID(const std::string& compositeId,
                                                              const RequestPtr& withRequest)
{
    transferStarted(compositeId, withRequest, VoruzaDCXControllerSyncPhasePush,
                    &CompositeControllerState::hasPendingPush);
}

void VoruzaDCXController::reportPullStartedForCompositeWithID(const std::string& compositeId,
                                                              const RequestPtr& withRequest)
{
    transferStarted(compositeId, withRequest, VoruzaDCXControllerSyncPhasePull,
                    &CompositeControllerState::hasPendingPull);
}

void VoruzaDCXController::reportPushFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError)
{
    transferFinished(composite, withError, VoruzaDCXControllerSyncPhasePush, &VoruzaDCXComposite::pushed,
                     VoruzaDCXControllerSyncPhaseAcceptPush);
}

void VoruzaDCXController::reportPullFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError)
{
    transferFinished(composite, withError, VoruzaDCXControllerSyncPhasePull, &VoruzaDCXComposite::pulled,
                     VoruzaDCXControllerSyncPhaseResolvePull);
}

void VoruzaDCXController::reportDownloadComponentsStartedForCompositeWithID(const std::string& compositeId,
                                                                            const RequestPtr&)
{
    std::lock_guard lock(mutex_);
    // While this is set, serverChanged notes a pull instead of asking for it, and
    // monitorAssetWasDeleted holds back its delete request.
    if (auto state = stateFor(compositeId))
        state->isPullingComponents = true;
}

void VoruzaDCXController::reportDownloadComponentsFinishedForCompositeWithID(const std::string& compositeId,
                                                                             const ns::ErrorPtr&)
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(compositeId);
    if (!state)
        return;
    state->isPullingComponents = false;
    state->bytesConsumedByComposite = 0;
    // Asks for whatever the phase now calls for. A delete that was held back during the download
    // goes out here.
    dispatchRequestForCompositeWithControllerState(*state);
}

void VoruzaDCXController::reportAcceptFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError)
{
    if (!composite)
        return;
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite->compositeId().value_or(""));
    if (!state || state->phase != VoruzaDCXControllerSyncPhaseAcceptPush)
        return;
    state->waitingForDelegate = false;
    state->bytesConsumedByComposite = 0;
    if (withError) {
        failedStep(state, withError);
        return;
    }
    state->lastError.reset();
    resetBackOff(*state);
    tellMonitorAboutComposite(*composite, false);
    // A local change reported while the push or accept was running is pushed now, and a server
    // change seen in that time is pulled before it.
    checkAndNotifyForPendingTransfersWithCtrlState(*state);
}

void VoruzaDCXController::reportResolveFinishedForComposite(const CompositePtr& composite,
                                                            const ns::ErrorPtr& withError)
{
    if (!composite)
        return;
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite->compositeId().value_or(""));
    if (!state || state->phase != VoruzaDCXControllerSyncPhaseResolvePull)
        return;
    state->waitingForDelegate = false;
    state->bytesConsumedByComposite = 0;
    if (withError) {
        failedStep(state, withError);
        return;
    }
    state->lastError.reset();
    resetBackOff(*state);
    tellMonitorAboutComposite(*composite, false);
    // The server changed again during the pull or resolve. Pulling first means a push still owed
    // starts from the newer version.
    if (state->hasPendingPull) {
        state->phase = VoruzaDCXControllerSyncPhasePull;
        dispatchRequestForCompositeWithControllerState(*state);
    } else if (state->hasPendingPush) {
        auto current = composite->current();
        // If the resolve left the current branch unmodified, there is nothing local to send, so
        // the owed push is dropped. When there is no current branch, the push is still asked for.
        if (current && current->compositeState() == VoruzaDCXAssetStateUnmodified) {
            state->hasPendingPush = false;
            state->phase = VoruzaDCXControllerSyncPhaseIdle;
            checkAndNotifyForSyncCompletion();
        } else {
            state->phase = VoruzaDCXControllerSyncPhasePush;
            dispatchRequestForCompositeWithControllerState(*state);
        }
    } else {
        state->phase = VoruzaDCXControllerSyncPhaseIdle;
        checkAndNotifyForSyncCompletion();
    }
}

void VoruzaDCXController::reportDiscardedPushedBranchForCompositeWithID(const std::string& compositeId)
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(compositeId);
    if (!state || state->phase != VoruzaDCXControllerSyncPhaseAcceptPush)
        return;
    // With the pushed branch gone there is nothing to accept, so the push is done over. Clearing
    // the flag matters when requests are not allowed now: restartSyncCycle can then find the
    // record and ask.
    state->waitingForDelegate = false;
    state->phase = VoruzaDCXControllerSyncPhasePush;
    dispatchRequestForCompositeWithControllerState(*state);
}

void VoruzaDCXController::reportDiscardedPulledBranchForCompositeWithID(const std::string& compositeId)
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(compositeId);
    if (!state || state->phase != VoruzaDCXControllerSyncPhaseResolvePull)
        return;
    state->waitingForDelegate = false;
    // As with a discarded push, the record goes back one step, because resolving needs a pulled
    // branch.
    state->phase = VoruzaDCXControllerSyncPhasePull;
    dispatchRequestForCompositeWithControllerState(*state);
}

// Monitor events.

void VoruzaDCXController::serverChanged(CompositeControllerState& state)
{
    isInSync_ = false;
    // A pull starts at once only from idle with no component download running; otherwise it would
    // cut across that work.
    if (state.phase == VoruzaDCXControllerSyncPhaseIdle && !state.isPullingComponents) {
        state.phase = VoruzaDCXControllerSyncPhasePull;
        dispatchRequestForCompositeWithControllerState(state);
    } else {
        // Set even during a pull, since one that has already started may miss this change. Another
        // pull then follows it.
        state.hasPendingPull = true;
    }
}

void VoruzaDCXController::monitorAssetWasUpdated(const MonitorPtr&, const ResourcePtr& resource)
{
    auto id = resource ? compositeIDFromHref(resource->href()) : std::nullopt;
    if (!id)
        return;
    std::lock_guard lock(mutex_);
    // An update to a composite that has no record is ignored; monitorAssetWasAdded is the event
    // that creates one.
    if (auto state = stateFor(*id))
        serverChanged(*state);
}

void VoruzaDCXController::monitorAssetWasAdded(const MonitorPtr&, const ResourcePtr& resource)
{
    auto id = resource ? compositeIDFromHref(resource->href()) : std::nullopt;
    if (!id)
        return;
    std::lock_guard lock(mutex_);
    if (auto state = stateFor(*id)) {
        // Already tracked (its add crossed our own push, say): a replacement would lose what it owes.
        if (resource->href())
            state->href = resource->href();
        serverChanged(*state);
        return;
    }
    auto state = std::make_shared<CompositeControllerState>();
    state->compositeId = *id;
    state->href = resource->href();
    // The new record starts in the pull phase, not idle. If requests are not allowed now,
    // restartSyncCycle still finds a step to ask for.
    state->phase = VoruzaDCXControllerSyncPhasePull;
    isInSync_ = false;
    compositeCtrlStateMap_[*id] = state;
    dispatchRequestForCompositeWithControllerState(*state);
}

void VoruzaDCXController::monitorAssetWasDeleted(const MonitorPtr&, const ResourcePtr& resource)
{
    auto id = resource ? compositeIDFromHref(resource->href()) : std::nullopt;
    if (!id)
        return;
    std::lock_guard lock(mutex_);
    auto state = stateFor(*id);
    if (!state)
        return;
    // The transfer is of no use once the asset is deleted. With the phase moved to delete below, a
    // finish report from the cancelled transfer is ignored.
    if (isTransferPhase(state->phase) && state->activeRequest) {
        cancelLater(state->activeRequest);
        state->activeRequest.reset();
    }
    state->phase = VoruzaDCXControllerSyncPhaseDelete;
    isInSync_ = false;
    // During a component download the request waits for
    // reportDownloadComponentsFinishedForCompositeWithID, which asks for the delete then.
    if (requestsAllowed(*state) && !state->isPullingComponents)
        dispatchRequestForCompositeWithControllerState(*state);
}

// The sync cycle.

void VoruzaDCXController::restartSyncCycle()
{
    // The captured shared pointer keeps the controller alive until the queued block has run.
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), [self = shared_from_this()] {
        std::vector<DelegateCall> calls;
        {
            std::lock_guard lock(self->mutex_);
            // Tested inside the block and under the lock, because the mode or the network may
            // change between the call and the time the block runs.
            if (!self->syncAllowedByNetworkStatus_ || self->mode_ != VoruzaDCXControllerModeRunning) {
                self->endBackgroundTask();
                return;
            }
            for (const auto& [id, state] : self->compositeCtrlStateMap_) {
                // A step waiting on its back-off is asked by its own timer.
                if (state->isPaused || state->waitingForDelegate || state->retryTimer)
                    continue;
                // A stored error goes to the error policy first, which decides whether the step is
                // asked for again, delayed or paused.
                if (state->lastError) {
                    self->processErrorForCompositeWithControllerState(state);
                    self->checkAndNotifyForSyncCompletion();
                    continue;
                }
                // waitingForDelegate stays set until a transfer is reported finished, so a record
                // that gets this far has none running and the old request can be dropped.
                state->activeRequest.reset();
                if (auto request = requestFor(*state)) {
                    // Raised before the lock is released, so that a second restart does not ask
                    // for the same step.
                    state->waitingForDelegate = true;
                    calls.push_back(std::move(request));
                }
            }
            if (calls.empty())
                self->checkAndNotifyForSyncCompletion();
            else
                self->checkAndNotifyForSyncStarting();
        }
        // The requests are handed over after mutex_ is released. They hold copies of the record's
        // values, so they do not need the lock.
        for (auto& call : calls)
            self->dispatchDelegateBlock(std::move(call));
    });
}
