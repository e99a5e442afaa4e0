#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"

#include <functional>
#include <string>

// How the people calls read replies that are not the request pattern's own.
namespace voruza_people_calls {

// A completion that, for a reply the client took, is successful exactly when the reply is a dictionary whose `key`
// has an integer reading `accepts` takes; the outcome is also the result, with the operation and the reply and no
// error. A transport or HTTP failure goes on as the client answered it. Empty for an empty completion.
[[nodiscard]] VoruzaPublishCompletion statusCompletion(const char* key, std::function<bool(long long)> accepts,
                                                       VoruzaPublishCompletion completion);

// A completion that maps a reply the client took by `mapping` at `keyPath` (the whole reply without one) without
// asking for the key first: successful, with a result or none.
enum class MappedAs { Object, Array };
[[nodiscard]] VoruzaPublishCompletion uncheckedCompletion(VoruzaPublishMapping mapping,
                                                          std::optional<std::string> keyPath, MappedAs as,
                                                          VoruzaPublishCompletion completion);

// A signed-in request whose reply is read by statusCompletion.
void sendStatusCall(std::string method, std::optional<std::string> path, ns::DictionaryPtr params, const char* key,
                    std::function<bool(long long)> accepts, VoruzaPublishCompletion completion);
// A request whose reply is read by uncheckedCompletion.
void sendUncheckedCall(std::string method, std::optional<std::string> path, ns::DictionaryPtr params,
                       VoruzaPublishMapping mapping, std::optional<std::string> keyPath, MappedAs as,
                       VoruzaPublishSignIn signIn, VoruzaPublishCompletion completion);

// Tells `completion` at once, on this thread, that a required argument is missing; nothing is sent.
void missingArgument(const VoruzaPublishCompletion& completion, const std::string& name);

// "user_id": the signed-in account's id, when there is one.
[[nodiscard]] ns::DictionaryPtr userParameters();

} // namespace voruza_people_calls
