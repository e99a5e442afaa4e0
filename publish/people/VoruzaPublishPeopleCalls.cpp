#include "publish/people/VoruzaPublishPeopleCalls.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishCalls.h"

namespace voruza_people_calls {

VoruzaPublishCompletion statusCompletion(const char* key, std::function<bool(long long)> accepts,
                                         VoruzaPublishCompletion completion)
{
    if (!completion)
        return {};
    return [key, accepts = std::move(accepts),
            completion = std::move(completion)](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (!response->successful) {
            completion(response);
            return;
        }
        bool accepted = false;
        if (auto reply = response->responseObject.dictionary()) {
            const ns::Value& code = reply->objectForKey(key);
            accepted = (code.isNumber() || code.isString()) && accepts(VoruzaPublishIntegerValue(code));
        }
        completion(VoruzaPublishNetworkResponse::responseWithSuccess(accepted, VoruzaPublishResult(ns::Value(accepted)),
                                                                     response->operation, response->responseObject,
                                                                     nullptr));
    };
}

VoruzaPublishCompletion uncheckedCompletion(VoruzaPublishMapping mapping, std::optional<std::string> keyPath,
                                            MappedAs as, VoruzaPublishCompletion completion)
{
    if (!completion)
        return {};
    return [mapping = std::move(mapping), keyPath = std::move(keyPath), as,
            completion = std::move(completion)](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (!response->successful) {
            completion(response);
            return;
        }
        auto result = as == MappedAs::Array
                          ? VoruzaPublishAPIClient::arrayOfObjects(mapping, response->responseObject, keyPath)
                          : VoruzaPublishAPIClient::object(mapping, response->responseObject, keyPath);
        completion(VoruzaPublishNetworkResponse::responseWithSuccess(true, std::move(result), response->operation,
                                                                     response->responseObject, nullptr));
    };
}

void sendStatusCall(std::string method, std::optional<std::string> path, ns::DictionaryPtr params, const char* key,
                    std::function<bool(long long)> accepts, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(voruza_publish_calls::makeCall(std::move(method), std::move(path),
                                                                   VoruzaPublishReplyShape::Any, std::nullopt, {},
                                                                   VoruzaPublishSignIn::Required, std::move(params)),
                                    statusCompletion(key, std::move(accepts), std::move(completion)));
}

void sendUncheckedCall(std::string method, std::optional<std::string> path, ns::DictionaryPtr params,
                       VoruzaPublishMapping mapping, std::optional<std::string> keyPath, MappedAs as,
                       VoruzaPublishSignIn signIn, VoruzaPublishCompletion completion)
{
    auto call = voruza_publish_calls::makeCall(std::move(method), std::move(path), VoruzaPublishReplyShape::Any,
                                               std::nullopt, {}, signIn, std::move(params));
    if (as == MappedAs::Array)
        call.recordsKeyPath = keyPath;
    VoruzaPublishAPIClient::request(
        std::move(call), uncheckedCompletion(std::move(mapping), std::move(keyPath), as, std::move(completion)));
}

void missingArgument(const VoruzaPublishCompletion& completion, const std::string& name)
{
    if (!completion)
        return;
    auto error =
        ns::Error::create(VoruzaPublishErrorDomain, 400,
                          ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                   ns::Value("could not complete request - missing " + name)}}));
    completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, {}, error));
}

ns::DictionaryPtr userParameters()
{
    auto params = ns::Dictionary::create();
    if (auto id = VoruzaUXAuthManager::sharedManager()->voruzaID(); id && !id->empty())
        params->setObject(ns::Value(*id), "user_id");
    return params;
}

} // namespace voruza_people_calls
