#include "model/assets/VoruzaSendToDesktopApplication.h"

#include "model/assets/VoruzaAsset.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <chrono>

namespace {

using Self = VoruzaSendToDesktopApplication;
using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
using StorageSessionPtr = std::shared_ptr<VoruzaStorageSession>;

// The kit's key of underlying errors (the composite transfers' header defines it for the heavier libraries).
constexpr const char* kOtherErrorsKey = "VoruzaErrorOtherErrorsKey";

ns::ErrorPtr sendError(long code, const std::string& details)
{
    return ns::Error::create(VoruzaSendToDesktopApplicationErrorDomain, code,
                             ns::Dictionary::create({{VoruzaErrorDetailsStringKey, details}}));
}

// Code 2 over the storage service's reading of a failed answer, or over another error.
ns::ErrorPtr copyFailed(const ns::ErrorPtr& underlying)
{
    return ns::Error::create(VoruzaSendToDesktopApplicationErrorDomain, VoruzaSendToDesktopApplicationErrorCopyFailed,
                             ns::Dictionary::create({{kOtherErrorsKey, ns::Array::create({ns::Value(underlying)})}}));
}

ns::ErrorPtr refusedAnswer(const ResponsePtr& response)
{
    return copyFailed(VoruzaStorageSession::errorFromResponse(response, std::nullopt, std::nullopt));
}

bool isSuccess(std::int32_t status)
{
    return status >= 200 && status <= 299;
}

void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

void fail(const Self::ErrorBlock& onError, const ns::ErrorPtr& error)
{
    if (onError)
        onMain([onError, error] { onError(error); });
}

bool knownApplication(VoruzaDesktopApplication application)
{
    const auto value = std::int64_t(application);
    return value >= 0 && std::size_t(value) < Self::appNotificationID().size();
}

StorageSessionPtr storageSessionOf(const Self::CloudPtr& cloud)
{
    return cloud ? std::dynamic_pointer_cast<VoruzaStorageSession>(cloud->sessionForService(4)) : nullptr;
}

Self::CloudPtr cloudOrDefault(const Self::CloudPtr& cloud)
{
    return cloud ? cloud : VoruzaCloudManager::sharedManager()->defaultCloud();
}

ns::ErrorPtr noCloud()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorNoCloudSpecified, VoruzaNetworkErrorDomain,
                                                  std::string("Voruza cloud not specified."));
}

// "name.ext" into its base and extension; a name without a dot (or only a leading one) has none.
std::pair<std::string, std::optional<std::string>> splitName(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, std::nullopt};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// The item's value under the key when it is of the key's kind.
template <class T> const T* itemEntry(const VoruzaSendToDesktopApplicationItem& item, const char* key)
{
    const auto found = item.find(key);
    return found == item.end() ? nullptr : std::get_if<T>(&found->second);
}

// What the send does after its transfer: one road per kind, run on a worker thread.
struct Send {
    std::shared_ptr<VoruzaSendToDesktopApplicationRequest> handle;
    VoruzaDesktopApplication application = VoruzaDesktopApplication::Unknown;
    Self::CloudPtr noticeCloud; // none: the default cloud
    StorageSessionPtr storage;
    std::string uuid;
    Self::SuccessBlock onSuccess;
    Self::CancellationBlock onCancellation;
    Self::ErrorBlock onError;
};

// A send under a new UUID; none, with the error block told, when there is no storage to send to.
std::optional<Send> makeSend(VoruzaDesktopApplication application, const Self::CloudPtr& noticeCloud,
                             StorageSessionPtr storage, Self::SuccessBlock onSuccess, Self::ProgressBlock onProgress,
                             Self::CancellationBlock onCancellation, Self::ErrorBlock onError)
{
    if (!storage) {
        fail(onError, noCloud());
        return std::nullopt;
    }
    return Send{std::make_shared<VoruzaSendToDesktopApplicationRequest>(std::move(onProgress)),
                application,
                noticeCloud,
                std::move(storage),
                VoruzaStorageUtils::generateUuid(),
                std::move(onSuccess),
                std::move(onCancellation),
                std::move(onError)};
}

