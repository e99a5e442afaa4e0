// The storage session's plain files and directories: listing, creation, archiving, upload, download, and
// copies and moves on the server.
#include "model/storage/VoruzaStorageSession.h"

#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URLResolution.h"

#include <condition_variable>
#include <mutex>

namespace {

using Session = VoruzaStorageSession;

constexpr const char kArchiveFormatPrefix[] = "/archive/";
// The answer may be immediate or deferred, which is why archiveOutcome accepts both 200 and 202.
constexpr const char kArchiveQuery[] = "?invocation_mode=sync,async";
constexpr const char kSessionFilesFileContentType[] = "application/vnd.voruza.file+json";

// The completion's object and error, handed from the global queue to the caller waiting on a condition.
template <typename Object> class SessionFilesWaiter {
public:
    // The returned function holds a bare pointer to this waiter, which the synchronous forms keep
    // on their stack. The waiter must therefore outlive the completion, and it does because each
    // form blocks in wait or succeeded before it returns. A path that ended without calling the
    // completion would block that caller forever.
    std::function<void(const Object&, const ns::ErrorPtr&)> handler()
    {
        return [this](const Object& object, const ns::ErrorPtr& error) {
            std::lock_guard lock(mutex_);
            object_ = object;
            error_ = error;
            done_ = true;
            // Notified with the mutex still held: the waiting thread needs that mutex to leave
            // wait, so it cannot return and destroy the condition before this call has finished
            // with it.
            condition_.notify_all();
        };
    }
    // The delivered object; the error goes out whenever one was delivered.
    Object wait(ns::ErrorPtr* withError)
    {
        std::unique_lock lock(mutex_);
        // The predicate covers a completion that ran before the caller got here, where the
        // notification has already passed, as well as spurious wake-ups.
        condition_.wait(lock, [this] { return done_; });
        // On success the caller's error variable is left as it was, so a stale error in it is not
        // cleared. Callers should judge by the returned value.
        if (withError && error_) {
            *withError = error_;
        }
        return object_;
    }
    // Success is judged by the error and not by the object, because the file and archive
    // completions deliver their object even when the request failed. A non-null object would prove
    // nothing here.
    bool succeeded(ns::ErrorPtr* withError)
    {
        wait(withError);
        // Read without the lock: the completion wrote the error before setting done_, and wait has
        // seen done_ under the same mutex, so the value is settled by now.
        return !error_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
    Object object_{};
    ns::ErrorPtr error_;
};

// Null when the response has no headers, when the header is absent and when its value is not text.
// The pointer is borrowed from the header's value, so use it at once; headerValue makes the copy
// that is fit to store in a file or directory. Callers here pass the names in lower case.
const std::string* sessionFilesHeader(const Session::ResponsePtr& response, const char* name)
{
    const auto& headers = response->headers();
    return headers ? headers->objectForKey(name).string() : nullptr;
}

std::optional<std::string> headerValue(const Session::ResponsePtr& response, const char* name)
{
    const std::string* value = sessionFilesHeader(response, name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// A missing member and one of another type both come back as nullopt, so an "id" sent as a number
// counts as no id. The text is copied and does not depend on the parsed object afterwards.
std::optional<std::string> stringMember(const ns::DictionaryPtr& object, const char* key)
{
    const std::string* value = object->objectForKey(key).string();
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Numbers as the service sends them; anything else counts as absent.
ns::Value numberMember(const ns::DictionaryPtr& object, const char* key)
{
    const ns::Value& value = object->objectForKey(key);
    // Booleans are turned away explicitly, so "size": true becomes a null value and not a length
    // of 1. Callers tell absence by isNull.
    return value.isNumber() && !value.isBool() ? value : ns::Value();
}

// A response that carries an error matches no status at all, even if a status code from the list
// arrived before the failure. This lets the handlers treat a match as full success without looking
// at the error themselves.
bool isStatus(const Session::ResponsePtr& response, std::initializer_list<int> statuses)
{
    if (response->error()) {
        return false;
    }
    for (int status : statuses) {
        if (response->statusCode() == status) {
            return true;
        }
    }
    return false;
}

// The archive request: made here, not by the builder, so it carries no etag and keeps the default cache.
ns::URLRequest archiveRequest(const Session& session, const VoruzaStorageResource& resource, bool isDirectory)
{
    const std::string href = resource.href().value_or(std::string());
    // Only the last component of the href goes into the path; the full href travels in the Link
    // header below. For "/files/a/b" the text is "/archive/b?invocation_mode=sync,async" and the
    // header "</files/a/b>;rel=self".
    const std::string relative =
        VoruzaStorageUtils::URLTextOfHref(kArchiveFormatPrefix + ns::path::lastComponent(href) + kArchiveQuery);
    // The path is resolved against the base URL of the service that answers for it. With no such
    // service or base, the relative text is parsed as a URL on its own.
    auto service = session.serviceForURI(relative);
    auto base = service ? service->baseURL() : std::nullopt;
    auto url = base ? ns::URLWithStringRelativeToURL(relative, *base) : ns::URL::URLWithString(relative);
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("PUT");
    request.setValue(isDirectory ? VoruzaStorageDirectoryContentType : "*/*", "Content-Type");
    request.setValue("<" + href + ">;rel=self", "Link");
    return request;
}

// Null means archived. A 202 counts as done at once: unlike a copy or move, an archive is not
// polled to its end, so success can mean that the service has only accepted the work.
ns::ErrorPtr archiveOutcome(const Session::ResponsePtr& response, bool ifExists)
{
    if (isStatus(response, {200, 202})) {
        return nullptr;
    }
    // With ifExists set, a resource that is not there is no failure, and the service may say so
    // with 400 as well as 404. For example, a 404 gives null when ifExists is true and an error
    // when it is false. Any other 400 is also taken as success in that mode.
    if (ifExists && isStatus(response, {400, 404})) {
        return nullptr;
    }
    return Session::errorFromResponse(response, std::nullopt, std::nullopt);
}

// The handle of a copy or move, stored once the send has returned: its 202 follow-up polls under it, and
// the answer can come before the send returns.
struct HandleCell {
    std::mutex mutex;
    std::condition_variable stored;
    // Kept apart from the handle so that storing a null handle also releases the waiter; testing
    // the handle itself would leave it blocked.
    bool isStored = false;
    Session::RequestPtr handle;

    void store(Session::RequestPtr request)
    {
        std::lock_guard lock(mutex);
        handle = std::move(request);
        isStored = true;
        stored.notify_all();
    }
    Session::RequestPtr wait()
    {
        // Blocks until store has run, so each send that may lead here must be followed by a store,
        // whatever handle it returned.
        std::unique_lock lock(mutex);
        stored.wait(lock, [this] { return isStored; });
        return handle;
    }
};

// Bodiless PUTs go with an empty body, so they carry "Content-Length: 0" and no server waits for a body.
const std::optional<ns::Data> kNoBody = ns::Data();

} // namespace

// Directories.

Session::RequestPtr Session::getDirectory(const CollectionPtr& directory, VoruzaStoragePagingMode pagingMode,
                                          long requestPriority, const Queue& handlerQueue,
                                          CollectionHandler completionHandler)
{
    // Thrown before anything is sent, so the completion handler is not called in this case. The
    // synchronous form comes through here as well and lets the exception out to its caller.
    if (!directory) {
        throw ns::InvalidArgumentException("getDirectory needs the directory to list.");
    }
    return listPage(directory, pagingMode, requestPriority, handlerQueue, std::move(completionHandler), false);
}

// On success the caller's own directory object is updated and handed back, not a new one; on
// failure the handler gets null with the error. The directory is dereferenced at once and must not
// be null.
Session::RequestPtr Session::createDirectory(const CollectionPtr& directory, long requestPriority,
                                             const Queue& handlerQueue, CollectionHandler completionHandler)
{
    const ns::URLRequest request = requestFor(*directory, "PUT", std::nullopt, true);
    return getResponseFor(request, std::nullopt, kNoBody, requestPriority,
                          [directory, handlerQueue, completionHandler](const ResponsePtr& response) {
                              if (isStatus(response, {200, 201})) {
                                  // Set before the handler is called, so the handler already sees
                                  // the etag of the created directory. A response without the
                                  // header leaves the directory with none.
                                  directory->setEtag(headerValue(response, "etag"));
                                  callCompletionHandler(completionHandler, handlerQueue, directory, nullptr);
                                  return;
                              }
                              callCompletionHandler(completionHandler, handlerQueue, nullptr,
                                                    errorFromResponse(response, std::nullopt, std::nullopt));
                          });
}

Session::RequestPtr Session::archiveDirectory(const CollectionPtr& directory, bool ifExists, long requestPriority,
                                              const Queue& handlerQueue, CollectionHandler completionHandler)
{
    return getResponseFor(archiveRequest(*this, *directory, true), std::nullopt, kNoBody, requestPriority,
                          [directory, ifExists, handlerQueue, completionHandler](const ResponsePtr& response) {
                              // The directory is delivered on failure too; only the error tells
                              // the outcome.
                              callCompletionHandler(completionHandler, handlerQueue, directory,
                                                    archiveOutcome(response, ifExists));
                          });
}

// Deleting is archiving: no DELETE is sent, and the outcome follows the archive rules, including
// what ifExists forgives.
Session::RequestPtr Session::deleteDirectory(const CollectionPtr& directory, bool ifExists, bool /*recursive*/,
                                             long requestPriority, const Queue& handlerQueue,
                                             CollectionHandler completionHandler)
{
    return archiveDirectory(directory, ifExists, requestPriority, handlerQueue, std::move(completionHandler));
}

// Files.

void Session::applyUploadAnswer(VoruzaStorageResourceItem& file, const std::optional<ns::Data>& body)
{
    ns::ErrorPtr ignored;
    auto parsed = VoruzaStorageUtils::JSONObjectWithData(body, &ignored);
    auto object = parsed ? parsed->dictionary() : nullptr;
    if (!object) {
        return;
    }
    file.setInternalID(stringMember(object, "id"));
    file.setLength(numberMember(object, "size"));
    file.setMd5(stringMember(object, "md5"));
    // Absent or non-numeric members get the fallback. A body with only "width": 640 ends as pages
    // 1, width 640, height 0, so readers of the metadata find all three keys. The dictionary is
    // new and replaces the earlier metadata as a whole.
    const auto orDefault = [&](const char* key, std::int64_t fallback) {
        ns::Value value = numberMember(object, key);
        return value.isNull() ? ns::Value(fallback) : value;
    };
    auto metadata = ns::Dictionary::create();
    metadata->setObject(orDefault("pages", 1), "pages");
    metadata->setObject(orDefault("width", 0), "width");
    metadata->setObject(orDefault("height", 0), "height");
    file.setOptionalMetadata(metadata);
}

Session::RequestPtr Session::updateFile(const ItemPtr& file, bool overrideRemoteChanges, long requestPriority,
                                        const Queue& handlerQueue, ResourceHandler completionHandler)
{
    // The etag is used as a condition only when the file also holds its data in memory; otherwise
    // the PUT goes out without one, unless the override below adds its own.
    const bool conditional = file->etag() && file->data();
    ns::URLRequest request = requestFor(*file, "PUT", conditional ? OptString("If-Match") : std::nullopt, true);
    if (overrideRemoteChanges) {
        // Takes the place of any etag condition: in HTTP, "If-Match: *" accepts whatever version
        // the server now holds, so changes made by others are overwritten. It still requires that
        // the resource exists.
        request.setValue("*", "If-Match");
    }
    return sendFile(request, file, requestPriority, handlerQueue, std::move(completionHandler));
}

Session::RequestPtr Session::createFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                                        ResourceHandler completionHandler)
{
    ns::URLRequest request = requestFor(*file, "PUT", std::nullopt, true);
    // Create-only: a file that exists under the href is refused (412), never replaced.
    request.setValue("*", "If-None-Match");
    return sendFile(request, file, requestPriority, handlerQueue, std::move(completionHandler));
}

// Shared end of updateFile and createFile, which differ only in the conditions already set on the
// request. The handler gets the caller's file in both outcomes, so it must look at the error to
// know whether the upload worked.
Session::RequestPtr Session::sendFile(const ns::URLRequest& request, const ItemPtr& file, long requestPriority,
                                      const Queue& handlerQueue, ResourceHandler completionHandler)
{
    // The content comes from one source: the file at the path when there is one, else the data in
    // memory. A file with neither is uploaded as an empty body.
    return getResponseFor(request, file->path(),
                          file->path() ? std::nullopt : std::optional<ns::Data>(file->data().value_or(ns::Data())),
                          requestPriority, [file, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              if (isStatus(response, {200, 201, 204})) {
                                  file->setEtag(headerValue(response, "etag"));
                                  file->setVersion(headerValue(response, "x-latest-version"));
                                  // An empty body, as with 204, is normal for an upload and leaves
                                  // id, length, md5 and metadata untouched; only the etag and
                                  // version come from the headers.
                                  if (response->data() && response->data()->length() > 0) {
                                      applyUploadAnswer(*file, response->data());
                                  }
                              } else {
                                  error = errorFromResponse(response, file->path(), std::nullopt);
                              }
                              callCompletionHandler(completionHandler, handlerQueue, file, error);
                          });
}

Session::RequestPtr Session::getFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                                     ResourceHandler completionHandler)
{
    // A conditional GET makes sense only when the data is at hand: a 304 brings no content, so an
    // etag without data would leave the caller with nothing to read.
    const bool conditional = file->etag() && file->data();
    const ns::URLRequest request =
        requestFor(*file, "GET", conditional ? OptString("If-None-Match") : std::nullopt, false);
    return getResponseFor(request, file->path(), std::nullopt, requestPriority,
                          [file, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              if (isStatus(response, {200, 304})) {
                                  const bool fresh = response->statusCode() == 200;
                                  // With a path the content belongs to the file on disk and the
                                  // data member is not touched. On a 304 the data already held
                                  // stays, since replacing it with the empty answer would lose it.
                                  if (!file->path() && fresh) {
                                      file->setData(response->data());
                                  }
                                  file->setEtag(headerValue(response, "etag"));
                                  // A version the caller has already set is kept; the header only
                                  // fills a gap.
                                  if (!file->version()) {
                                      file->setVersion(headerValue(response, "x-latest-version"));
                                  }
                                  // The length is the count of bytes received, which would be
                                  // wrong after a 304, where the content did not travel again. The
                                  // earlier length is kept in that case.
                                  if (fresh) {
                                      file->setLength(ns::Value(response->bytesReceived()));
                                  }
                              } else {
                                  error = errorFromResponse(response, file->path(), std::nullopt);
                              }
                              callCompletionHandler(completionHandler, handlerQueue, file, error);
                          });
}

// The counterpart of archiveDirectory, differing in the content type of the request. The file
// reaches the handler with or without an error.
Session::RequestPtr Session::archiveFile(const ItemPtr& file, bool ifExists, long requestPriority,
                                         const Queue& handlerQueue, ResourceHandler completionHandler)
{
    return getResponseFor(archiveRequest(*this, *file, false), std::nullopt, kNoBody, requestPriority,
                          [file, ifExists, handlerQueue, completionHandler](const ResponsePtr& response) {
                              callCompletionHandler(completionHandler, handlerQueue, file,
                                                    archiveOutcome(response, ifExists));
                          });
}

Session::RequestPtr Session::deleteFile(const ItemPtr& file, bool ifExists, long requestPriority,
                                        const Queue& handlerQueue, ResourceHandler completionHandler)
{
    return archiveFile(file, ifExists, requestPriority, handlerQueue, std::move(completionHandler));
}

// Copies and moves.

Session::ItemPtr Session::fileFromTransferAnswer(const ResponsePtr& response, const std::string& destinationHref,
                                                 ns::ErrorPtr* withError)
{
    const auto fail = [&](const char* details) -> ItemPtr {
        if (withError) {
            *withError = VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t(VoruzaAssetErrorUnexpectedResponse),
                                                                VoruzaAssetErrorDomain, response, std::string(details));
        }
        return nullptr;
    };
    const std::string* type = sessionFilesHeader(response, "content-type");
    // Only the start is compared, so a parameter after the type, such as ";charset=utf-8", is
    // accepted. The comparison is case-sensitive.
    if (!type || type->rfind(kSessionFilesFileContentType, 0) != 0) {
        return fail("Unexpected Content-Type");
    }
    std::optional<ns::Value> parsed;
    if (response->data()) {
        parsed = ns::JSONSerialization::JSONObjectWithData(*response->data());
    }
    auto object = parsed ? parsed->dictionary() : nullptr;
    if (!object) {
        return fail("Invalid or missing JSON in response body");
    }
    // The href is the one the caller asked for and is not read from the answer.
    auto file = VoruzaStorageResourceItem::resourceFromHref(destinationHref);
    file->setEtag(headerValue(response, "etag"));
    file->setMd5(stringMember(object, "md5"));
    file->setVersion(headerValue(response, "x-latest-version"));
    file->setLength(numberMember(object, "size"));
    file->setType(stringMember(object, "type"));
    return file;
}

// Common path of copyFile and moveFile. It checks both locations, puts the source into the query
// of a PUT on the destination, and follows a 202 until the final answer. The destination object
// passed in is not changed; the handler receives a new item or null with an error.
Session::RequestPtr Session::transferFile(const ItemPtr& file, const ItemPtr& toDestination, bool overwriteExisting,
                                          bool createIntermediateDirs, bool preserveSource, long requestPriority,
                                          const Queue& handlerQueue, ResourceHandler completionHandler)
{
    const std::string sourceHref = file->href().value_or(std::string());
    const std::string destinationHref = toDestination->href().value_or(std::string());
    auto files = serviceForSchemaId(std::string(VoruzaStorageSessionFileServiceTag));
    const std::optional<ns::URL> endpoint = files ? files->baseURL() : std::nullopt;
    // Listed names keep letters beyond ASCII unescaped: escaped here, as every request's URL is.
    const auto source = ns::URL::URLWithString(VoruzaStorageUtils::URLTextOfHref(sourceHref));
    const auto destination = ns::URL::URLWithString(VoruzaStorageUtils::URLTextOfHref(destinationHref));
    // Both ends must match the file service's endpoint, since one request to that service does the
    // whole transfer. An href that does not parse, or a session without that service, fails the
    // same check.
    const auto compatible = [&](const std::optional<ns::URL>& url) {
        return url && endpoint && VoruzaNetworkUtils::isURL(&*url, &*endpoint);
    };
    if (!compatible(source) || !compatible(destination)) {
        auto info = ns::Dictionary::create();
        info->setObject(endpoint ? endpoint->absoluteString() : std::string(), "service endpoint");
        info->setObject(sourceHref, "srcHref");
        info->setObject(destinationHref, "destHref");
        // Refused locally: nothing is sent and the returned handle is null, yet the handler still
        // runs. The synchronous forms rely on that, as they wait for the completion and do not
        // look at the handle.
        callCompletionHandler(
            completionHandler, handlerQueue, nullptr,
            VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorInvalidLocation, VoruzaAssetErrorDomain, info));
        return nullptr;
    }

