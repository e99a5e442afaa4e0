// The storage session's composite and manifest requests, the completion dispatchers and the helpers the
// component requests share.
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageDCXServiceMapping.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSessionDCXSupport.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

using namespace voruza::dcxrequests;

namespace voruza::dcxrequests {

std::optional<std::string> header(const ResponsePtr& response, const char* lowerCaseName)
{
    if (!response || !response->headers()) {
        return std::nullopt;
    }
    const std::string* text = response->headers()->objectForKey(lowerCaseName).string();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

ns::ErrorPtr unexpectedResponse(const ResponsePtr& response, const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t(VoruzaAssetErrorUnexpectedResponse),
                                                  VoruzaAssetErrorDomain, response, details);
}

ns::ErrorPtr noHrefError(const char* what)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain,
                                                  std::string("The ") + what + " has no valid href.");
}

ns::ErrorPtr rebrand(const ns::ErrorPtr& error, long code, const char* domain)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, domain, error ? error->userInfo() : nullptr);
}

bool isError(const ns::ErrorPtr& error, const char* domain, long code)
{
    return error && error->domain() == domain && error->code() == code;
}

} // namespace voruza::dcxrequests

namespace {

ns::ErrorPtr compositeError(long code)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaDCXErrorDomain, std::nullopt);
}

ns::ErrorPtr cancelledError()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorCancelled, VoruzaNetworkErrorDomain, std::nullopt);
}

bool isCancelled(const RequestPtr& handle)
{
    return handle && handle->progress() && handle->progress()->isCancelled();
}

bool isOneOf(std::int32_t status, std::initializer_list<std::int32_t> statuses)
{
    for (std::int32_t s : statuses) {
        if (status == s) {
            return true;
        }
    }
    return false;
}

void withTrailingSlash(VoruzaStorageResource& resource)
{
    std::string href = resource.href().value_or(std::string());
    if (href.empty() || href.back() != '/') {
        resource.setHref(href + "/");
    }
}

// The composite href without its last path component: the sync group's directory.
std::string parentHref(std::string href)
{
    while (!href.empty() && href.back() == '/') {
        href.pop_back();
    }
    const std::size_t slash = href.rfind('/');
    return slash == std::string::npos ? std::string() : href.substr(0, slash);
}

ns::URLRequest withoutHeader(ns::URLRequest request, const std::string& name)
{
    ns::HTTPHeaderFields headers = request.allHTTPHeaderFields();
    headers.erase(name);
    request.setAllHTTPHeaderFields(std::move(headers));
    return request;
}

std::shared_ptr<VoruzaNetworkHTTPResponse> noCloudResponse()
{
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
        VoruzaNetworkErrorNoCloudSpecified, VoruzaNetworkErrorDomain, std::string("Voruza cloud not specified.")));
    return response;
}

} // namespace

// Dispatch.

void VoruzaStorageSession::callCompositeCompletionHandler(const CompositeHandler& handler, const Queue& onQueue,
                                                          const CompositePtr& withComposite,
                                                          const ns::ErrorPtr& andError)
{
    if (!handler) {
        return;
    }
    if (onQueue) {
        onQueue->addOperationWithBlock([handler, withComposite, andError] { handler(withComposite, andError); });
    } else {
        handler(withComposite, andError);
    }
}

void VoruzaStorageSession::callManifestCompletionHandler(const ManifestHandler& handler, const Queue& onQueue,
                                                         const ManifestPtr& withManifest, const ns::ErrorPtr& andError)
{
    if (!handler) {
        return;
    }
    if (onQueue) {
        onQueue->addOperationWithBlock([handler, withManifest, andError] { handler(withManifest, andError); });
    } else {
        handler(withManifest, andError);
    }
}

void VoruzaStorageSession::callComponentCompletionHandler(const ComponentHandler& handler, const Queue& onQueue,
                                                          const ComponentPtr& withComponent,
                                                          const ns::ErrorPtr& andError)
{
    if (!handler) {
        return;
    }
    if (onQueue) {
        onQueue->addOperationWithBlock([handler, withComponent, andError] { handler(withComponent, andError); });
    } else {
        handler(withComponent, andError);
    }
}

// Mapping.

VoruzaStorageSession::OptString VoruzaStorageSession::getSyncGroupNameForComposite(const CompositePtr& composite)
{
    return composite ? VoruzaStorageDCXServiceMapping::getSyncGroupNameForComposite(*composite) : std::nullopt;
}