void notify(const Send& send, const std::string& targetName)
{
    auto notices = VoruzaNotificationSession::sharedSession();
    auto request = notices->requestFor(send.uuid, targetName, send.noticeCloud, long(send.application));
    ResponsePtr response = request ? notices->responseFor(*request, 8) : nullptr;
    onMain([send, response] {
        if (!response) {
            // No signed-in profile, cloud, device id or service: nothing could be told, which is no success.
            if (send.onError)
                send.onError(sendError(VoruzaSendToDesktopApplicationErrorCopyFailed,
                                       "The desktop application could not be told of the content"));
            return;
        }
        if (response->error()) {
            if (send.onError)
                send.onError(response->error());
            return;
        }
        if (!isSuccess(response->statusCode())) {
            if (send.onError)
                send.onError(refusedAnswer(response));
            return;
        }
        VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypeProductShares,
                                                       Self::analyticsNameForApplication(send.application));
        if (send.onSuccess)
            send.onSuccess();
    });
}

// The end of the upload or copy request: at most one outcome, then `next` on a worker thread.
void finishTransfer(const Send& send, const ResponsePtr& response, std::function<void()> next)
{
    if (send.handle->progressBlock())
        if (auto request = send.handle->httpRequest())
            send.handle->removeObserverForProgress(request->progress());
    if (!response)
        return; // the storage layer gave nothing to read, so nothing is reported
    if (response->error()) {
        auto error = VoruzaStorageSession::errorFromResponse(response, std::nullopt, std::nullopt);
        if (VoruzaNetworkError::isCancelError(error)) {
            if (send.onCancellation)
                onMain(send.onCancellation);
        } else if (error && !send.handle->isCancelled()) {
            fail(send.onError, error);
        }
        return;
    }
    if (send.handle->isCancelled())
        return;
    ns::dispatch::async(ns::dispatch::globalQueue(), std::move(next));
}

void followCopy(const Send& send, ResponsePtr response, const std::optional<std::string>& monitor,
                ns::Clock::TimePoint start, const std::function<void()>& done)
{
    using namespace std::chrono;
    const auto clock = ns::Clock::current();
    for (;;) {
        if (clock->now() - start > duration_cast<ns::Clock::Duration>(duration<double>(Self::kCopyTimeout))) {
            fail(send.onError,
                 sendError(VoruzaSendToDesktopApplicationErrorCopyFailed,
                           ns::format("Service monitor call timed out after %f seconds", {Self::kCopyTimeout})));
            return;
        }
        const std::int32_t status = response->statusCode();
        if (status == 202) {
            // The monitor's GET carries the user's token: it goes to the storage service or nowhere.
            if (!monitor || !Self::isStorageRelativeHref(*monitor)) {
                fail(send.onError, sendError(VoruzaSendToDesktopApplicationErrorCopyFailed,
                                             "The copy's monitor is not on the storage service"));
                return;
            }
            std::optional<std::string> retry;
            if (const auto headers = response->headers())
                if (const std::string* text = headers->objectForKey("retry-after").string())
                    retry = *text;
            clock->sleepFor(seconds(Self::monitorWaitSeconds(retry)));
            auto resource = VoruzaStorageResourceItem::create();
            resource->setHref(*monitor);
            resource->setType(std::string("application/http"));
            const auto request = send.storage->requestFor(*resource, "GET", std::nullopt, false);
            response = send.storage->getResponseFor(request, std::nullopt, std::nullopt, 0);
            if (!response || response->error()) {
                fail(send.onError, copyFailed(response ? response->error() : noCloud()));
                return;
            }
            continue;
        }
        if (isSuccess(status) || status == 304) {
            done();
            return;
        }
        // 400–599, and the statuses no rule covers (1xx, other 3xx, 600 and above), end the send.
        fail(send.onError, refusedAnswer(response));
        return;
    }
}

std::shared_ptr<VoruzaNetworkHTTPRequest> startTransfer(const Send& send, const ns::URLRequest& request,
                                                        const std::optional<std::string>& fromPath,
                                                        const std::optional<ns::Data>& body,
                                                        std::function<void(const ResponsePtr&)> onResponse)
{
    auto httpRequest = send.storage->getResponseFor(request, fromPath, body, 0, std::move(onResponse));
    send.handle->setHttpRequest(httpRequest);
    if (httpRequest && send.handle->progressBlock())
        send.handle->addObserverForProgress(httpRequest->progress());
    return httpRequest;
}