    ns::URLRequest request = requestFor(*toDestination, "PUT", std::nullopt, false);
    auto components = ns::URLComponents::componentsWithURL(request.url());
    // A query already on the destination is kept in front of the new parameters. A copy of
    // "/files/a" to a destination without a query, with intermediates on, gives
    // "invocation_mode=sync,async&intermediates=true&source=" followed by the encoded path; a move
    // has "self" in place of "source".
    std::string query = components.percentEncodedQuery() ? *components.percentEncodedQuery() + "&" : std::string();
    query += "invocation_mode=sync,async";
    query += createIntermediateDirs ? "&intermediates=true" : "&intermediates=false";
    std::string sourcePath = source->path();
    // The source's own query belongs to its address, so it joins the path before encoding. Added
    // afterwards, its "&" and "=" would read as parameters of the destination.
    if (source->query()) {
        sourcePath += "?" + *source->query();
    }
    query += std::string("&") + (preserveSource ? "source" : "self") + "=" +
             VoruzaNetworkUtils::encodeQueryParameterForURLWithString(sourcePath);
    components.setPercentEncodedQuery(query);
    if (auto withQuery = components.url()) {
        request.setURL(*withQuery);
    }
    // With overwriting off, "If-None-Match: *" makes the server refuse a destination that exists.
    // With it on, "If-Match: *" lets the request through only where there is something to replace.
    request.setValue("*", overwriteExisting ? "If-Match" : "If-None-Match");

