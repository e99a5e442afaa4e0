// Photo data: master uploads and downloads, renditions and their generation.
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URLResolution.h"

#include <filesystem>
#include <system_error>

namespace {

using AssetPtr = VoruzaPhotoSession::AssetPtr;

const char kReadMeta[] = "xmp,caption,location";
const char kRenditionContentType[] = "image/jpeg";

ns::ErrorPtr argumentError(const char* message)
{
    return VoruzaPhotoSession::makeError(std::string(message), VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest);
}

// Only a link's path is asked for: its scheme, host and query are the service's business.
std::optional<std::string> pathOf(const std::optional<ns::URL>& link)
{
    if (!link || link->percentEncodedPath().empty())
        return std::nullopt;
    return link->percentEncodedPath();
}

void removeQuietly(const std::string& path)
{
    std::error_code ignored; // nothing there is what is wanted
    std::filesystem::remove(path, ignored);
}

} // namespace

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::uploadMasterDataForAsset(
    const AssetPtr& asset, const Text& fromDataPath, VoruzaPhotoRenditionGeneration autoGenerateRenditions,
    long requestPriority, const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    if (!fromDataPath)
        return dispatchError<AssetPtr>(argumentError("The path must be specified."), handlerQueue,
                                       std::move(onCompletion));
    const std::string revision = asset && asset->revision() ? asset->revision()->GUID().value_or("") : "";
    const std::optional<ns::URL> url = asset ? urlFor(*asset, "/revisions/" + revision + "/master") : std::nullopt;
    if (service() && !url)
        return dispatchError<AssetPtr>(argumentError("The photo has no path on the service."), handlerQueue,
                                       std::move(onCompletion));
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("PUT");
    if (asset && autoGenerateRenditions == VoruzaPhotoRenditionGeneration::Automatic) {
        if (asset->type() == VoruzaPhotoAssetTypeImage)
            request.setValue("all", "X-Generate-Renditions");
        request.setValue(kReadMeta, "X-Read-Meta");
    }
    if (asset && asset->contentType())
        request.setValue(*asset->contentType(), "Content-Type");
    if (!url)
        return runAsset(asset, std::move(request), std::nullopt, 201, nullptr, requestPriority, handlerQueue,
                        std::move(onCompletion));
    return responseFor(request, fromDataPath, std::nullopt, requestPriority,
                       [asset, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           ns::ErrorPtr error = succeeded(response, 201)
                                                    ? nullptr
                                                    : errorFromResponse(response, std::nullopt, std::nullopt);
                           callCompletionHandler<AssetPtr>(onCompletion, handlerQueue, asset, error);
                       });
}

VoruzaPhotoSession::AssetPtr
VoruzaPhotoSession::uploadMasterDataForAsset(const AssetPtr& asset, const Text& fromDataPath,
                                             VoruzaPhotoRenditionGeneration autoGenerateRenditions,
                                             long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) {
            return uploadMasterDataForAsset(asset, fromDataPath, autoGenerateRenditions, requestPriority, nullptr,
                                            done);
        },
        onError);
}

