// The classification of failed pushes, pulls, component downloads and leaves: tables of (domain, code) to
// what the failure does, and the per-poll retry counters.
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryUtils.h"

#include <initializer_list>

namespace {

using Action = VoruzaLibraryManager::ErrorAction;

// One row: the codes of a domain and their action; no codes means every other code of the domain.
struct Row {
    const char* domain;
    std::initializer_list<long> codes;
    Action action;
};

// The first row naming the error's domain and code, else that domain's catch-all row, else `otherDomains`.
Action classify(std::initializer_list<Row> rows, const ns::ErrorPtr& error, Action otherDomains)
{
    const std::string domain = error ? error->domain() : std::string();
    const long code = error ? error->code() : 0;
    const Row* fallback = nullptr;
    // The search goes on past a catch-all row, so a later row that names the code still wins.
    // Asset code 4 in the push table is Quiet by its own row, while asset code 9, named by none,
    // ends at that domain's Transfer.
    for (const auto& row : rows) {
        if (domain != row.domain)
            continue;
        if (row.codes.size() == 0) {
            if (!fallback)
                fallback = &row;
            continue;
        }
        for (long c : row.codes)
            if (c == code)
                return row.action;
    }
    return fallback ? fallback->action : otherDomains;
}

// A composite that is null or has no id yet gives the fallback. With the default fallback that is
// an empty id, and such failures then share one retry counter.
std::string idOf(const std::shared_ptr<VoruzaDCXComposite>& composite, const std::string& fallback = {})
{
    return composite && composite->compositeId() ? *composite->compositeId() : fallback;
}

} // namespace

// True while tries are left. The key holds no kind of operation, so pushes, pulls and leaves of
// one library draw on the same counter; component downloads count per element.
bool VoruzaLibraryManager::incrementRetryStatusWithComposite(const std::string& compositeId,
                                                             const std::optional<std::string>& elementId)
{
    std::lock_guard list(listLock_);
    // A key not seen before starts at zero. Failures one to five give true and the sixth gives
    // false: three failed pushes and two failed pulls of a library leave nothing for the next
    // failure of either.
    const int count = ++syncErrorCountsForResources_[compositeId + "-" + elementId.value_or("")];
    return count < 6;
}

// True asks for another try and reports nothing; the failure is handed out only once the tries are
// used up.
bool VoruzaLibraryManager::retryOrReport(const std::string& compositeId, const std::optional<std::string>& elementId,
                                         const ns::ErrorPtr& failure, ns::ErrorPtr* sendSyncError)
{
    if (incrementRetryStatusWithComposite(compositeId, elementId))
        return true;
    if (sendSyncError)
        *sendSyncError = failure;
    return false;
}

// Without a session or a library service this does nothing, and the Reconnect action still asks
// for its retry.
void VoruzaLibraryManager::reconnectLibraryService()
{
    auto session = getStorageSession();
    if (!session)
        return;
    const auto services = session->httpServices();
    if (auto found = services.find(VoruzaStorageSessionLibraryServiceTag); found != services.end() && found->second)
        found->second->reconnect();
}