    auto cell = std::make_shared<HandleCell>();
    auto session = self();
    // Judges the final answer, whether it came straight away or after polling. It captures copies
    // and no references, because it runs after transferFile has returned.
    const auto finish = [destinationHref, handlerQueue, completionHandler](const ResponsePtr& response) {
        if (!isStatus(response, {200, 201, 204})) {
            callCompletionHandler(completionHandler, handlerQueue, nullptr,
                                  errorFromResponse(response, std::nullopt, std::nullopt));
            return;
        }
        ns::ErrorPtr error;
        auto created = fileFromTransferAnswer(response, destinationHref, &error);
        callCompletionHandler(completionHandler, handlerQueue, created, error);
    };
    auto sent = getResponseFor(
        request, std::nullopt, kNoBody, requestPriority, [session, cell, finish](const ResponsePtr& response) {
            // Accepted but not finished: polling takes over and calls finish with the later
            // answer, so the completion handler is not called here. The wait is needed because
            // this answer can overtake the store below.
            if (!response->error() && response->statusCode() == 202) {
                session->handle202Response(response, cell->wait(), DEFAULT_202_DELAY_SECS, finish);
                return;
            }
            finish(response);
        });
    // Must follow the send without an early return in between, or a 202 handler waiting on the
    // cell would never continue.
    cell->store(sent);
    return sent;
}

