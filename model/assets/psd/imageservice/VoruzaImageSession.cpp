#include "model/assets/psd/imageservice/VoruzaImageSession.h"

#include "model/assets/psd/imageservice/VoruzaImageRenderOperation.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/urls/URLResolution.h"
#include "platform/net/URLError.h"
#include "platform/foundation/Log.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

// The folder every image session shares, recorded by the first that made it.
std::mutex gTmpMutex;
std::optional<std::string> gTmpDir;

std::optional<ns::URL> baseURL(const char* key)
{
    std::string url = ns::AppConfiguration::stringForKey(key);
    if (url.empty())
        return std::nullopt;
    if (url.back() != '/')
        url += '/';
    return ns::URL::URLWithString(url);
}

ns::ErrorPtr noServiceError()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(9, VoruzaNetworkErrorDomain, "Voruza cloud not specified.");
}

// Removes the file if it is there; the error when it is there and stays.
[[nodiscard]] ns::ErrorPtr removeIfPresent(ns::FileManager& files, const std::string& path)
{
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return nullptr;
    ns::ErrorPtr error;
    if (files.removeItemAtPath(path, &error))
        return nullptr;
    return error;
}

} // namespace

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
    if (!createTmpDir())
        return nullptr;
    session->setUpService();
    session->setDisconnectionNotifier(std::string(VoruzaImageServiceDisconnectedNotification));
    session->setupOngoingConnectionTimer(kConnectionCheckInterval, false);
    return session;
}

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

ns::SharedSlot<VoruzaImageSession>& VoruzaImageSession::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaImageSession>; // reached by workers that may outlive main()
    return *slot;
}

VoruzaImageSession::Ptr VoruzaImageSession::sharedSession()
{
    return sharedSlot().get([] { return sessionForCloudEndpoint(serviceEndpoint()); });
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
    static const auto expression =
        ns::RegularExpression::create(R"((^[\/]$|^\/\/.*))", ns::RegularExpression::AnchorsMatchLines);
    return expression && !expression->firstMatchInString(href);
}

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
    auto base = service ? VoruzaNetworkUtils::sendableBaseURL(service->baseURL()) : std::nullopt;
    if (!base) {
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
    if (!request) {
        // The build's error is the one reported; a body file left behind is only logged.
        if (auto removal = removeIfPresent(*files, bodyPath))
            ns::logDebug("Request body " + bodyPath + " not removed: " + removal->description());
        callCompletionHandler(std::move(completionHandler), queue, nullptr, buildError);
        return nullptr;
    }
    VoruzaNetworkRequestOptions options;
    options.errorResponseDocument = VoruzaNetworkErrorResponse::create();
    return service->getResponseForDownloadRequestWithBodyStreamFactory(
        *request, factory, answerPath, requestPriority, options,
        [operationName, requestOperation, answerPath, bodyPath, files, queue,
         completionHandler = std::move(completionHandler)](const ResponsePtr& response) mutable {
            int status = response ? response->statusCode() : 0;
            bool succeeded = response && !response->error() && (status == 200 || status == 201 || status == 204);
            ns::ErrorPtr error;
            if (succeeded) {
                ns::ErrorPtr readError;
                // The HTTP layer keeps the body of a 200 only: a 201 or 204 brings no answer file to read.
                std::error_code ignored;
                VoruzaImageOperation::Ptr result =
                    !std::filesystem::exists(answerPath, ignored) && status != 200
                        ? std::make_shared<VoruzaImageOperation>()
                    : operationName == "render"
                        ? VoruzaImageRenderOperation::imageOperationWithImageServiceResponseFile(
                              answerPath, *requestOperation, operationName, response, &readError)
                        : VoruzaImageOperation::imageOperationWithImageServiceResponseFile(
                              answerPath, *requestOperation, operationName, response, &readError);
                ns::ErrorPtr answerError = removeIfPresent(*files, answerPath);
                ns::ErrorPtr bodyError = removeIfPresent(*files, bodyPath);
                error = readError ? readError : answerError ? answerError : bodyError;
                // A result read while memory is short is dropped; the files it wrote stay.
                if (double(ns::residentMemory()) >= 0.25 * double(ns::physicalMemory())) {
                    result = nullptr;
                    error = VoruzaStorageErrorUtils::ErrorWithCode(
                        9, VoruzaAssetErrorDomain, "Could not complete operation because of memory pressure");
                }
                callCompletionHandler(std::move(completionHandler), queue, error ? nullptr : result, error);
                return;
            }
            ns::ErrorPtr answerError = removeIfPresent(*files, answerPath);
            error = errorFromResponse(response, std::nullopt, std::nullopt);
            if (!error)
                error = answerError;
            ns::ErrorPtr bodyError = removeIfPresent(*files, bodyPath);
            if (!error)
                error = bodyError;
            callCompletionHandler(std::move(completionHandler), queue, nullptr, error);
        });
}

