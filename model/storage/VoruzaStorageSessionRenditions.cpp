// What the storage service derives from a stored file: renditions, video metadata, the file's metadata and
// headers, and the user's quota.
#include "model/storage/VoruzaStorageSession.h"

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/urls/URLResolution.h"

#include <condition_variable>
#include <mutex>

namespace {

using Session = VoruzaStorageSession;

std::optional<std::string> sessionRenditionsHeaderValue(const Session::ResponsePtr& response, const char* name)
{
    const auto& headers = response->headers();
    const std::string* value = headers ? headers->objectForKey(name).string() : nullptr;
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool sessionRenditionsIsStatus(const Session::ResponsePtr& response, std::initializer_list<int> statuses)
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

std::optional<std::string> conditionalHeader(const VoruzaStorageResourceItem& file)
{
    return file.etag() && file.data() ? std::optional<std::string>("If-None-Match") : std::nullopt;
}

bool sessionRenditionsStartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Hrefs are resolved against the file service itself, whatever the path routing would say.
ns::URLRequest derivedRequest(const Session& session, const VoruzaStorageResourceItem& file, const std::string& path,
                              const std::optional<std::string>& etagHeaderField)
{
    auto service = session.serviceForSchemaId(std::string(VoruzaStorageSessionFileServiceTag));
    auto base = service ? service->baseURL() : std::nullopt;
    const std::string text = VoruzaStorageUtils::URLTextOfHref(path);
    auto url = base ? ns::URLWithStringRelativeToURL(text, *base) : ns::URL::URLWithString(text);
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("GET");
    if (etagHeaderField) {
        request.setValue(file.etag().value_or("*"), *etagHeaderField);
    }
    return request;
}

Session::ResponseHandler dataAnswer(const Session::ItemPtr& file, const Session::Queue& handlerQueue,
                                    const Session::DataHandler& completionHandler)
{
    return [file, handlerQueue, completionHandler](const Session::ResponsePtr& response) {
        if (sessionRenditionsIsStatus(response, {200, 304})) {
            Session::callCompletionHandler(completionHandler, handlerQueue, response->data(), nullptr);
            return;
        }
        Session::callCompletionHandler(completionHandler, handlerQueue, std::nullopt,
                                       Session::errorFromResponse(response, file->path(), std::nullopt));
    };
}

} // namespace

// Building.

ns::URLRequest Session::requestRenditionFor(const VoruzaStorageResourceItem& file, const std::string& type,
                                            std::uint64_t longestSideInPixels, std::uint64_t page,
                                            const OptString& etagHeaderField) const
{
    const std::string size = longestSideInPixels ? ";size=" + std::to_string(longestSideInPixels) : std::string();
    const std::string path = file.href().value_or(std::string()) + "/:rendition;page=" + std::to_string(page) + size;
    ns::URLRequest request = derivedRequest(*this, file, path, etagHeaderField);
    request.setValue(type, "Accept");
    return request;
}

ns::URLRequest Session::requestVideoMetadataFor(const VoruzaStorageResourceItem& file,
                                                const OptString& etagHeaderField) const
{
    ns::URLRequest request =
        derivedRequest(*this, file, file.href().value_or(std::string()) + "/:rendition", etagHeaderField);
    request.setValue(kVoruzaMimeTypeVideoMetadata, "Accept");
    return request;
}

ns::URLRequest Session::requestFileMetadataFor(const VoruzaStorageResourceItem& file,
                                               const OptString& etagHeaderField) const
{
    const OptString field = etagHeaderField && !etagHeaderField->empty() ? etagHeaderField : std::nullopt;
    return derivedRequest(*this, file, file.href().value_or(std::string()) + "/:metadata", field);
}

// Renditions and metadata.

Session::RequestPtr Session::getRendition(const ItemPtr& file, std::uint64_t longestSideInPixels,
                                          const std::string& type, std::uint64_t page, long requestPriority,
                                          const Queue& handlerQueue, DataHandler completionHandler)
{
    if (!file->isRenderable()) {
        callCompletionHandler(completionHandler, handlerQueue, std::nullopt, nullptr);
        return nullptr;
    }
    const ns::URLRequest request =
        requestRenditionFor(*file, type, longestSideInPixels, page, conditionalHeader(*file));
    return getResponseFor(request, file->path(), std::nullopt, requestPriority,
                          dataAnswer(file, handlerQueue, completionHandler));
}

Session::RequestPtr Session::getVideoMetadata(const ItemPtr& file, const std::string& type, long requestPriority,
                                              const Queue& handlerQueue, DataHandler completionHandler)
{
    if (type != kVoruzaMimeTypeVideoMetadata && !sessionRenditionsStartsWith(type, "video/")) {
        callCompletionHandler(completionHandler, handlerQueue, std::nullopt,
                              ns::Error::create(VoruzaAssetErrorDomain, VoruzaAssetErrorUnsupportedMedia));
        return nullptr;
    }
    if (!file->isRenderable()) {
        callCompletionHandler(completionHandler, handlerQueue, std::nullopt, nullptr);
        return nullptr;
    }
    const ns::URLRequest request = requestVideoMetadataFor(*file, conditionalHeader(*file));
    return getResponseFor(request, std::nullopt, std::nullopt, requestPriority,
                          dataAnswer(file, handlerQueue, completionHandler));
}

void Session::applyMetadataAnswer(VoruzaStorageResourceItem& file, const std::optional<ns::Data>& body)
{
    if (!body || body->length() == 0) {
        return;
    }
    auto parsed = ns::JSONSerialization::JSONObjectWithData(*body);
    if (auto object = parsed ? parsed->dictionary() : nullptr) {
        // A failing update keeps what it could apply; the refresh itself still succeeds.
        ns::ErrorPtr ignored;
        (void)file.updateFromCollectionDictionary(object, &ignored);
    }
}

Session::RequestPtr Session::refreshFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                                         ResourceHandler completionHandler)
{
    const ns::URLRequest request = requestFileMetadataFor(*file, conditionalHeader(*file));
    return getResponseFor(request, std::nullopt, std::nullopt, requestPriority,
                          [file, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              if (sessionRenditionsIsStatus(response, {200, 304})) {
                                  if (response->statusCode() == 200) {
                                      applyMetadataAnswer(*file, response->data());
                                  }
                                  file->setEtag(sessionRenditionsHeaderValue(response, "etag"));
                                  if (!file->version()) {
                                      file->setVersion(sessionRenditionsHeaderValue(response, "x-latest-version"));
                                  }
                              } else {
                                  error = errorFromResponse(response, file->path(), std::nullopt);
                              }
                              callCompletionHandler(completionHandler, handlerQueue, file, error);
                          });
}