VoruzaStorageSession::ItemPtr VoruzaStorageSession::resourceForManifest(const ManifestPtr& manifest,
                                                                        const CompositePtr& ofComposite)
{
    return ofComposite ? VoruzaStorageDCXServiceMapping::resourceForManifest(manifest.get(), *ofComposite) : nullptr;
}

// Create.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::createComposite(const CompositePtr& composite,
                                                                       bool overwriteExisting, long requestPriority,
                                                                       const Queue& handlerQueue,
                                                                       CompositeHandler completionHandler)
{
    auto resource = composite ? VoruzaStorageDCXServiceMapping::resourceForComposite(*composite) : nullptr;
    if (!resource) {
        callCompositeCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("composite"));
        return nullptr;
    }
    withTrailingSlash(*resource);
    if (overwriteExisting) {
        resource->setEtag(std::nullopt);
    }
    const std::vector<std::string> update{"content"};
    ns::URLRequest request =
        requestFor(*resource, "PUT", overwriteExisting ? OptString("If-Match") : std::nullopt, true, update, false);
    // No content, said as "Content-Length: 0": servers may refuse a PUT that states no length at all.
    request.setHTTPBody(ns::Data());

    auto slot = std::make_shared<HandleSlot>();
    auto session = self();
    // Ends the handling: a cancelled handle wins over whatever the server said.
    auto finish = [slot, composite, handlerQueue, completionHandler](ns::ErrorPtr error) {
        if (isCancelled(slot->get())) {
            error = cancelledError();
        }
        callCompositeCompletionHandler(completionHandler, handlerQueue, error ? nullptr : composite, error);
    };
    // The follow-ups of a 404 are sent asynchronously: this thread is a worker of the queue they need.
    auto retryAfterParent = [session, slot, resource, request, requestPriority, finish](const ResponsePtr& notFound) {
        if (isCancelled(slot->get())) {
            finish(errorFromResponse(notFound, std::nullopt, std::nullopt));
            return;
        }
        auto service = session->serviceForSchemaId(std::string(VoruzaStorageSessionAssetServiceTag));
        if (!service) {
            finish(errorFromResponse(noCloudResponse(), std::nullopt, std::nullopt));
            return;
        }
        auto parent = VoruzaStorageResourceItem::create();
        parent->setHref(parentHref(*resource->href()));
        ns::URLRequest parentRequest = session->requestFor(*parent, "PUT", std::nullopt, false);
        parentRequest.setHTTPBody(ns::Data());
        const ns::URLRequest again = withoutHeader(request, "If-Match");
        service->getResponseForDataRequest(
            parentRequest, requestPriority, {},
            [service, slot, again, requestPriority, finish](const ResponsePtr& parentResponse) {
                if (parentResponse->error() || !isOneOf(parentResponse->statusCode(), {200, 201, 409}) ||
                    isCancelled(slot->get())) {
                    finish(errorFromResponse(parentResponse, std::nullopt, std::nullopt));
                    return;
                }
                service->getResponseForDataRequest(
                    again, requestPriority, {}, [slot, finish](const ResponsePtr& secondResponse) {
                        if (secondResponse->error() || !isOneOf(secondResponse->statusCode(), {200, 201, 409}) ||
                            isCancelled(slot->get())) {
                            finish(errorFromResponse(secondResponse, std::nullopt, std::nullopt));
                            return;
                        }
                        finish(nullptr);
                    });
            });
    };

    slot->sending();
    RequestPtr handle = getResponseFor(
        request, std::nullopt, ns::Data(), requestPriority, [finish, retryAfterParent](const ResponsePtr& response) {
            const std::int32_t status = response->statusCode();
            if (!response->error() && status <= 403) {
                finish(status == 200 || status == 201 ? nullptr
                                                      : errorFromResponse(response, std::nullopt, std::nullopt));
            } else if (status == 404) {
                retryAfterParent(response);
            } else if (status == 409 || status == 501) {
                finish(compositeError(VoruzaDCXErrorCompositeAlreadyExists));
            } else {
                finish(errorFromResponse(response, std::nullopt, std::nullopt));
            }
        });
    slot->set(handle);
    return handle;
}