// Returns whether to try again. Except in Same and Transfer, the report is written without a null
// check, so callers must pass a valid sendSyncError.
bool VoruzaLibraryManager::applyErrorAction(ErrorAction action, const std::string& compositeId,
                                            const std::optional<std::string>& elementId, const ns::ErrorPtr& error,
                                            ns::ErrorPtr* sendSyncError)
{
    // Wraps the failure in a library error that carries the composite id. Same, Quiet, Reconnect
    // and Report hand out the original error instead.
    auto libraryError = [&](long code) {
        return VoruzaLibraryUtils::ErrorWithCode(code, error, std::nullopt, compositeId);
    };
    switch (action) {
    case ErrorAction::Same:
        return retryOrReport(compositeId, elementId, error, sendSyncError);
    case ErrorAction::Transfer:
        return retryOrReport(compositeId, elementId, libraryError(VoruzaLibraryErrorTransfer), sendSyncError);
    case ErrorAction::Quiet:
        // Quiet counts like Same but, once the tries are used up, stays silent while sync is
        // suspended for authentication. It returns false either way.
        if (incrementRetryStatusWithComposite(compositeId, elementId))
            return true;
        if (!isSyncSuspendedDueToAuthenticationError())
            *sendSyncError = error;
        return false;
    case ErrorAction::Reconnect:
        // The try is counted before reconnecting, so a service that keeps failing is reconnected
        // at most five times per key before the error is reported.
        if (!incrementRetryStatusWithComposite(compositeId, elementId)) {
            *sendSyncError = error;
            return false;
        }
        reconnectLibraryService();
        return true;
    // Suspend stops further sync but leaves running transfers alone; AuthAll below cancels them
    // too. Neither touches the retry counter.
    case ErrorAction::Suspend:
        setSyncSuspendedDueToAuthenticationError();
        *sendSyncError = libraryError(VoruzaLibraryErrorSyncSuspended);
        return false;
    case ErrorAction::AuthAll:
        // The suspension is set before the cancels, so a completion that runs during them already
        // meets the suspended state.
        setSyncSuspendedDueToAuthenticationError();
        cancelActivePulls();
        cancelActivePushes();
        cancelActiveDownloads();
        *sendSyncError = libraryError(VoruzaLibraryErrorSyncSuspended);
        return false;
    case ErrorAction::Report:
        *sendSyncError = error;
        return false;
    // Only the push table yields these two, and its handler deals with them before calling here.
    // They are listed to keep the switch complete.
    case ErrorAction::Conflict:
    case ErrorAction::ServerDeleted:
        break; // the callers' own
    }
    return false;
}

// True means the push is to be tried again. On false, either the conflict flag is set, an error is
// handed out, or the library has been passed on for deletion; a Quiet failure may end with none of
// these.
bool VoruzaLibraryManager::handlePushErrorForComposite(const LibraryPtr& library, const ns::ErrorPtr& error,
                                                       bool* queueAsConflicted, ns::ErrorPtr* sendSyncError)
{
    *queueAsConflicted = false;
    *sendSyncError = nullptr;
    // Without sync the push waits, uncounted, for sync to come back.
    if (!canSync())
        return true;
    const auto composite = library->dcxComposite();
    // The library's own id stands in for a composite without one, which keeps its retry counter
    // apart from those of other libraries.
    const std::string id = idOf(composite, library->libraryId());
    const Action action = classify(
        {
            {VoruzaAssetErrorDomain, {1, 3}, Action::Same},
            {VoruzaAssetErrorDomain, {2, 7}, Action::Conflict},
            {VoruzaAssetErrorDomain, {4}, Action::Quiet},
            {VoruzaAssetErrorDomain, {5}, Action::Suspend},
            {VoruzaAssetErrorDomain, {6}, Action::Reconnect},
            {VoruzaAssetErrorDomain, {8, 10}, Action::Report},
            {VoruzaAssetErrorDomain, {}, Action::Transfer},
            {VoruzaNetworkErrorDomain, {1, 3, 10}, Action::Same},
            {VoruzaNetworkErrorDomain, {4}, Action::Quiet},
            {VoruzaNetworkErrorDomain, {5, 9, 11}, Action::AuthAll},
            {VoruzaNetworkErrorDomain, {6}, Action::Reconnect},
            {VoruzaNetworkErrorDomain, {}, Action::Transfer},
            // A conflicting composite on the server is merged like a newer version, never dropped unseen.
            {VoruzaDCXErrorDomain, {18}, Action::Conflict},
            {VoruzaDCXErrorDomain, {11, 12}, Action::ServerDeleted},
            {VoruzaDCXErrorDomain, {}, Action::Transfer},
        },
        error, Action::Same);
    switch (action) {
    case Action::Conflict:
        *queueAsConflicted = true;
        return false;
    case Action::ServerDeleted:
        // With a current branch here, the library is first unbound from the server copy that is
        // gone and then goes through the deletion handling. Without one there is no local content
        // to weigh, and it is simply queued for deletion.
        if (composite && composite->current()) {
            {
                // The binding is branch state that the library's own commits write under its lock.
                StLibraryLocker locker(*library);
                composite->resetBinding();
            }
            // This runs after the locker's scope has closed, so this function's hold on the
            // library lock does not extend over the deletion handling.
            handleDeleteLibraryWithId(library->libraryId(), DeletionFoundBy::Transfer);
        } else {
            queueLibraryForDelete(library->libraryId());
        }
        return false;
    default:
        return applyErrorAction(action, id, std::nullopt, error, sendSyncError);
    }
}

