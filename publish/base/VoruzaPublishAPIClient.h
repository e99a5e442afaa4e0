#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"
#include "publish/base/VoruzaPublishContent.h"
#include "model/publish/VoruzaPublishUser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char VoruzaPublishErrorDomain[] = "VoruzaPublishErrorDomain";

// The error of one portfolio reply, or none: a reply that says it is not valid gives its own "code"; else the
// HTTP status of a failed request (400, 401, 403, 404, 417, 500, 502, 503, any other as 999), -1009 when
// offline, and any other transport or parse failure unchanged.
[[nodiscard]] ns::ErrorPtr VoruzaPublishErrorForReply(long statusCode, const std::optional<ns::Value>& reply,
                                                      const ns::ErrorPtr& transportError);

// The portfolio network's REST client over platform/net: every request carries the application's key and the
// user's locale, asks for JSON and answers on the main thread. It serves the project search and the person
// lookups; the other content lookups answer unsuccessfully until their requests are built.
class VoruzaPublishAPIClient final : public VoruzaPublishContentService,
                                     public VoruzaPublishUserService,
                                     public std::enable_shared_from_this<VoruzaPublishAPIClient> {
public:
    // The gateway of the identity environment, from the settings: 1 production, 2 and 3 staging, else none.
    [[nodiscard]] static std::optional<ns::URL> imsFolivoGatewayBaseURL();
    static std::shared_ptr<VoruzaPublishAPIClient> createWithBaseURL(std::optional<ns::URL> baseURL);
    // A client on the current gateway, installed as the content and person service.
    static std::shared_ptr<VoruzaPublishAPIClient> installShared();

    const std::optional<ns::URL>& baseURL() const { return baseURL_; }

    // The request for `path` below the base address with "api_key" (the identity client) and "locale"
    // ("language_REGION") first, then, for GET, HEAD and DELETE, the parameters; other methods carry them as
    // a form body. None without a base address.
    [[nodiscard]] std::optional<ns::URLRequest> requestWithMethod(const std::string& method, const std::string& path,
                                                                  const ns::DictionaryPtr& parameters) const;

    // The error (VoruzaPublishErrorForReply) and the reply, once, on the main thread.
    using ReplyCompletion = std::function<void(const ns::ErrorPtr& error, const std::optional<ns::Value>& reply)>;
    void getPath(const std::string& path, const ns::DictionaryPtr& parameters, ns::URLRequestCachePolicy cachePolicy,
                 ReplyCompletion completion);

    void wipWithId(const ns::Value& wipId,
                   std::function<void(const VoruzaPublishWorkInProgress::Response&)> completion) override;
    void projectWithId(const ns::Value& projectId,
                       std::function<void(const VoruzaPublishProject::Response&)> completion) override;
    void projectsSearch(const ns::DictionaryPtr& params,
                        std::function<void(const VoruzaPublishNetworkResponse&)> completion) override;
    void me(const std::string& voruzaID, VoruzaPublishUser::Completion completion) override;
    void user(const std::string& path, VoruzaPublishUser::Completion completion) override;

    // A person from a user record: "id", "display_name", "occupation", "company", "website", "is_following";
    // fields of another type stay empty.
    [[nodiscard]] static std::shared_ptr<VoruzaPublishUser> userFromJson(const ns::DictionaryPtr& json);

private:
    explicit VoruzaPublishAPIClient(std::optional<ns::URL> baseURL) : baseURL_(std::move(baseURL)) {}
    std::optional<ns::URL> baseURL_;
};