bool VoruzaStorageSession::createComposite(const CompositePtr& composite, bool overwriteExisting, long requestPriority,
                                           ns::ErrorPtr* withError)
{
    Waiter<CompositePtr> waiter;
    createComposite(composite, overwriteExisting, requestPriority, nullptr, waiter.handler());
    waiter.wait(withError);
    return !waiter.failed();
}

// Delete and leave.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::deleteComposite(const CompositePtr& composite,
                                                                       long requestPriority, const Queue& handlerQueue,
                                                                       CompositeHandler completionHandler)
{
    auto resource = composite ? VoruzaStorageDCXServiceMapping::resourceForComposite(*composite) : nullptr;
    if (!resource) {
        callCompositeCompletionHandler(completionHandler, handlerQueue, composite, noHrefError("composite"));
        return nullptr;
    }
    withTrailingSlash(*resource);
    ns::URLRequest request = requestFor(*resource, "DELETE", std::string("If-Match"), false);
    if (auto url =
            ns::URL::URLWithString(request.url().absoluteString() + "?recursive=true&invocation_mode=sync,async")) {
        request.setURL(*url);
    }
    auto slot = std::make_shared<HandleSlot>();
    auto session = self();
    const OptString path = resource->path();
    auto finish = [composite, path, handlerQueue, completionHandler](const ResponsePtr& response) {
        ns::ErrorPtr error;
        if (response->error() || !isOneOf(response->statusCode(), {200, 204, 404})) {
            error = errorFromResponse(response, path, std::nullopt);
        }
        callCompositeCompletionHandler(completionHandler, handlerQueue, composite, error);
    };
    slot->sending();
    RequestPtr handle = getResponseFor(
        request, path, resource->data(), requestPriority, [session, slot, finish](const ResponsePtr& response) {
            RequestPtr h;
            if (!response->error() && response->statusCode() == 202 && (h = slot->get())) {
                session->handle202Response(response, h, DEFAULT_202_DELAY_SECS, finish);
                return;
            }
            finish(response);
        });
    slot->set(handle);
    return handle;
}

bool VoruzaStorageSession::deleteComposite(const CompositePtr& composite, long requestPriority, ns::ErrorPtr* withError)
{
    Waiter<CompositePtr> waiter;
    deleteComposite(composite, requestPriority, nullptr, waiter.handler());
    waiter.wait(withError);
    return !waiter.failed();
}

VoruzaStorageSession::RequestPtr VoruzaStorageSession::leaveSharedComposite(const CompositePtr& composite,
                                                                            long requestPriority,
                                                                            const Queue& handlerQueue,
                                                                            CompositeHandler completionHandler)
{
    return deleteComposite(composite, requestPriority, handlerQueue, std::move(completionHandler));
}

bool VoruzaStorageSession::leaveSharedComposite(const CompositePtr& composite, long requestPriority,
                                                ns::ErrorPtr* withError)
{
    return deleteComposite(composite, requestPriority, withError);
}

// Manifests.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::updateManifest(const ManifestPtr& manifest,
                                                                      const CompositePtr& ofComposite,
                                                                      bool overwriteExisting, long requestPriority,
                                                                      const Queue& handlerQueue,
                                                                      ManifestHandler completionHandler)
{
    auto resource = manifest ? resourceForManifest(manifest, ofComposite) : nullptr;
    if (!resource || !resource->href()) {
        callManifestCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("manifest"));
        return nullptr;
    }
    resource->setData(manifest->remoteData());
    if (overwriteExisting) {
        resource->setEtag(std::nullopt);
    }
    const bool conditional = overwriteExisting || manifest->etag().has_value();
    const ns::URLRequest request =
        requestFor(*resource, "PUT", conditional ? OptString("If-Match") : std::nullopt, true);
    const OptString path = resource->path();
    return getResponseFor(request, std::nullopt, resource->data(), requestPriority,
                          [manifest, ofComposite, path, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ManifestPtr updated;
                              ns::ErrorPtr error;
                              const std::int32_t status = response->statusCode();
                              if (status == 404) {
                                  error = compositeError(VoruzaDCXErrorUnknownComposite);
                              } else if (status == 409) {
                                  error = compositeError(VoruzaDCXErrorCompositeAlreadyExists);
                              } else if (response->error() || !isOneOf(status, {200, 201, 204})) {
                                  error = errorFromResponse(response, path, std::nullopt);
                              } else if (const OptString etag = header(response, "etag")) {
                                  updated = manifest->manifestCopy();
                                  updated->setEtag(etag);
                                  if (!updated->compositeHref()) {
                                      updated->setCompositeHref(ofComposite->href());
                                  }
                              } else {
                                  error = unexpectedResponse(response, "Missing header field 'etag'");
                              }
                              callManifestCompletionHandler(completionHandler, handlerQueue, updated, error);
                          });
}