// Unlike the push handler, this does not clear sendSyncError first. The caller passes in a null
// error, as takeInPullError does, or an old one would look like a new report.
bool VoruzaLibraryManager::handlePullErrorForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                       const ns::ErrorPtr& error, ns::ErrorPtr* sendSyncError)
{
    if (!canSync())
        return true;
    const std::string id = idOf(composite);
    const auto shared = {
        Row{VoruzaAssetErrorDomain, {1, 3, 10}, Action::Same},
        Row{VoruzaAssetErrorDomain, {4}, Action::Quiet},
        Row{VoruzaAssetErrorDomain, {5, 9, 11}, Action::AuthAll},
        Row{VoruzaAssetErrorDomain, {6}, Action::Reconnect},
        Row{VoruzaAssetErrorDomain, {}, Action::Transfer},
        Row{VoruzaNetworkErrorDomain, {1, 3, 10}, Action::Same},
        Row{VoruzaNetworkErrorDomain, {4}, Action::Quiet},
        Row{VoruzaNetworkErrorDomain, {5, 9, 11}, Action::AuthAll},
        Row{VoruzaNetworkErrorDomain, {6}, Action::Reconnect},
        Row{VoruzaNetworkErrorDomain, {}, Action::Transfer},
        Row{VoruzaDCXErrorDomain, {}, Action::Transfer},
    };
    // These codes need more than a retry or a report, so they are taken out before the table is
    // consulted; the other codes of the domain fall to its Transfer row.
    if (error && error->domain() == VoruzaDCXErrorDomain) {
        const long code = error->code();
        if (code == 2 || code == 8 || code == 9) {
            ns::ErrorPtr discardError;
            // The pulled branch is dropped before the report. If dropping it fails, that second
            // error becomes the cause in the report in place of the pull's own.
            const bool discarded = composite && composite->discardPulledBranchWithError(&discardError);
            if (sendSyncError)
                *sendSyncError = VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorBadPull,
                                                                   discarded ? error : discardError, std::nullopt, id);
            return false;
        }
        // Code 6 goes to the deletion handling whatever the local state is, whereas code 11 below
        // looks at the local edits first.
        if (code == 6) {
            handleDeleteLibraryWithId(id, DeletionFoundBy::Transfer);
            return false;
        }
        if (code == 11) {
            // The edits at stake are the library's own, not those of the composite made for the pull.
            auto library = libraryWithId(id);
            auto local = library ? library->dcxComposite() : composite;
            auto current = local ? local->current() : nullptr;
            // Only a current branch in the modified state takes the deletion handling. A missing
            // library, composite or current branch counts as having no edits and is queued for
            // deletion.
            if (current && current->compositeState() == std::string(VoruzaDCXAssetStateModified))
                handleDeleteLibraryWithId(id, DeletionFoundBy::Transfer);
            else
                queueLibraryForDelete(id);
            return false;
        }
    }
    return applyErrorAction(classify(shared, error, Action::Same), id, std::nullopt, error, sendSyncError);
}