// The upload of image, data and local-file sends: a PUT to "temp/<uuid>", then the notice under the name
// `targetName` gives once the upload has been stored.
Self::RequestPtr upload(Send send, const std::string& contentType, const std::optional<std::string>& fromPath,
                        const std::optional<ns::Data>& body,
                        std::function<std::optional<std::string>(ns::ErrorPtr*)> targetName)
{
    auto resource = VoruzaStorageResourceItem::create();
    resource->setHref("temp/" + send.uuid);
    resource->setType(contentType);
    const auto request = send.storage->requestFor(*resource, "PUT", std::nullopt, true);
    startTransfer(send, request, fromPath, body, [send, targetName](const ResponsePtr& response) {
        finishTransfer(send, response, [send, targetName, response] {
            if (!isSuccess(response->statusCode())) {
                // A refused upload left nothing for the desktop to open: no notice.
                fail(send.onError, refusedAnswer(response));
                return;
            }
            ns::ErrorPtr error;
            const auto name = targetName(&error);
            if (!name) {
                fail(send.onError, error);
                return;
            }
            notify(send, *name);
        });
    });
    return send.handle;
}

} // namespace

// The handle.

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaSendToDesktopApplicationRequest::httpRequest() const
{
    std::lock_guard lock(mutex_);
    return httpRequest_;
}

void VoruzaSendToDesktopApplicationRequest::setHttpRequest(std::shared_ptr<VoruzaNetworkHTTPRequest> request)
{
    std::lock_guard lock(mutex_);
    httpRequest_ = std::move(request);
}

bool VoruzaSendToDesktopApplicationRequest::isCancelled() const
{
    auto request = httpRequest();
    return request && (request->isCancelled() || (request->progress() && request->progress()->isCancelled()));
}

void VoruzaSendToDesktopApplicationRequest::addObserverForProgress(const std::shared_ptr<ns::Progress>& progress)
{
    if (!progress || !progressBlock_)
        return;
    std::lock_guard lock(progressLock_);
    observing_ = true;
    std::weak_ptr<ns::Progress> weak = progress;
    progress->addObserver(this, "fractionCompleted", [block = progressBlock_, weak](const std::string&, ns::Object&) {
        onMain([block, weak] {
            if (auto progress = weak.lock())
                block(progress->fractionCompleted());
        });
    });
}

void VoruzaSendToDesktopApplicationRequest::removeObserverForProgress(const std::shared_ptr<ns::Progress>& progress)
{
    if (!progress)
        return;
    std::lock_guard lock(progressLock_);
    if (!observing_)
        return;
    observing_ = false;
    progress->removeObserver(this, "fractionCompleted");
}

// Tables.

const std::vector<std::string>& VoruzaSendToDesktopApplication::applicationString()
{
    return VoruzaNotificationSession::applicationString();
}

const std::vector<std::string>& VoruzaSendToDesktopApplication::appNotificationID()
{
    return VoruzaNotificationSession::appNotificationID();
}

std::string VoruzaSendToDesktopApplication::analyticsNameForApplication(VoruzaDesktopApplication application)
{
    switch (application) {
    case VoruzaDesktopApplication::Tamsor:
        return VoruzaAnalyticsShareTargetTamsor;
    case VoruzaDesktopApplication::Linovar:
        return VoruzaAnalyticsShareTargetLinovar;
    case VoruzaDesktopApplication::Pagera:
        return VoruzaAnalyticsShareTargetPagera;
    case VoruzaDesktopApplication::Unknown:
        break;
    }
    return {};
}

std::optional<std::string> VoruzaSendToDesktopApplication::updateExtension(const std::optional<std::string>& extension,
                                                                           const std::optional<std::string>& mimeType,
                                                                           ns::ErrorPtr* error)
{
    if (extension && mimeType && VoruzaAssetMimeTypes::mimeTypeForExtension(extension) == mimeType)
        return extension;
    if (mimeType)
        if (auto own = VoruzaAssetFileExtensions::extensionForMIMEType(mimeType); own && !own->empty())
            return own;
    if (extension && !extension->empty())
        return extension;
    if (error)
        *error = sendError(VoruzaSendToDesktopApplicationErrorBadInput, "Illegal mimetype or missing file extension");
    return std::nullopt;
}