VoruzaStorageSession::ManifestPtr VoruzaStorageSession::updateManifest(const ManifestPtr& manifest,
                                                                       const CompositePtr& ofComposite,
                                                                       bool overwriteExisting, long requestPriority,
                                                                       ns::ErrorPtr* withError)
{
    Waiter<ManifestPtr> waiter;
    updateManifest(manifest, ofComposite, overwriteExisting, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}

VoruzaStorageSession::RequestPtr VoruzaStorageSession::getManifest(const ManifestPtr& manifest,
                                                                   const CompositePtr& ofComposite,
                                                                   long requestPriority, const Queue& handlerQueue,
                                                                   ManifestHandler completionHandler)
{
    const ManifestPtr current = manifest ? manifest : (ofComposite ? ofComposite->currentManifest() : nullptr);
    auto resource = resourceForManifest(current, ofComposite);
    if (!resource || !resource->href()) {
        callManifestCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("manifest"));
        return nullptr;
    }
    const bool conditional = current && current->etag();
    const ns::URLRequest request =
        requestFor(*resource, "GET", conditional ? OptString("If-None-Match") : std::nullopt, false);
    const OptString path = resource->path();
    return getResponseFor(
        request, std::nullopt, std::nullopt, requestPriority,
        [ofComposite, path, handlerQueue, completionHandler](const ResponsePtr& response) {
            ManifestPtr fetched;
            ns::ErrorPtr error;
            if (response->error()) {
                error = errorFromResponse(response, path, std::nullopt);
            } else if (response->statusCode() == 200) {
                fetched = ofComposite->manifestFromData(response->data().value_or(ns::Data()), &error);
                if (fetched) {
                    if (const OptString etag = header(response, "etag")) {
                        fetched->setEtag(etag);
                        // A document from the service carries no binding of its own to keep.
                        if (!fetched->compositeHref()) {
                            fetched->setCompositeHref(ofComposite->href());
                        }
                        fetched->setCollaborationType(long(ofComposite->collaborationType()));
                    } else {
                        fetched = nullptr;
                        error = unexpectedResponse(response, "Missing header field 'etag'");
                    }
                }
            } else if (response->statusCode() != 304) {
                error = errorFromResponse(response, path, std::nullopt);
            }
            callManifestCompletionHandler(completionHandler, handlerQueue, error ? nullptr : fetched, error);
        });
}

VoruzaStorageSession::ManifestPtr VoruzaStorageSession::getManifest(const ManifestPtr& manifest,
                                                                    const CompositePtr& ofComposite,
                                                                    long requestPriority, ns::ErrorPtr* withError)
{
    Waiter<ManifestPtr> waiter;
    getManifest(manifest, ofComposite, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}

VoruzaStorageSession::RequestPtr
VoruzaStorageSession::getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                          const Queue& handlerQueue,
                                                          ManifestResourceHandler completionHandler)
{
    auto resource = composite ? resourceForManifest(composite->currentManifest(), composite) : nullptr;
    if (!resource || !resource->href()) {
        callCompletionHandler(completionHandler, handlerQueue, resource, noHrefError("manifest"));
        return nullptr;
    }
    const ns::URLRequest request = requestFor(*resource, "HEAD", std::nullopt, false);
    return getResponseFor(request, std::nullopt, std::nullopt, requestPriority,
                          [resource, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              if (!response->error() && isOneOf(response->statusCode(), {200, 304})) {
                                  resource->setEtag(header(response, "etag"));
                                  resource->setMd5(header(response, "content-md5"));
                              } else {
                                  error = errorFromResponse(response, resource->path(), std::nullopt);
                              }
                              callCompletionHandler(completionHandler, handlerQueue, resource, error);
                          });
}

VoruzaStorageSession::ItemPtr VoruzaStorageSession::getHeaderInfoForManifestOfComposite(const CompositePtr& composite,
                                                                                        long requestPriority,
                                                                                        ns::ErrorPtr* withError)
{
    Waiter<ItemPtr> waiter;
    getHeaderInfoForManifestOfComposite(composite, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}
