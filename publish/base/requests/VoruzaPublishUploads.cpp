#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

using namespace voruza_publish_calls;

namespace {

constexpr std::size_t kPacketSize = 16384;
constexpr double kPacketDelay = 0.2;

} // namespace

void voruza_publish_calls::sendUpload(VoruzaPublishRequest call, const std::optional<ns::Data>& image,
                                      VoruzaPublishUploadProgress progress, VoruzaPublishCompletion completion)
{
    if (call.signIn == VoruzaPublishSignIn::Required && !VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(completion);
        return;
    }
    auto client = VoruzaPublishAPIClient::sharedClient();
    if (!image) {
        client->send(std::move(call), std::move(completion));
        return;
    }
    if (!call.path) {
        auto response = VoruzaPublishNetworkResponse::responseWithSuccess(
            false, {}, nullptr, {}, ns::URLErrorWithCode(ns::kURLErrorBadURL, ""));
        if (completion)
            ns::dispatch::async(ns::dispatch::mainQueue(), [completion, response] { completion(response); });
        return;
    }
    ns::URLRequest request = client->multipartFormRequestWithMethod(
        call.method, *call.path, call.parameters, [&image](ns::MultipartFormData& form) {
            form.appendPartWithFileData(*image, "image", "image.jpeg", "image/jpeg");
            form.throttleBandwidthWithPacketSize(kPacketSize, kPacketDelay);
        });
    client->sendRequest(std::move(request), call, std::move(progress), std::move(completion));
}

void VoruzaPublishWorkInProgress::addAuthTokenToRequest(ns::URLRequest& request)
{
    if (auto token = VoruzaUXAuthManager::sharedManager()->accessToken())
        request.setValue("Bearer " + *token, "Authorization");
}

namespace {

std::string fieldText(const ns::DictionaryPtr& params, const char* key)
{
    if (!params)
        return {};
    const ns::Value& value = params->objectForKey(key);
    if (const std::string* text = value.string())
        return *text;
    return value.isNull() ? std::string() : value.description();
}

// The body a background session uploads from its file: the image first, then title, description and tags
// (empty when the caller gave none), between a boundary of the body's own.
ns::Data backgroundBody(const std::string& boundary, const ns::Data& image, const ns::DictionaryPtr& params)
{
    std::string body = "--" + boundary + "\r\n" +
                       "Content-Disposition: form-data; name=\"image\"; filename=\"image.jpeg\"\r\n" +
                       "Content-Type: image/jpeg\r\n\r\n";
    body.append(reinterpret_cast<const char*>(image.bytes()), image.length());
    for (const char* field : {"title", "description", "tags"}) {
        body += "\r\n--" + boundary + "\r\n";
        body += std::string("Content-Disposition: form-data; name=\"") + field + "\"\r\n\r\n";
        body += fieldText(params, field);
    }
    body += "\r\n--" + boundary + "--\r\n";
    return ns::Data::fromString(body);
}

void startBackgroundUpload(const std::optional<std::string>& path, const ns::Data& image,
                           const ns::DictionaryPtr& params, const std::shared_ptr<ns::URLSession>& session)
{
    if (!VoruzaUXAuthManager::sharedManager()->isAuthenticated() || !session || !path)
        return;
    const std::string container = ns::FileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(
        session->configuration().sharedContainerIdentifier());
    if (container.empty())
        return;
    auto client = VoruzaPublishAPIClient::sharedClient();
    ns::URLRequest request = client->requestWithMethod("POST", *path, nullptr);
    // A boundary of its own for each body, so no text of the caller's can forge a part.
    const std::string boundary = ns::MultipartFormData::randomBoundary();
    request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
    VoruzaPublishWorkInProgress::addAuthTokenToRequest(request);
    const ns::Data body = backgroundBody(boundary, image, params);
    request.setValue(std::to_string(body.length()), "Content-Length");
    // Each upload has its own file, written beside its name and renamed into place; the task removes it when
    // it completes, so no upload reads another's body and none is left behind.
    const std::string file = ns::path::appendingComponent(container, "tempData-" + ns::UUID::create().UUIDString());
    if (!ns::FileManager::defaultManager()->writeData(body, file, true))
        return;
    auto task = session->uploadTaskWithRequest(request, file, ns::URLSessionUploadFile::RemoveWhenCompleted);
    task->resume();
}

} // namespace

void VoruzaPublishWorkInProgress::postWipWithData(const ns::Data& data, const ns::DictionaryPtr& params,
                                                  const std::shared_ptr<ns::URLSession>& backgroundSession)
{
    startBackgroundUpload(VoruzaPublishAPIWIPs, data, params, backgroundSession);
}

void VoruzaPublishWorkInProgress::postWipRevisionForWipWithId(const ns::Value& wipId, const ns::Data& data,
                                                              const ns::DictionaryPtr& params,
                                                              const std::shared_ptr<ns::URLSession>& backgroundSession)
{
    auto parameters = copyOf(params);
    parameters->setObject(ns::Value("rev"), "title");
    startBackgroundUpload(pathFor(VoruzaPublishAPIWIP, {wipId}), data, parameters, backgroundSession);
}