bool VoruzaLibraryManager::handlePullErrorForComponents(const ns::ErrorPtr& error, const std::string& elementId,
                                                        const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                        ns::ErrorPtr* sendSyncError)
{
    if (!canSync())
        return true;
    const std::string id = idOf(composite);
    // These codes end the download at once, uncounted. Nothing is discarded here, unlike in the
    // pull handler for codes 8 and 9.
    if (error && error->domain() == VoruzaDCXErrorDomain &&
        (error->code() == 10 || error->code() == 8 || error->code() == 9)) {
        *sendSyncError = VoruzaLibraryUtils::ErrorWithCode(error->code() == 10 ? VoruzaLibraryErrorNoElementsNode
                                                                               : VoruzaLibraryErrorBadPull,
                                                           error, std::nullopt, id);
        return false;
    }
    // The same code can act differently from a pull: network code 10 is retried there but suspends
    // sync and cancels transfers here, and network code 1 is Quiet here instead of Same.
    const Action action = classify(
        {
            {VoruzaAssetErrorDomain, {3, 5, 9, 10, 11}, Action::AuthAll},
            {VoruzaAssetErrorDomain, {1, 4}, Action::Quiet},
            {VoruzaAssetErrorDomain, {6}, Action::Reconnect},
            {VoruzaAssetErrorDomain, {}, Action::Transfer},
            // Offline is no failed sign-in: retried as on a push or pull.
            {VoruzaNetworkErrorDomain, {3}, Action::Same},
            {VoruzaNetworkErrorDomain, {5, 9, 10, 11}, Action::AuthAll},
            {VoruzaNetworkErrorDomain, {1, 4}, Action::Quiet},
            {VoruzaNetworkErrorDomain, {6}, Action::Reconnect},
            {VoruzaNetworkErrorDomain, {}, Action::Transfer},
            {VoruzaDCXErrorDomain, {}, Action::Transfer},
        },
        error, Action::Same);
    // Passing the element gives each one its own tries: six failures of one element do not use up
    // those of its neighbour.
    return applyErrorAction(action, id, elementId, error, sendSyncError);
}

// The answer decides the library's fate in leavePendingLibraries: true puts the id back in the
// leave queue, false goes on to delete the library here, whether or not an error is reported.
bool VoruzaLibraryManager::handleLeaveErrorForComposite(const ns::ErrorPtr& error,
                                                        const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                        ns::ErrorPtr* sendSyncError)
{
    if (!canSync())
        return true;
    const std::string id = idOf(composite);
    auto leaveFailed = VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorLeaveFailed, error, std::nullopt, id);
    // A failure from another domain, or no error at all, is final at the first occurrence and
    // spends no try.
    if (!error || error->domain() != VoruzaNetworkErrorDomain) {
        *sendSyncError = leaveFailed;
        return false;
    }
    const Action action = classify(
        {
            {VoruzaNetworkErrorDomain, {3}, Action::Same},
            {VoruzaNetworkErrorDomain, {5, 9, 10, 11}, Action::AuthAll},
            {VoruzaNetworkErrorDomain, {1, 4}, Action::Quiet},
            {VoruzaNetworkErrorDomain, {6}, Action::Reconnect},
            {VoruzaNetworkErrorDomain, {}, Action::Transfer},
        },
        error, Action::Transfer);
    if (action == Action::AuthAll) {
        // The leave waits for a new sign-in and is told nobody: only the suspension and the cancels count,
        // and the action's "no retry" is overruled by the wait.
        ns::ErrorPtr ignored;
        (void)applyErrorAction(action, id, std::nullopt, error, &ignored);
        return true;
    }
    // Handled here and not in applyErrorAction, so that the final report says the leave failed and
    // not that a transfer did. Network code 8, which no row names, is retried five times and then
    // reported this way.
    if (action == Action::Transfer)
        return retryOrReport(id, std::nullopt, leaveFailed, sendSyncError);
    return applyErrorAction(action, id, std::nullopt, error, sendSyncError);
}