bool VoruzaSendToDesktopApplication::readCopyAnswer(const std::optional<ns::Data>& body,
                                                    std::optional<std::string>& href, ns::ErrorPtr* error)
{
    href.reset();
    ns::ErrorPtr parseError;
    const auto parsed = ns::JSONSerialization::JSONObjectWithDataLimitingDepth(body ? body->view() : std::string_view(),
                                                                               8, nullptr, &parseError);
    if (!parsed || !parsed->isDictionary()) {
        if (error)
            *error = parseError ? parseError
                                : sendError(VoruzaSendToDesktopApplicationErrorCopyFailed,
                                            "The copy's answer is not a JSON object");
        return false;
    }
    if (const std::string* found = parsed->dictionary()->objectForKey("href").string())
        href = *found;
    return true;
}

bool VoruzaSendToDesktopApplication::isStorageRelativeHref(const std::string& href)
{
    if (href.empty() || href.rfind("//", 0) == 0 || href.find("://") != std::string::npos)
        return false;
    // No scheme ("mailto:", "javascript:"), no backslash a resolver might read as a slash, no control characters.
    const auto colon = href.find(':');
    const auto slash = href.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return false;
    return std::none_of(href.begin(), href.end(), [](unsigned char c) { return c == '\\' || c < 0x20 || c == 0x7f; });
}

long VoruzaSendToDesktopApplication::monitorWaitSeconds(const std::optional<std::string>& retryAfter)
{
    long asked = 0;
    if (retryAfter && !retryAfter->empty() && retryAfter->size() <= 9 &&
        std::all_of(retryAfter->begin(), retryAfter->end(), [](char c) { return c >= '0' && c <= '9'; }))
        asked = std::stol(*retryAfter);
    return std::clamp(asked, kShortestPoll, kLongestPoll);
}

// Sends.

