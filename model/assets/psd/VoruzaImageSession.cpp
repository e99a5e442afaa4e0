/*
 * Runs image operations against a cloud image service over HTTP. Each operation gets two temporary
 * files, one for the request body and one for the answer; the answer is read back into an
 * operation, both files are removed, and the result or an error goes to the caller's handler. The
 * factory methods prepare the service and the temporary folder first, and return null when the
 * folder can't be had. The folder's path and the shared session are process-wide, each behind its
 * own mutex.
 */
#include "model/assets/psd/VoruzaImageSession.h"

#include "model/assets/psd/VoruzaImageRenderOperation.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RegularExpression.h"

#include <filesystem>
#include <mutex>

namespace {

// Held whenever gShared is read, made or dropped.
std::mutex gSharedMutex;
VoruzaImageSession::Ptr gShared;

// The folder every image session shares, recorded by the first that made it.
std::mutex gTmpMutex;
// Empty until a createTmpDir call succeeds. Each later success writes it again, and createTmpFile
// reads it, both under gTmpMutex.
std::optional<std::string> gTmpDir;

std::optional<ns::URL> baseURL(const char* key)
{
    std::string url = ns::AppConfiguration::stringForKey(key);
    if (url.empty())
        return std::nullopt;
    // By the URL rules, a relative name resolved against a base without a final slash replaces the
    // last path part instead of following it.
    if (url.back() != '/')
        url += '/';
    return ns::URL::URLWithString(url);
}

ns::ErrorPtr noServiceError()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(9, VoruzaNetworkErrorDomain, "Voruza cloud not specified.");
}

// Removes the file if it is there; false with the error when it is there and stays.
bool removeIfPresent(ns::FileManager& files, const std::string& path, ns::ErrorPtr* error)
{
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and is removed. With the error code passed in, a path that can't be examined counts
    // as absent instead of throwing.
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return true;
    return files.removeItemAtPath(path, error);
}

} // namespace

// The sign-in manager's endpoint number picks the configured address. With another number, or an
// empty setting, the endpoint is still made but carries no URL.
VoruzaCloudEndpointPtr VoruzaImageSession::serviceEndpoint()
{
    using Config = ns::AppConfiguration;
    std::optional<ns::URL> url;
    switch (VoruzaUXAuthManager::sharedManager()->endpoint()) {
    case 1:
        url = baseURL(Config::kFallbackImageServiceProductionURL);
        break;
    case 2:
        url = baseURL(Config::kFallbackImageServiceStagingURL);
        break;
    case 3:
        url = baseURL(Config::kFallbackImageServiceExperimentalURL);
        break;
    default:
        break;
    }
    return std::make_shared<VoruzaCloudEndpoint>(std::string(kSchemaId), url, kServiceType);
}

VoruzaImageSession::Ptr VoruzaImageSession::sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    auto session = std::make_shared<VoruzaImageSession>();
    session->initWithEndpoint(endpoint ? endpoint : serviceEndpoint());
    // Checked before the service is set up and the timer started, so a session that could not
    // write its temporary files leaves no timer running.
    if (!createTmpDir())
        return nullptr;
    session->setUpService();
    session->setDisconnectionNotifier(std::string(VoruzaImageServiceDisconnectedNotification));
    session->setupOngoingConnectionTimer(kConnectionCheckInterval, false);
    return session;
}

// For a caller that brings its own HTTP service: unlike sessionForCloudEndpoint, it sets no
// disconnection notifier and starts no connection timer.
VoruzaImageSession::Ptr
VoruzaImageSession::sessionWithHTTPService(const std::shared_ptr<VoruzaNetworkHTTPService>& service,
                                           const std::optional<std::string>& serviceName)
{
    auto session = std::make_shared<VoruzaImageSession>();
    session->initWithHTTPService(service, serviceName);
    if (!createTmpDir())
        return nullptr;
    session->setUpService();
    return session;
}

VoruzaImageSession::Ptr VoruzaImageSession::sharedSession()
{
    std::lock_guard lock(gSharedMutex);
    // A failed attempt leaves gShared null, so the next call tries again. The mutex is held while
    // the session is made, so nothing on that path may call sharedSession, or it would deadlock.
    if (!gShared)
        gShared = sessionForCloudEndpoint(serviceEndpoint());
    return gShared;
}

void VoruzaImageSession::resetSharedSessionForTesting()
{
    // Declared before the lock so that it is destroyed after it: the old session's destructor then
    // runs with the mutex already free.
    Ptr dropped;
    std::lock_guard lock(gSharedMutex);
    dropped.swap(gShared);
}