Session::RequestPtr Session::copyFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                                      long requestPriority, const Queue& handlerQueue,
                                      ResourceHandler completionHandler)
{
    // Overwriting is off, so an existing destination makes the copy fail; the true after the
    // directory flag keeps the source.
    return transferFile(file, toDestination, false, createIntermediateDirs, true, requestPriority, handlerQueue,
                        std::move(completionHandler));
}

Session::RequestPtr Session::moveFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                                      long requestPriority, const Queue& handlerQueue,
                                      ResourceHandler completionHandler)
{
    // Differs from copyFile only in not preserving the source; an existing destination is refused
    // here too.
    return transferFile(file, toDestination, false, createIntermediateDirs, false, requestPriority, handlerQueue,
                        std::move(completionHandler));
}

// Synchronous forms.

Session::CollectionPtr Session::getDirectory(const CollectionPtr& directory, VoruzaStoragePagingMode pagingMode,
                                             long requestPriority, ns::ErrorPtr* withError)
{
    SessionFilesWaiter<CollectionPtr> waiter;
    // No queue is named here or in the other synchronous forms: the calling thread is about to
    // block, so a completion sent to a serial queue it is running on could never be delivered.
    getDirectory(directory, pagingMode, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}

Session::CollectionPtr Session::createDirectory(const CollectionPtr& directory, long requestPriority,
                                                ns::ErrorPtr* withError)
{
    SessionFilesWaiter<CollectionPtr> waiter;
    createDirectory(directory, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}

bool Session::archiveDirectory(const CollectionPtr& directory, bool ifExists, long requestPriority,
                               ns::ErrorPtr* withError)
{
    SessionFilesWaiter<CollectionPtr> waiter;
    archiveDirectory(directory, ifExists, requestPriority, nullptr, waiter.handler());
    // The directory comes back even after a failed archive, so the result has to be taken from the
    // error.
    return waiter.succeeded(withError);
}

bool Session::deleteDirectory(const CollectionPtr& directory, bool ifExists, bool /*recursive*/, long requestPriority,
                              ns::ErrorPtr* withError)
{
    return archiveDirectory(directory, ifExists, requestPriority, withError);
}

bool Session::updateFile(const ItemPtr& file, bool overrideRemoteChanges, long requestPriority, ns::ErrorPtr* withError)
{
    SessionFilesWaiter<ItemPtr> waiter;
    // The file object itself is updated in place before the wait ends, so after a true result its
    // etag and version are those of the upload.
    updateFile(file, overrideRemoteChanges, requestPriority, nullptr, waiter.handler());
    return waiter.succeeded(withError);
}

bool Session::getFile(const ItemPtr& file, long requestPriority, ns::ErrorPtr* withError)
{
    SessionFilesWaiter<ItemPtr> waiter;
    // The content is found in the file object or at its path. True also covers a 304, where the
    // data held before is still current.
    getFile(file, requestPriority, nullptr, waiter.handler());
    return waiter.succeeded(withError);
}

bool Session::archiveFile(const ItemPtr& file, bool ifExists, long requestPriority, ns::ErrorPtr* withError)
{
    SessionFilesWaiter<ItemPtr> waiter;
    archiveFile(file, ifExists, requestPriority, nullptr, waiter.handler());
    return waiter.succeeded(withError);
}

bool Session::deleteFile(const ItemPtr& file, bool ifExists, long requestPriority, ns::ErrorPtr* withError)
{
    return archiveFile(file, ifExists, requestPriority, withError);
}

Session::ItemPtr Session::copyFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                                   ns::ErrorPtr* withError)
{
    SessionFilesWaiter<ItemPtr> waiter;
    // Sent with priority 0, as this form takes none from the caller. Null means failure, with the
    // reason in withError, including the case where the locations were refused and nothing was
    // sent.
    copyFile(file, toDestination, createIntermediateDirs, 0, nullptr, waiter.handler());
    return waiter.wait(withError);
}

Session::ItemPtr Session::moveFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                                   ns::ErrorPtr* withError)
{
    SessionFilesWaiter<ItemPtr> waiter;
    moveFile(file, toDestination, createIntermediateDirs, 0, nullptr, waiter.handler());
    return waiter.wait(withError);
}
