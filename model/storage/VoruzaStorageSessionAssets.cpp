// The storage session's sync groups and the assets listed in each.
#include "model/storage/VoruzaStorageSession.h"

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

#include <condition_variable>
#include <mutex>

namespace {

// The handler runs on the global queue; the caller's thread waits for it on a condition.
class Waiter {
public:
    // The returned function holds a bare pointer to this Waiter, which sits on the caller's stack.
    // That works because the caller stays in wait() until the function has run, so the Waiter must
    // not go out of scope before then once a request has been sent.
    VoruzaStorageSession::CollectionHandler handler()
    {
        return [this](const VoruzaStorageSession::CollectionPtr& collection, const ns::ErrorPtr& error) {
            std::lock_guard lock(mutex_);
            collection_ = collection;
            error_ = error;
            done_ = true;
            // Notifying while the lock is still held keeps the waiting thread from returning, and
            // destroying the condition, before notify_all has finished.
            condition_.notify_all();
        };
    }
    VoruzaStorageSession::CollectionPtr wait(ns::ErrorPtr* withError)
    {
        std::unique_lock lock(mutex_);
        // The predicate covers a handler that ran before the wait began, as well as spurious
        // wakeups. There is no timeout, so the completion has to run on every path of the request.
        condition_.wait(lock, [this] { return done_; });
        // The error is written only when no collection came back; on success the caller's variable
        // keeps its earlier value.
        if (!collection_ && withError) {
            *withError = error_;
        }
        return collection_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
    VoruzaStorageSession::CollectionPtr collection_;
    ns::ErrorPtr error_;
};

} // namespace

VoruzaStorageSession::CollectionPtr VoruzaStorageSession::collectionOfSyncGroups()
{
    return VoruzaStorageResourceCollection::collectionFromHref("assets/");
}

VoruzaStorageSession::OptString VoruzaStorageSession::hrefForSyncGroup(const OptString& syncGroupName)
{
    // No name gives no href, which differs from the href of the list of all groups, "assets/".
    if (!syncGroupName) {
        return std::nullopt;
    }
    return ns::path::appendingComponent("assets", *syncGroupName) + "/";
}

VoruzaStorageSession::CollectionPtr VoruzaStorageSession::collectionForSyncGroup(const std::string& syncGroupName)
{
    // The dereference cannot fail: a plain string always fills the optional, so hrefForSyncGroup
    // never takes its empty branch here.
    return VoruzaStorageResourceCollection::collectionFromHref(*hrefForSyncGroup(syncGroupName));
}

// Sends one listing request and fills the caller's own collection from the answer. The paging
// position lives in that collection: each 200 answer that is read stores the next start index, and
// the following call turns it into the start index. Pages of one collection must therefore be
// fetched one after another, each after the previous completion.
VoruzaStorageSession::RequestPtr VoruzaStorageSession::listPage(const CollectionPtr& collection,
                                                                VoruzaStoragePagingMode pagingMode,
                                                                long requestPriority, const Queue& handlerQueue,
                                                                CollectionHandler completionHandler,
                                                                bool emptyBodyIsResponseError)
{
    if (pagingMode == VoruzaStoragePagingModeFirstPage) {
        collection->resetPageIndex();
    } else {
        if (pagingMode != VoruzaStoragePagingModeNextPageAppend &&
            pagingMode != VoruzaStoragePagingModeNextPageReplace) {
            throw ns::InvalidArgumentException("Unexpected paging mode");
        }
        if (collection->isComplete()) {
            throw ns::InternalInconsistencyException("Specified paging mode should only be used with an incomplete "
                                                     "collection that was populated by a previous request.");
        }
        // For example, if the last answer carried x-children-next-start "k", this request starts
        // at "k".
        collection->setStartIndex(collection->nextStartIndex());
    }
    OptString conditional;
    if (pagingMode == VoruzaStoragePagingModeFirstPage && collection->etag()) {
        // The etag is sent only when children are already held. A 304 brings no listing, so an
        // empty directory would otherwise be reported as current while still having nothing in it.
        if (auto children = collection->children(); children && !children->empty()) {
            conditional = "If-None-Match";
        }
    }
    ns::URLRequest request = requestFor(*collection, "GET", conditional, false, std::nullopt, true);
    request.setAnswerKind(ns::URLAnswerKind::Listing);
    // Both the first page and the replace mode pass false, so their children take the place of the
    // old ones.
    const bool append = pagingMode == VoruzaStoragePagingModeNextPageAppend;
    // The lambda runs later on the HTTP service's thread, so it copies what it needs and shares
    // ownership of the collection. It does not capture the session, as the functions it calls are
    // static.
    return getResponseFor(
        request, std::nullopt, std::nullopt, requestPriority,
        [collection, append, handlerQueue, completionHandler, emptyBodyIsResponseError](const ResponsePtr& response) {
            ns::ErrorPtr error;
            if (response->error()) {
                error = errorFromResponse(response, std::nullopt, std::nullopt);
            } else if (response->statusCode() == 304) {
                // Not modified: the directory stays as it was.
            } else if (response->statusCode() == 200) {
                const bool noBody = !response->data() || response->data()->length() == 0;
                // For sync groups an empty 200 body is an error; for the assets of a group it goes
                // on to updateFromData, which decides.
                if (noBody && emptyBodyIsResponseError) {
                    error = errorFromResponse(response, std::nullopt, std::nullopt);
                } else {
                    const bool read = collection->updateFromData(response->data(), append, &error);
                    // A listing that could not be read is no directory for the caller, whatever it holds.
                    if (!read && !error)
                        error = errorFromResponse(response, std::nullopt, std::nullopt);
                    const auto& headers = response->headers();
                    const std::string* next =
                        headers ? headers->objectForKey("x-children-next-start").string() : nullptr;
                    // Without the header the index is cleared, so a stale position from an earlier
                    // page is not used again.
                    collection->setNextStartIndex(next ? OptString(*next) : std::nullopt);
                }
            } else {
                error = errorFromResponse(response, std::nullopt, std::nullopt);
            }
            // After a 304 the error is still null, so the caller gets the unchanged collection as
            // a success. Any error hands over nullptr instead, though the caller's own object may
            // already have been altered.
            callCompletionHandler(completionHandler, handlerQueue, error ? nullptr : collection, error);
        });
}

VoruzaStorageSession::RequestPtr VoruzaStorageSession::getSyncGroups(CollectionPtr collection,
                                                                     VoruzaStoragePagingMode pagingMode,
                                                                     long requestPriority, const Queue& handlerQueue,
                                                                     CollectionHandler completionHandler)
{
    if (!collection) {
        collection = collectionOfSyncGroups();
    }
    return listPage(collection, pagingMode, requestPriority, handlerQueue, std::move(completionHandler), true);
}

VoruzaStorageSession::RequestPtr VoruzaStorageSession::getAssetsInSyncGroup(const CollectionPtr& collection,
                                                                            VoruzaStoragePagingMode pagingMode,
                                                                            long requestPriority,
                                                                            const Queue& handlerQueue,
                                                                            CollectionHandler completionHandler)
{
    // Thrown on the calling thread before anything is sent; the completion handler is not called.
    if (!collection) {
        throw ns::InvalidArgumentException("getAssetsInSyncGroup needs the directory of the sync group.");
    }
    return listPage(collection, pagingMode, requestPriority, handlerQueue, std::move(completionHandler), false);
}

VoruzaStorageSession::CollectionPtr VoruzaStorageSession::getSyncGroups(CollectionPtr collection,
                                                                        VoruzaStoragePagingMode pagingMode,
                                                                        long requestPriority, ns::ErrorPtr* withError)
{
    Waiter waiter;
    // The null queue sends the completion to the global queue. A queue served by this blocked
    // thread would never run it. An exception for a wrong paging mode leaves here, before the wait
    // starts.
    getSyncGroups(std::move(collection), pagingMode, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}

VoruzaStorageSession::CollectionPtr VoruzaStorageSession::getAssetsInSyncGroup(const CollectionPtr& collection,
                                                                               VoruzaStoragePagingMode pagingMode,
                                                                               long requestPriority,
                                                                               ns::ErrorPtr* withError)
{
    Waiter waiter;
    getAssetsInSyncGroup(collection, pagingMode, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}
