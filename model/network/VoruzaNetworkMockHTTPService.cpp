#include "model/network/VoruzaNetworkMockHTTPService.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/Progress.h"

#include <atomic>
#include <chrono>

VoruzaNetworkMockHTTPRequest::VoruzaNetworkMockHTTPRequest(std::int64_t priority)
    : VoruzaNetworkHTTPRequest(ns::Progress::create(-1), nullptr), mockPriority_(priority)
{
}

std::shared_ptr<VoruzaNetworkMockHTTPService> VoruzaNetworkMockHTTPService::initWithUrl(std::optional<ns::URL> url,
                                                                                        std::string application,
                                                                                        Headers additionalHTTPHeaders)
{
    auto service = std::make_shared<VoruzaNetworkMockHTTPService>();
    service->configure(std::move(url), std::move(application), std::move(additionalHTTPHeaders), {});
    return service;
}

void VoruzaNetworkMockHTTPService::setResponseQueue(ResponseQueue responseQueue)
{
    std::lock_guard lock(queueMutex_);
    requests_.clear();
    requests_.reserve(responseQueue.size());
    requestPriorities_.clear();
    requestPriorities_.reserve(responseQueue.size());
    responseQueue_ = std::move(responseQueue);
}

VoruzaNetworkMockHTTPService::ResponseQueue VoruzaNetworkMockHTTPService::responseQueue() const
{
    std::lock_guard lock(queueMutex_);
    return responseQueue_;
}

std::vector<ns::URLRequest> VoruzaNetworkMockHTTPService::requests() const
{
    std::lock_guard lock(queueMutex_);
    return requests_;
}

std::vector<std::int32_t> VoruzaNetworkMockHTTPService::requestPriorities() const
{
    std::lock_guard lock(queueMutex_);
    return requestPriorities_;
}

VoruzaNetworkMockHTTPService::ResponsePtr VoruzaNetworkMockHTTPService::logRequest(const ns::URLRequest& request,
                                                                                   long withPriority)
{
    std::lock_guard lock(queueMutex_);
    requests_.push_back(request);
    requestPriorities_.push_back(std::int32_t(withPriority));
    if (responseQueue_.empty()) {
        return nullptr;
    }
    ResponsePtr response = responseQueue_.front();
    if (response) {
        const std::int32_t status = response->statusCode();
        if (status >= 400 && status <= 599) {
            auto document = VoruzaNetworkErrorResponse::create();
            document->parseResponse(*response);
            response->setErrorResponseDocument(document);
        }
        // As the service does for a 403 answer.
        if (status == 403) {
            response->setError(VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorForbidden,
                                                                      VoruzaNetworkErrorDomain, std::nullopt));
        }
    }
    responseQueue_.erase(responseQueue_.begin());
    return response;
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkMockHTTPService::scheduleResponse(const ResponsePtr& response, const VoruzaNetworkRequestOptions& options,
                                               long withPriority, Completion withHandler)
{
    std::shared_ptr<VoruzaNetworkHTTPRequest> handle = options.reuseRequest;
    if (!handle) {
        handle = std::make_shared<VoruzaNetworkMockHTTPRequest>(withPriority);
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    handle->progress()->setCancellationHandler([cancelled] { *cancelled = true; });
    const double delay = delayInSeconds_.value_or(1e-6);
    ns::dispatch::after(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(delay)),
                        ns::dispatch::globalQueue(), [response, cancelled, withHandler] {
                            if (*cancelled && response) {
                                response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
                                    VoruzaNetworkErrorCancelled, VoruzaNetworkErrorDomain, std::nullopt));
                            }
                            if (withHandler) {
                                withHandler(response);
                            }
                        });
    return handle;
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkMockHTTPService::getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                        const VoruzaNetworkRequestOptions& options,
                                                        Completion completionHandler)
{
    return scheduleResponse(logRequest(request, priority), options, priority, std::move(completionHandler));
}

VoruzaNetworkMockHTTPService::ResponsePtr
VoruzaNetworkMockHTTPService::getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                        const VoruzaNetworkRequestOptions&)
{
    return logRequest(request, priority);
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkMockHTTPService::getResponseForUploadRequest(const ns::URLRequest& request, const std::string& fromPath,
                                                          long priority, const VoruzaNetworkRequestOptions& options,
                                                          Completion completionHandler)
{
    ResponsePtr response = logRequest(request, priority);
    if (response && !response->error()) {
        auto files = ns::FileManager::defaultManager();
        if (!files->fileExistsAtPath(fromPath)) {
            response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
                VoruzaNetworkErrorFileNotFound, VoruzaNetworkErrorDomain, "File " + fromPath + " does not exist"));
        } else {
            ns::ErrorPtr error;
            if (!files->contentsAtPath(fromPath, &error)) {
                response->setError(error);
            }
        }
    }
    return scheduleResponse(response, options, priority, std::move(completionHandler));
}

VoruzaNetworkMockHTTPService::ResponsePtr
VoruzaNetworkMockHTTPService::takeDownloadAnswer(const ns::URLRequest& request, const std::string& toPath,
                                                 long priority, const VoruzaNetworkRequestOptions& options)
{
    ResponsePtr response = getResponseForDataRequest(request, priority, options);
    if (!response || response->error() || response->statusCode() != 200 || !response->data()) {
        return response;
    }
    auto files = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    if (files->fileExistsAtPath(toPath)) {
        if (!files->writeData(*response->data(), toPath, true, &error)) {
            response->setError(error);
        }
    } else if (!files->createDirectoryAtPath(ns::path::deletingLastComponent(toPath), true, &error)) {
        response->setError(error);
    } else if (!files->writeData(*response->data(), toPath, true, nullptr)) {
        response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
            VoruzaAssetErrorFileWriteFailure, VoruzaAssetErrorDomain, nullptr, toPath, std::nullopt));
    }
    // A real download's answer carries a path, not a body.
    response->setData(std::nullopt);
    return response;
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkMockHTTPService::getResponseForDownloadRequest(const ns::URLRequest& request, const std::string& toPath,
                                                            long priority, const VoruzaNetworkRequestOptions& options,
                                                            Completion completionHandler)
{
    return scheduleResponse(takeDownloadAnswer(request, toPath, priority, options), options, priority,
                            std::move(completionHandler));
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkMockHTTPService::getResponseForDownloadRequestWithBodyStreamFactory(
    const ns::URLRequest& request, std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory>, const std::string& toPath,
    long priority, const VoruzaNetworkRequestOptions& options, Completion completionHandler)
{
    return scheduleResponse(takeDownloadAnswer(request, toPath, priority, options), options, priority,
                            std::move(completionHandler));
}