Session::RequestPtr Session::getHeaderInfoForFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                                                  ResourceHandler completionHandler)
{
    const ns::URLRequest request = requestFor(*file, "HEAD", std::nullopt, false, std::nullopt, true);
    return getResponseFor(request, std::nullopt, std::nullopt, requestPriority,
                          [file, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              if (sessionRenditionsIsStatus(response, {200, 201, 204})) {
                                  file->setEtag(sessionRenditionsHeaderValue(response, "etag"));
                                  file->setMd5(sessionRenditionsHeaderValue(response, "content-md5"));
                              } else {
                                  error = errorFromResponse(response, std::nullopt, std::nullopt);
                              }
                              callCompletionHandler(completionHandler, handlerQueue, file, error);
                          });
}

bool Session::getHeaderInfoForFile(const ItemPtr& file, long requestPriority, ns::ErrorPtr* withError)
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    ns::ErrorPtr delivered;
    getHeaderInfoForFile(file, requestPriority, nullptr, [&](const ItemPtr&, const ns::ErrorPtr& error) {
        std::lock_guard lock(mutex);
        delivered = error;
        done = true;
        condition.notify_all();
    });
    std::unique_lock lock(mutex);
    condition.wait(lock, [&] { return done; });
    if (withError && delivered) {
        *withError = delivered;
    }
    return !delivered;
}

// Quota.

bool Session::readQuotaAnswer(const std::optional<ns::Data>& body, ns::Value* used, ns::Value* available,
                              ns::Value* quota, ns::ErrorPtr* withError)
{
    ns::ErrorPtr error;
    auto parsed = VoruzaStorageUtils::JSONObjectWithData(body, &error);
    auto object = parsed ? parsed->dictionary() : nullptr;
    if (!object) {
        if (parsed) {
            error = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain,
                                                           std::string("Quota response is not a JSON object."));
        }
        if (withError) {
            *withError = error;
        }
        return false;
    }
    // A member that is no number counts as absent.
    const auto number = [&](const char* key) {
        const ns::Value& v = object->objectForKey(key);
        return v.isNumber() && !v.isBool() ? v : ns::Value();
    };
    *used = number("storage_used");
    *available = number("storage_available");
    *quota = number("storage_quota");
    return true;
}

Session::RequestPtr Session::getQuota(long requestPriority, const Queue& /*handlerQueue*/,
                                      QuotaCompletionHandler completionHandler)
{
    const auto deliver = [completionHandler](ns::Value used, ns::Value available, ns::Value quota, ns::ErrorPtr error) {
        if (completionHandler) {
            ns::dispatch::async(ns::dispatch::mainQueue(), [=] { completionHandler(used, available, quota, error); });
        }
    };
    auto resource = VoruzaStorageResourceItem::resourceFromHref(kQuotaPath);
    const ns::URLRequest request = requestFor(*resource, "GET", std::nullopt, false);
    return getResponseFor(request, std::nullopt, std::nullopt, requestPriority, [deliver](const ResponsePtr& response) {
        if (!sessionRenditionsIsStatus(response, {200})) {
            deliver({}, {}, {}, errorFromResponse(response, std::nullopt, std::nullopt));
            return;
        }
        ns::Value used, available, quota;
        ns::ErrorPtr error;
        if (!readQuotaAnswer(response->data(), &used, &available, &quota, &error)) {
            deliver({}, {}, {}, error);
            return;
        }
        deliver(used, available, quota, nullptr);
    });
}

void Session::getQuota(QuotaHandler quotaHandler, ErrorHandler onError)
{
    getQuota(0, ns::OperationQueue::mainQueue(),
             [quotaHandler, onError](const ns::Value& used, const ns::Value& available, const ns::Value& quota,
                                     const ns::ErrorPtr& error) {
                 ns::dispatch::async(ns::dispatch::mainQueue(), [=] {
                     if (error) {
                         if (onError) {
                             onError(error);
                         }
                     } else if (quotaHandler) {
                         quotaHandler(used, available, quota);
                     }
                 });
             });
}
