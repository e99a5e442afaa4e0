#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/net/URLRequest.h"

#include <cstddef>
#include <optional>

namespace ns {

// What a request sent synchronously came back with: the response and its whole body, or the error in the
// URL error domain (then no response).
struct SynchronousResponse {
    std::optional<HTTPURLResponse> response;
    Data body;
    ErrorPtr error;
};

// Sends `request` and blocks the calling thread until it has been answered or has failed
// (NSURLConnection's sendSynchronousRequest). Every caller shares one session, so connections are kept
// and reused between calls; the request's time-out runs on the process clock.
[[nodiscard]] SynchronousResponse sendSynchronousRequest(const URLRequest& request);
// The same, stopping a body that grows past `maxBodyBytes`: the transfer is cancelled and the answer is the URL
// error kURLErrorDataLengthExceedsMaximum, no response and no body.
[[nodiscard]] SynchronousResponse sendSynchronousRequest(const URLRequest& request, std::size_t maxBodyBytes);

} // namespace ns
