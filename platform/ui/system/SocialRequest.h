#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/system/Accounts.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ui {

// The social networks a request speaks to.
enum class SocialServiceType { Twitter, Facebook };
enum class SocialRequestMethod { GET, POST, DELETE };

// One request to a social network's web service on behalf of a system account (SLRequest): the parameters go as
// a form (the query of a GET). The account's token goes as a bearer token only when the address is on the
// network's own host (the settings' TwitterServiceHost or FacebookGraphServiceHost), and never on a redirect to
// another host; it is never logged.
class SocialRequest {
public:
    // The reply's body, the response and the error; the body stops at kMaximumReplyLength (then an error).
    using Handler = std::function<void(const ns::Data& body, const std::optional<ns::HTTPURLResponse>& response,
                                       const ns::ErrorPtr& error)>;
    static constexpr std::size_t kMaximumReplyLength = 64 * 1024;

    SocialRequest(SocialServiceType service, SocialRequestMethod method, ns::URL url,
                  std::map<std::string, std::string> parameters);

    SocialServiceType serviceType() const { return service_; }
    const ns::URL& URL() const { return url_; }
    const std::map<std::string, std::string>& parameters() const { return parameters_; }
    const AccountPtr& account() const { return account_; }
    void setAccount(AccountPtr account) { account_ = std::move(account); }

    // The request as it is sent.
    [[nodiscard]] ns::URLRequest preparedURLRequest() const;
    // Sends it on a background queue; the handler runs there.
    void performRequestWithHandler(Handler handler) const;

    // The network's own host, from the settings, or none when unset.
    [[nodiscard]] static std::optional<ns::URL> serviceHost(SocialServiceType service);

private:
    SocialServiceType service_;
    SocialRequestMethod method_;
    ns::URL url_;
    std::map<std::string, std::string> parameters_;
    AccountPtr account_;
};

} // namespace ui