ns::ErrorPtr VoruzaImageSession::errorFromResponse(const ResponsePtr& response,
                                                   const std::optional<std::string>& andPath,
                                                   const std::optional<std::string>& details)
{
    // A cancelled request stays a cancellation, so callers reach their cancellation handlers, not the error ones.
    if (response && response->error() && response->error()->domain() == VoruzaNetworkErrorDomain &&
        response->error()->code() == 4)
        return response->error();
    int status = response ? response->statusCode() : 0;
    if (status == 400)
        return ns::Error::create(VoruzaNetworkErrorDomain, 0,
                                 ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "status code 400"}}));
    if (status == 401)
        if (auto error = VoruzaStorageErrorUtils::ErrorWithCode(5, VoruzaNetworkErrorDomain, details))
            return error;
    return VoruzaStorageErrorUtils::ErrorFromResponse(response, andPath, 2, VoruzaAssetErrorDomain, details);
}

void VoruzaImageSession::callCompletionHandler(Completion handler, const std::shared_ptr<ns::OperationQueue>& queue,
                                               VoruzaImageOperation::Ptr operation, ns::ErrorPtr error)
{
    if (!handler)
        return;
    auto call = [handler = std::move(handler), operation = std::move(operation), error = std::move(error)] {
        handler(operation, error);
    };
    if (queue)
        queue->addOperationWithBlock(std::move(call));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(), std::move(call));
}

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

namespace {

void requireArgument(bool given, const char* name)
{
    if (!given)
        throw ns::InvalidArgumentException(std::string("Argument '") + name + "' must not be nil.");
}

void requireValid(bool valid, const char* message)
{
    if (!valid)
        throw ns::InvalidArgumentException(message);
}

// The decoded path segments of a PSD href; none when it does not decode, or when a segment is "." or "..", or
// it holds a NUL: those would name another path than the href.
std::optional<std::vector<std::string>> psdSegments(const std::string& href)
{
    std::optional<std::string> decoded = ns::percentDecode(href);
    if (!decoded || decoded->find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= decoded->size()) {
        std::size_t end = decoded->find('/', start);
        if (end == std::string::npos)
            end = decoded->size();
        std::string segment = decoded->substr(start, end - start);
        if (segment == "." || segment == "..")
            return std::nullopt;
        if (!segment.empty())
            segments.push_back(segment);
        start = end + 1;
    }
    return segments;
}

std::optional<std::string> etagOf(const VoruzaImageSession::ResponsePtr& response)
{
    if (!response || !response->headers())
        return std::nullopt;
    for (const auto& [key, value] : *response->headers())
        if (key.size() == 4 &&
            std::equal(key.begin(), key.end(), "etag",
                       [](char a, char b) { return std::tolower((unsigned char)a) == b; }) &&
            value.string())
            return *value.string();
    return std::nullopt;
}

} // namespace

std::string VoruzaImageSession::percentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80)
            out += char(c);
        else if (c == '-' || c == '.' || c == '_' || c == '~')
            out += char(c);
        else
            out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return out;
}