Self::RequestPtr VoruzaSendToDesktopApplication::sendImage(const cg::Image& image, VoruzaDesktopApplication application,
                                                           const std::string& name, SuccessBlock onSuccess,
                                                           ProgressBlock onProgress, CancellationBlock onCancellation,
                                                           ErrorBlock onError)
{
    return sendImage(image, application, name, nullptr, std::move(onSuccess), std::move(onProgress),
                     std::move(onCancellation), std::move(onError));
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendData(const ns::Data& data, const std::string& type,
                                                          VoruzaDesktopApplication application, const std::string& name,
                                                          SuccessBlock onSuccess, ProgressBlock onProgress,
                                                          CancellationBlock onCancellation, ErrorBlock onError)
{
    return sendData(data, type, application, name, nullptr, std::move(onSuccess), std::move(onProgress),
                    std::move(onCancellation), std::move(onError));
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendAsset(const std::shared_ptr<VoruzaAsset>& asset,
                                                           VoruzaDesktopApplication application,
                                                           const std::optional<std::string>& name,
                                                           SuccessBlock onSuccess, ProgressBlock onProgress,
                                                           CancellationBlock onCancellation, ErrorBlock onError)
{
    return sendAsset(asset, application, name, nullptr, std::move(onSuccess), std::move(onProgress),
                     std::move(onCancellation), std::move(onError));
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendLocalFile(const ns::URL& fileURL, const std::string& type,
                                                               VoruzaDesktopApplication application,
                                                               const std::optional<std::string>& name,
                                                               SuccessBlock onSuccess, ProgressBlock onProgress,
                                                               CancellationBlock onCancellation, ErrorBlock onError)
{
    return sendLocalFile(fileURL, type, application, name, nullptr, std::move(onSuccess), std::move(onProgress),
                         std::move(onCancellation), std::move(onError));
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendImage(const cg::Image& image, VoruzaDesktopApplication application,
                                                           const std::string& name, const CloudPtr& inCloud,
                                                           SuccessBlock onSuccess, ProgressBlock onProgress,
                                                           CancellationBlock onCancellation, ErrorBlock onError)
{
    VoruzaSendToDesktopApplicationItem item{{VoruzaSendToDesktopApplicationItemKeyName, name}};
    if (!image.isNull())
        item.emplace(VoruzaSendToDesktopApplicationItemKeyImage, image);
    return sendItem(item, application, inCloud, std::move(onSuccess), std::move(onProgress), std::move(onCancellation),
                    std::move(onError));
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendData(const ns::Data& data, const std::string& type,
                                                          VoruzaDesktopApplication application, const std::string& name,
                                                          const CloudPtr& inCloud, SuccessBlock onSuccess,
                                                          ProgressBlock onProgress, CancellationBlock onCancellation,
                                                          ErrorBlock onError)
{
    if (!knownApplication(application)) {
        fail(onError, sendError(VoruzaSendToDesktopApplicationErrorBadInput, "Unknown desktop application"));
        return nullptr;
    }
    const auto [base, extension] = splitName(name);
    ns::ErrorPtr error;
    const auto checked =
        updateExtension(extension, type.empty() ? std::nullopt : std::optional<std::string>(type), &error);
    if (!checked) {
        fail(onError, error);
        return nullptr;
    }
    VoruzaSendToDesktopApplicationItem item{{VoruzaSendToDesktopApplicationItemKeyName, base},
                                            {VoruzaSendToDesktopApplicationItemKeyDataType, type},
                                            {VoruzaSendToDesktopApplicationItemKeyDataExtension, *checked}};
    if (!data.empty())
        item.emplace(VoruzaSendToDesktopApplicationItemKeyData, data);
    return sendItem(item, application, inCloud, std::move(onSuccess), std::move(onProgress), std::move(onCancellation),
                    std::move(onError));
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendItem(const VoruzaSendToDesktopApplicationItem& item,
                                                          VoruzaDesktopApplication application, const CloudPtr& cloud,
                                                          SuccessBlock successBlock, ProgressBlock progressBlock,
                                                          CancellationBlock cancellationBlock, ErrorBlock errorBlock)
{
    const auto* name = itemEntry<std::string>(item, VoruzaSendToDesktopApplicationItemKeyName);
    const auto* image = itemEntry<cg::Image>(item, VoruzaSendToDesktopApplicationItemKeyImage);
    const auto* data = itemEntry<ns::Data>(item, VoruzaSendToDesktopApplicationItemKeyData);
    if (image && image->isNull())
        image = nullptr;
    if (data && data->empty())
        data = nullptr;
    if (!knownApplication(application)) {
        fail(errorBlock, sendError(VoruzaSendToDesktopApplicationErrorBadInput, "Unknown desktop application"));
        return nullptr;
    }
    if (!name || name->empty() || (!image && !data)) {
        fail(errorBlock, sendError(VoruzaSendToDesktopApplicationErrorBadInput, "No data or image to share"));
        return nullptr;
    }
    std::string contentType;
    std::string target;
    ns::Data body;
    if (image) {
        try {
            body = ns::Data(cg::encodeImage(*image, cg::ImageType::PNG));
        } catch (const std::exception& e) { // a picture that cannot be encoded is nothing to share
            fail(errorBlock, sendError(VoruzaSendToDesktopApplicationErrorBadInput,
                                       std::string("No data or image to share: ") + e.what()));
            return nullptr;
        }
        contentType = "image/png";
        target = *name + ".png";
    } else {
        const auto* type = itemEntry<std::string>(item, VoruzaSendToDesktopApplicationItemKeyDataType);
        const auto* extension = itemEntry<std::string>(item, VoruzaSendToDesktopApplicationItemKeyDataExtension);
        if (!extension || extension->empty()) {
            // Bytes are named by their extension: without one the desktop could not tell what it opens.
            fail(errorBlock,
                 sendError(VoruzaSendToDesktopApplicationErrorBadInput, "Illegal mimetype or missing file extension"));
            return nullptr;
        }
        body = *data;
        contentType = type ? *type : std::string();
        target = *name + "." + *extension;
    }
    auto made = makeSend(application, cloud, storageSessionOf(cloudOrDefault(cloud)), std::move(successBlock),
                         std::move(progressBlock), std::move(cancellationBlock), std::move(errorBlock));
    if (!made)
        return nullptr;
    return upload(*made, contentType, std::nullopt, body,
                  [target](ns::ErrorPtr*) { return std::optional<std::string>(target); });
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendLocalFile(const ns::URL& fileURL, const std::string& type,
                                                               VoruzaDesktopApplication application,
                                                               const std::optional<std::string>& name,
                                                               const CloudPtr& inCloud, SuccessBlock onSuccess,
                                                               ProgressBlock onProgress,
                                                               CancellationBlock onCancellation, ErrorBlock onError)
{
    if (!knownApplication(application) || !fileURL.isFileURL() || fileURL.path().empty()) {
        fail(onError,
             sendError(VoruzaSendToDesktopApplicationErrorBadInput,
                       knownApplication(application) ? "No data or image to share" : "Unknown desktop application"));
        return nullptr;
    }
    auto made = makeSend(application, inCloud, storageSessionOf(cloudOrDefault(inCloud)), std::move(onSuccess),
                         std::move(onProgress), std::move(onCancellation), std::move(onError));
    if (!made)
        return nullptr;
    const Send& send = *made;
    const std::string given = name && !name->empty() ? *name : fileURL.lastPathComponent();
    const std::optional<std::string> mime = type.empty() ? std::nullopt : std::optional<std::string>(type);
    return upload(send, type, fileURL.path(), std::nullopt,
                  [given, mime](ns::ErrorPtr* error) -> std::optional<std::string> {
                      const auto [base, extension] = splitName(given);
                      const auto checked = updateExtension(extension, mime, error);
                      if (!checked)
                          return std::nullopt;
                      return base + "." + *checked;
                  });
}

Self::RequestPtr VoruzaSendToDesktopApplication::sendAsset(const std::shared_ptr<VoruzaAsset>& asset,
                                                           VoruzaDesktopApplication application,
                                                           const std::optional<std::string>& name,
                                                           const CloudPtr& inCloud, SuccessBlock onSuccess,
                                                           ProgressBlock onProgress, CancellationBlock onCancellation,
                                                           ErrorBlock onError)
{
    if (!knownApplication(application) || !asset || !asset->href() || asset->href()->empty()) {
        fail(onError,
             sendError(VoruzaSendToDesktopApplicationErrorBadInput,
                       knownApplication(application) ? "No data or image to share" : "Unknown desktop application"));
        return nullptr;
    }
    std::string source = *asset->href();
    // The href goes into a header: a line break would add headers of its own, and "<" or ">" end the link.
    if (source.find_first_of("\r\n<>") != std::string::npos) {
        fail(onError, sendError(VoruzaSendToDesktopApplicationErrorBadInput, "Illegal characters in the asset's href"));
        return nullptr;
    }
    if (source.front() != '/')
        source.insert(source.begin(), '/');
    auto made = makeSend(application, inCloud, asset->session(), std::move(onSuccess), std::move(onProgress),
                         std::move(onCancellation), std::move(onError));
    if (!made)
        return nullptr;
    const Send& send = *made;
    auto resource = VoruzaStorageResourceItem::create();
    resource->setHref("temp/" + send.uuid + "?invocation_mode=sync,async");
    const auto request =
        send.storage->requestFor(*resource, "PUT", std::nullopt, false, ns::format("<%@>;rel=source", {source}));
    const std::string given = name && !name->empty() ? *name : asset->name();
    const auto type = asset->type();
    // An empty body, not none: the copy is a PUT of length 0.
    startTransfer(send, request, std::nullopt, ns::Data(), [send, given, type](const ResponsePtr& response) {
        finishTransfer(send, response, [send, given, type, response] {
            const std::int32_t status = response->statusCode();
            if (!isSuccess(status) && status != 304) {
                // A refused copy is read as storage reads it, not parsed as a job.
                fail(send.onError, refusedAnswer(response));
                return;
            }
            std::optional<std::string> monitor;
            ns::ErrorPtr error;
            if (!readCopyAnswer(response->data(), monitor, &error)) {
                fail(send.onError, error);
                return;
            }
            followCopy(send, response, monitor, ns::Clock::current()->now(), [send, given, type] {
                const auto [base, extension] = splitName(given);
                ns::ErrorPtr checkError;
                const auto checked = updateExtension(extension, type, &checkError);
                if (!checked) {
                    fail(send.onError, checkError);
                    return;
                }
                notify(send, base + "." + *checked);
            });
        });
    });
    return send.handle;
}

void VoruzaSendToDesktopApplication::cancelSendToDesktopRequest(const RequestPtr& request)
{
    auto http = request ? request->httpRequest() : nullptr;
    if (!http)
        return;
    if (request->progressBlock())
        request->removeObserverForProgress(http->progress());
    if (http->progress())
        http->progress()->cancel();
}

void VoruzaSendToDesktopApplication::changeSendToDesktopRequestPriority(const RequestPtr& request, long priority)
{
    auto http = request ? request->httpRequest() : nullptr;
    if (!http)
        return;
    if (request->progressBlock())
        request->removeObserverForProgress(http->progress());
    http->setPriority(priority);
}