void VoruzaImageSession::registerSessionClass()
{
    VoruzaCloudServiceSessionRegistry::registerSessionClass(
        kServiceType, [](const VoruzaCloudEndpointPtr& endpoint) -> std::shared_ptr<VoruzaCloudServiceSession> {
            return sessionForCloudEndpoint(endpoint);
        });
}

void VoruzaImageSession::setUpService()
{
    fileManager_ = ns::FileManager::defaultManager();
}

bool VoruzaImageSession::imageHrefIsValid(const std::string& href)
{
    // Matches the hrefs to refuse: a lone "/" or one that starts with "//". "/a/b.psd" passes, and
    // so does an empty string. The option makes the anchors work on each line, so one bad line in
    // a longer string is enough.
    static const auto expression =
        ns::RegularExpression::create(R"((^[\/]$|^\/\/.*))", ns::RegularExpression::AnchorsMatchLines);
    // If the pattern could not be compiled, every href is refused.
    return expression && !expression->firstMatchInString(href);
}

// The href decides when there is one, and the path is not looked at. A local path must exist on
// disk, and a resource with neither counts as valid.
bool VoruzaImageSession::imageInputIsValid(const VoruzaStorageResourceItem& resource)
{
    if (resource.href())
        return imageHrefIsValid(*resource.href());
    if (resource.path())
        return ns::FileManager::defaultManager()->fileExistsAtPath(*resource.path());
    return true;
}

std::optional<std::string> VoruzaImageSession::createTmpDir()
{
    std::string path =
        (std::filesystem::path(ns::FileManager::defaultManager()->temporaryDirectory()) / "ImageSessionTemp").string();
    // Keeps the check and the creation together, so two sessions starting at once don't both find
    // the folder missing and race to make it.
    std::lock_guard lock(gTmpMutex);
    std::error_code error;
    auto status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status)) {
        if (!ns::FileManager::defaultManager()->createDirectoryAtPath(path, true))
            return std::nullopt;
    } else if (!std::filesystem::is_directory(status)) {
        // A link or a file where the folder should be is nobody's to write through.
        return std::nullopt;
    }
    gTmpDir = path;
    return path;
}