std::optional<ns::URL> VoruzaImageSession::manifestURL(const std::string& psdHref,
                                                       const std::string& compositeHref) const
{
    auto service = this->service();
    auto base = service ? VoruzaNetworkUtils::sendableBaseURL(service->baseURL()) : std::nullopt;
    auto segments = psdSegments(psdHref);
    if (!base || !segments)
        return std::nullopt;
    auto url = ns::URLWithStringRelativeToURL("psd", *base);
    if (!url)
        return std::nullopt;
    for (const auto& segment : *segments)
        *url = url->URLByAppendingPathComponent(segment);
    *url = url->URLByAppendingPathComponent("manifest");
    auto components = ns::URLComponents::componentsWithURL(*url);
    components.setPercentEncodedQuery("dcx=" + percentEncode(compositeHref));
    return components.url();
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaImageSession::getManifest(const ResourcePtr& resource, const std::optional<std::string>& psdHref,
                                const std::optional<std::string>& compositeHref, long requestPriority,
                                const std::shared_ptr<ns::OperationQueue>& queue, ResourceCompletion completionHandler)
{
    requireArgument(psdHref.has_value(), "psdHref");
    requireValid(imageHrefIsValid(*psdHref) && psdSegments(*psdHref), "psdHref is invalid");
    requireArgument(compositeHref.has_value(), "compositeHref");
    requireValid(imageHrefIsValid(*compositeHref), "compositeHref is invalid");
    auto url = manifestURL(*psdHref, *compositeHref);
    if (!url) {
        if (completionHandler)
            completionHandler(nullptr, noServiceError());
        return nullptr;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod("GET");
    return sendManifestRequest(std::move(request), resource, requestPriority, false, queue,
                               std::move(completionHandler));
}

VoruzaImageSession::ResourcePtr VoruzaImageSession::getManifest(const ResourcePtr& resource,
                                                                const std::optional<std::string>& psdHref,
                                                                const std::optional<std::string>& compositeHref,
                                                                long requestPriority, ns::ErrorPtr* withError)
{
    requireArgument(bool(resource), "resource");
    requireValid(imageInputIsValid(*resource), "resource is invalid");
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        ResourcePtr resource;
        ns::ErrorPtr error;
    };
    auto wait = std::make_shared<Wait>();
    auto request = getManifest(resource, psdHref, compositeHref, requestPriority, nullptr,
                               [wait](const ResourcePtr& filled, const ns::ErrorPtr& error) {
                                   std::lock_guard lock(wait->mutex);
                                   wait->resource = filled;
                                   wait->error = error;
                                   wait->finished = true;
                                   wait->done.notify_all();
                               });
    std::unique_lock lock(wait->mutex);
    // A held answer must not pin this thread for ever.
    if (!wait->done.wait_for(lock, std::chrono::duration<double>(blockingReadTimeout),
                             [&] { return wait->finished; })) {
        lock.unlock();
        if (request)
            request->progress()->cancel();
        if (withError)
            *withError =
                ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorTimedOut,
                                  ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "The request timed out."}}));
        return nullptr;
    }
    if (withError)
        *withError = wait->error;
    return wait->resource;
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaImageSession::updatePSD(const std::optional<std::string>& psdHref, const ResourcePtr& manifest,
                              const std::optional<std::string>& compositeHref, bool overwriteExisting,
                              long requestPriority, const std::shared_ptr<ns::OperationQueue>& queue,
                              ResourceCompletion completionHandler)
{
    requireArgument(psdHref.has_value(), "psdHref");
    requireValid(imageHrefIsValid(*psdHref) && psdSegments(*psdHref), "psdHref is invalid");
    requireArgument(bool(manifest), "resource");
    requireValid(imageInputIsValid(*manifest), "resource is invalid");
    requireArgument(compositeHref.has_value(), "compositeHref");
    requireValid(imageHrefIsValid(*compositeHref), "compositeHref is invalid");
    auto url = manifestURL(*psdHref, *compositeHref);
    if (!url) {
        if (completionHandler)
            completionHandler(nullptr, noServiceError());
        return nullptr;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod("PUT");
    request.setTimeoutInterval(kRequestTimeout);
    if (overwriteExisting)
        request.setValue("*", "If-Match");
    else if (manifest->etag())
        request.setValue(*manifest->etag(), "If-Match");
    request.setHTTPBody(manifest->data());
    return sendManifestRequest(std::move(request), manifest, requestPriority, true, queue,
                               std::move(completionHandler));
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaImageSession::sendManifestRequest(ns::URLRequest request, const ResourcePtr& resource, long requestPriority,
                                        bool isUpdate, const std::shared_ptr<ns::OperationQueue>& queue,
                                        ResourceCompletion completionHandler)
{
    VoruzaNetworkRequestOptions options;
    options.errorResponseDocument = VoruzaNetworkErrorResponse::create();
    return service()->getResponseForDataRequest(
        request, requestPriority, options,
        [resource, isUpdate, queue, completionHandler = std::move(completionHandler)](const ResponsePtr& response) {
            int status = response ? response->statusCode() : 0;
            ns::ErrorPtr error;
            bool transportFailed = !response || response->error();
            if (!transportFailed && (status == 200 || (isUpdate && status == 201))) {
                resource->setData(response->data() ? response->data() : ns::Data());
                auto etag = etagOf(response);
                resource->setEtag(etag);
                if (!etag)
                    error = ns::Error::create(
                        VoruzaAssetErrorDomain, 2,
                        ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "Missing header field 'etag'"}}));
            } else if (!transportFailed && !isUpdate && status == 304) {
                // Not modified: the caller's manifest stands.
            } else {
                error = errorFromResponse(response, resource->path(), std::nullopt);
            }
            callResourceCompletionHandler(completionHandler, queue, error ? nullptr : resource, error);
        });
}