namespace {

std::optional<ns::URL> sourceLink(const AssetPtr& asset, VoruzaPhotoAssetSourceType type)
{
    if (!asset)
        return std::nullopt;
    return type == VoruzaPhotoAssetSourceType::Master ? asset->master() : asset->proxy();
}

bool isKnownSource(VoruzaPhotoAssetSourceType type)
{
    return type == VoruzaPhotoAssetSourceType::Master || type == VoruzaPhotoAssetSourceType::Proxy;
}

} // namespace

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::downloadData(const std::optional<std::string>& path,
                                                                ns::URLAnswerKind kind, long requestPriority,
                                                                const QueuePtr& handlerQueue, DataHandler onCompletion)
{
    std::optional<ns::URL> url;
    if (auto service = this->service(); service && service->baseURL() && path)
        url = ns::URLWithStringRelativeToURL(*path, *service->baseURL());
    if (service() && !url)
        return dispatchError<std::optional<ns::Data>>(argumentError("The photo has no link to that data."),
                                                      handlerQueue, std::move(onCompletion));
    ns::URLRequest request = getRequest(url);
    request.setAnswerKind(kind);
    return responseFor(request, std::nullopt, std::nullopt, requestPriority,
                       [handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           const bool success = succeeded(response, 200);
                           callCompletionHandler<std::optional<ns::Data>>(
                               onCompletion, handlerQueue, success ? response->data() : std::nullopt,
                               success ? nullptr : errorFromResponse(response, std::nullopt, std::nullopt));
                       });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::downloadIntoFile(ns::URLRequest request, const std::string& toFile,
                                                                    long requestPriority, const QueuePtr& handlerQueue,
                                                                    PathHandler onCompletion)
{
    if (!service())
        return responseFor(request, std::nullopt, std::nullopt, requestPriority,
                           [toFile, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                               callCompletionHandlerWithFilePath(
                                   onCompletion, handlerQueue, toFile,
                                   errorFromResponse(response, std::nullopt, std::nullopt));
                           });
    // Beside the path, so the rename stays on one file system and replaces it in one step.
    const std::string partial = toFile + ".part-" + VoruzaPhotoUtils::generateGUID();
    return responseFor(
        request, partial, std::nullopt, requestPriority,
        [toFile, partial, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
            ns::ErrorPtr error;
            if (!succeeded(response, 200))
                error = errorFromResponse(response, std::nullopt, std::nullopt);
            else if (!VoruzaStorageFileUtils::moveFileAtomicallyFrom(partial, toFile, &error))
                error = error ? error : argumentError("The data could not be moved to the path.");
            removeQuietly(partial);
            callCompletionHandlerWithFilePath(onCompletion, handlerQueue, toFile, error);
        });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::downloadSourceDataForAsset(const AssetPtr& asset,
                                                                              VoruzaPhotoAssetSourceType withSourceType,
                                                                              long requestPriority,
                                                                              const QueuePtr& handlerQueue,
                                                                              DataHandler onCompletion)
{
    if (!isKnownSource(withSourceType))
        return dispatchError<std::optional<ns::Data>>(argumentError("Unsupported source type."), handlerQueue,
                                                      std::move(onCompletion));
    return downloadData(pathOf(sourceLink(asset, withSourceType)), ns::URLAnswerKind::Other, requestPriority,
                        handlerQueue, std::move(onCompletion));
}

std::optional<ns::Data> VoruzaPhotoSession::downloadSourceDataForAsset(const AssetPtr& asset,
                                                                       VoruzaPhotoAssetSourceType withSourceType,
                                                                       long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<std::optional<ns::Data>>(
        [&](DataHandler done) {
            return downloadSourceDataForAsset(asset, withSourceType, requestPriority, nullptr, done);
        },
        onError);
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::downloadSourceDataForAsset(const AssetPtr& asset, VoruzaPhotoAssetSourceType withSourceType,
                                               const std::string& toFile, long requestPriority,
                                               const QueuePtr& handlerQueue, PathHandler onCompletion)
{
    const auto refuse = [&](const char* message) {
        callCompletionHandlerWithFilePath(std::move(onCompletion), handlerQueue, toFile, argumentError(message));
        return RequestPtr();
    };
    if (!isKnownSource(withSourceType))
        return refuse("Unsupported source type.");
    const std::optional<std::string> path = pathOf(sourceLink(asset, withSourceType));
    std::optional<ns::URL> url;
    if (auto service = this->service(); service && service->baseURL() && path)
        url = ns::URLWithStringRelativeToURL(*path, *service->baseURL());
    if (service() && !url)
        return refuse("The photo has no link to that data.");
    return downloadIntoFile(getRequest(url), toFile, requestPriority, handlerQueue, std::move(onCompletion));
}

void VoruzaPhotoSession::downloadSourceDataForAsset(const AssetPtr& asset, VoruzaPhotoAssetSourceType withSourceType,
                                                    const std::string& toFile, long requestPriority,
                                                    ns::ErrorPtr* onError)
{
    // The path is the caller's own: only the error is news.
    (void)waitFor<Text>(
        [&](PathHandler done) {
            return downloadSourceDataForAsset(asset, withSourceType, toFile, requestPriority, nullptr, done);
        },
        onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::downloadMasterDataForAsset(const AssetPtr& asset,
                                                                              long requestPriority,
                                                                              const QueuePtr& handlerQueue,
                                                                              DataHandler onCompletion)
{
    return downloadSourceDataForAsset(asset, VoruzaPhotoAssetSourceType::Master, requestPriority, handlerQueue,
                                      std::move(onCompletion));
}

std::optional<ns::Data> VoruzaPhotoSession::downloadMasterDataForAsset(const AssetPtr& asset, long requestPriority,
                                                                       ns::ErrorPtr* onError)
{
    return downloadSourceDataForAsset(asset, VoruzaPhotoAssetSourceType::Master, requestPriority, onError);
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::downloadMasterDataForAsset(const AssetPtr& asset, const std::string& toFile, long requestPriority,
                                               const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    PathHandler toPhoto;
    if (onCompletion)
        toPhoto = [asset, onCompletion = std::move(onCompletion)](const Text&, const ns::ErrorPtr& error) {
            onCompletion(asset, error);
        };
    return downloadSourceDataForAsset(asset, VoruzaPhotoAssetSourceType::Master, toFile, requestPriority, handlerQueue,
                                      std::move(toPhoto));
}

void VoruzaPhotoSession::downloadMasterDataForAsset(const AssetPtr& asset, const std::string& toFile,
                                                    long requestPriority, ns::ErrorPtr* onError)
{
    downloadSourceDataForAsset(asset, VoruzaPhotoAssetSourceType::Master, toFile, requestPriority, onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::uploadRendition(const RenditionPtr& rendition,
                                                                   const AssetPtr& forAsset, long requestPriority,
                                                                   const QueuePtr& handlerQueue,
                                                                   AssetHandler onCompletion)
{
    if (!rendition || !rendition->dataPath())
        return dispatchError<AssetPtr>(argumentError("The path must be specified."), handlerQueue,
                                       std::move(onCompletion));
    const std::string file =
        rendition->dataPath()->isFileURL() ? rendition->dataPath()->path() : rendition->dataPath()->absoluteString();
    std::error_code failure;
    const std::uintmax_t length = std::filesystem::file_size(file, failure);
    if (failure)
        return dispatchError<AssetPtr>(argumentError("The path must be valid."), handlerQueue, std::move(onCompletion));
    const std::string revision = forAsset && forAsset->revision() ? forAsset->revision()->GUID().value_or("") : "";
    const std::optional<ns::URL> url =
        forAsset ? urlFor(*forAsset, "/revisions/" + revision + "/renditions/" + rendition->GUID().value_or(""))
                 : std::nullopt;
    if (service() && !url)
        return dispatchError<AssetPtr>(argumentError("The photo has no path on the service."), handlerQueue,
                                       std::move(onCompletion));
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("PUT");
    request.setValue(std::to_string(length), "Content-Length");
    request.setValue(kRenditionContentType, "Content-Type");
    if (std::optional<std::string> type = VoruzaPhotoAssetRenditionTypeString(rendition->type()))
        request.setValue(*type, "X-Rendition-Type");
    if (!url)
        return runAsset(forAsset, std::move(request), std::nullopt, 201, nullptr, requestPriority, handlerQueue,
                        std::move(onCompletion));
    return responseFor(request, file, std::nullopt, requestPriority,
                       [forAsset, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           ns::ErrorPtr error = succeeded(response, 201)
                                                    ? nullptr
                                                    : errorFromResponse(response, std::nullopt, std::nullopt);
                           callCompletionHandler<AssetPtr>(onCompletion, handlerQueue, forAsset, error);
                       });
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::uploadRendition(const RenditionPtr& rendition,
                                                                 const AssetPtr& forAsset, long requestPriority,
                                                                 ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) { return uploadRendition(rendition, forAsset, requestPriority, nullptr, done); },
        onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::downloadRendition(const RenditionPtr& rendition, const AssetPtr&,
                                                                     long requestPriority, const QueuePtr& handlerQueue,
                                                                     DataHandler onCompletion)
{
    // The link names the rendition: the photo adds nothing.
    if (!rendition)
        return dispatchError<std::optional<ns::Data>>(argumentError("The rendition must be specified."), handlerQueue,
                                                      std::move(onCompletion));
    return downloadData(pathOf(rendition->dataPath()), ns::URLAnswerKind::Picture, requestPriority, handlerQueue,
                        std::move(onCompletion));
}

std::optional<ns::Data> VoruzaPhotoSession::downloadRendition(const RenditionPtr& rendition, const AssetPtr& fromAsset,
                                                              long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<std::optional<ns::Data>>(
        [&](DataHandler done) { return downloadRendition(rendition, fromAsset, requestPriority, nullptr, done); },
        onError);
}

void VoruzaPhotoSession::readGenerationAnswer(const std::optional<ns::Data>& data, VoruzaPhotoAsset& asset,
                                              ns::ErrorPtr* error)
{
    std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(data, error);
    ns::DictionaryPtr answer = value ? value->dictionary() : nullptr;
    // An answer without links changes nothing, and is no error.
    if (ns::DictionaryPtr links = answer ? answer->objectForKey("links").dictionary() : nullptr)
        asset.updateRenditionLinksFromDictionary(links);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::generateRenditionForAsset(
    const AssetPtr& asset, const std::optional<std::vector<std::string>>& types, long requestPriority,
    const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    if (!asset || !asset->latestRevisionHref())
        return dispatchError<AssetPtr>(argumentError("The latest revision href is not set."), handlerQueue,
                                       std::move(onCompletion));
    std::optional<ns::URL> url;
    if (auto service = this->service(); service && service->baseURL())
        url = ns::URLWithStringRelativeToURL(*asset->latestRevisionHref() + "/renditions", *service->baseURL());
    if (service() && !url)
        return dispatchError<AssetPtr>(argumentError("The latest revision href is not a path."), handlerQueue,
                                       std::move(onCompletion));
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("POST");
    if (types) {
        std::string joined;
        for (const std::string& type : *types)
            joined += (joined.empty() ? "" : ",") + type;
        request.setValue(joined, "X-Generate-Renditions");
    }
    // An empty body, so the POST says its length (0) and the service need not wait for one.
    return runAsset(
        asset, std::move(request), ns::Data(), 202,
        [asset](const std::optional<ns::Data>& data, ns::ErrorPtr* error) {
            readGenerationAnswer(data, *asset, error);
        },
        requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr
VoruzaPhotoSession::generateRenditionForAsset(const AssetPtr& asset,
                                              const std::optional<std::vector<std::string>>& types,
                                              long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) { return generateRenditionForAsset(asset, types, requestPriority, nullptr, done); },
        onError);
}