// Only composes a name with a fresh UUID; no file is created here.
std::string VoruzaImageSession::createTmpFile() const
{
    std::string folder;
    {
        std::lock_guard lock(gTmpMutex);
        folder = gTmpDir.value_or("");
    }
    return (std::filesystem::path(folder) / ("temp" + VoruzaStorageUtils::generateUuid())).string();
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaImageSession::performImageOperation(const std::string& operationName, const VoruzaImageOperation& operation,
                                          long requestPriority, const std::shared_ptr<ns::OperationQueue>& queue,
                                          Completion completionHandler)
{
    auto service = this->service();
    auto base = service ? service->baseURL() : std::nullopt;
    if (!base) {
        // This one outcome calls the handler directly, before the method returns and without using
        // the queue. The others go through callCompletionHandler.
        if (completionHandler)
            completionHandler(nullptr, noServiceError());
        return nullptr;
    }
    std::string answerPath = createTmpFile();
    std::string bodyPath = createTmpFile();
    // The answer is read against the caller's outputs after this call returns.
    auto requestOperation = std::make_shared<VoruzaImageOperation>(operation);
    std::shared_ptr<VoruzaImageServiceBodyStreamFactory> factory;
    ns::ErrorPtr buildError;
    auto request = requestOperation->createImageServiceRequestWithURLString(operationName, *base, &factory, bodyPath,
                                                                            kRequestTimeout, &buildError);
    auto files = fileManager_ ? fileManager_ : ns::FileManager::defaultManager();
    // The body file may already have been started when building fails, so it is removed here. No
    // answer file exists yet, as nothing has been sent.
    if (!request) {
        ns::ErrorPtr ignored;
        removeIfPresent(*files, bodyPath, &ignored);
        callCompletionHandler(std::move(completionHandler), queue, nullptr, buildError);
        return nullptr;
    }
    VoruzaNetworkRequestOptions options;
    options.errorResponseDocument = VoruzaNetworkErrorResponse::create();
    // The handler captures what it needs by value and not the session, so it can finish after the
    // session is gone. The caller's handler is moved out when used, so this lambda is good for one
    // run only.
    return service->getResponseForDownloadRequestWithBodyStreamFactory(
        *request, factory, answerPath, requestPriority, options,
        [operationName, requestOperation, answerPath, bodyPath, files, queue,
         completionHandler = std::move(completionHandler)](const ResponsePtr& response) mutable {
            // No response at all counts as status 0, which falls through to the failure path.
            int status = response ? response->statusCode() : 0;
            bool succeeded = response && !response->error() && (status == 200 || status == 201 || status == 204);
            ns::ErrorPtr error;
            if (succeeded) {
                ns::ErrorPtr readError, answerError, bodyError;
                // The HTTP layer keeps the body of a 200 only: a 201 or 204 brings no answer file to read.
                std::error_code ignored;
                // A 201 or 204 without an answer file gives an empty operation. A 200 is always
                // read, even if its file is missing, so the reader gets to report that. "render"
                // has a reader of its own.
                VoruzaImageOperation::Ptr result =
                    !std::filesystem::exists(answerPath, ignored) && status != 200
                        ? std::make_shared<VoruzaImageOperation>()
                    : operationName == "render"
                        ? VoruzaImageRenderOperation::imageOperationWithImageServiceResponseFile(
                              answerPath, *requestOperation, operationName, response, &readError)
                        : VoruzaImageOperation::imageOperationWithImageServiceResponseFile(
                              answerPath, *requestOperation, operationName, response, &readError);
                // Both files go only after the answer has been read from the first of them.
                removeIfPresent(*files, answerPath, &answerError);
                removeIfPresent(*files, bodyPath, &bodyError);
                // The earliest problem wins. A temporary file that can't be removed is an error
                // too, and it turns an otherwise good result into a failure.
                error = readError ? readError : answerError ? answerError : bodyError;
                // A result read while memory is short is dropped; the files it wrote stay.
                if (double(ns::residentMemory()) >= 0.25 * double(ns::physicalMemory())) {
                    // The limit is a quarter of physical memory: with 8 GB installed, 2 GB
                    // resident is enough. The new error replaces one found while reading or
                    // removing.
                    result = nullptr;
                    error = VoruzaStorageErrorUtils::ErrorWithCode(
                        9, VoruzaAssetErrorDomain, "Could not complete operation because of memory pressure");
                }
                // The handler never gets a result together with an error.
                callCompletionHandler(std::move(completionHandler), queue, error ? nullptr : result, error);
                return;
            }
            ns::ErrorPtr answerError, bodyError;
            removeIfPresent(*files, answerPath, &answerError);
            // The response's own error comes first; a failed removal is reported only when the
            // response yields none.
            error = errorFromResponse(response, std::nullopt, std::nullopt);
            if (!error)
                error = answerError;
            removeIfPresent(*files, bodyPath, &bodyError);
            if (!error)
                error = bodyError;
            callCompletionHandler(std::move(completionHandler), queue, nullptr, error);
        });
}

// A 400 gets a fixed message, and details are dropped. A 401 becomes a network error with code 5,
// or takes the general mapping if that error can't be made. Other statuses go straight to the
// general mapping.
ns::ErrorPtr VoruzaImageSession::errorFromResponse(const ResponsePtr& response,
                                                   const std::optional<std::string>& andPath,
                                                   const std::optional<std::string>& details)
{
    int status = response ? response->statusCode() : 0;
    if (status == 400)
        return ns::Error::create(VoruzaNetworkErrorDomain, 0,
                                 ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "status code 400"}}));
    if (status == 401)
        if (auto error = VoruzaStorageErrorUtils::ErrorWithCode(5, VoruzaNetworkErrorDomain, details))
            return error;
    return VoruzaStorageErrorUtils::ErrorFromResponse(response, andPath, 2, VoruzaAssetErrorDomain, details);
}

// With a queue the handler is added to it as an operation; without one it runs on the global
// queue, so it may arrive on a background thread. An empty handler is skipped.
void VoruzaImageSession::callCompletionHandler(Completion handler, const std::shared_ptr<ns::OperationQueue>& queue,
                                               VoruzaImageOperation::Ptr operation, ns::ErrorPtr error)
{
    if (!handler)
        return;
    // The arguments are moved into the block, which keeps the result and the error alive until it
    // has run.
    auto call = [handler = std::move(handler), operation = std::move(operation), error = std::move(error)] {
        handler(operation, error);
    };
    if (queue)
        queue->addOperationWithBlock(std::move(call));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(), std::move(call));
}

// Same delivery rules as callCompletionHandler, for handlers that take a storage item instead of
// an operation.
void VoruzaImageSession::callResourceCompletionHandler(
    std::function<void(const std::shared_ptr<VoruzaStorageResourceItem>&, const ns::ErrorPtr&)> handler,
    const std::shared_ptr<ns::OperationQueue>& queue, std::shared_ptr<VoruzaStorageResourceItem> resource,
    ns::ErrorPtr error)
{
    if (!handler)
        return;
    auto call = [handler = std::move(handler), resource = std::move(resource), error = std::move(error)] {
        handler(resource, error);
    };
    if (queue)
        queue->addOperationWithBlock(std::move(call));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(), std::move(call));
}
