#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaNetworkCompositeRequest;
class VoruzaNetworkHTTPRequest;

// User-info key under which the further errors of one operation are listed.
inline constexpr const char VoruzaErrorOtherErrorsKey[] = "VoruzaErrorOtherErrorsKey";

// Moves composites between their local folder and cloud storage. Class operations only: every transfer
// runs as one operation on a queue and returns its composite request at once.
class VoruzaDCXCompositeXfer {
public:
    VoruzaDCXCompositeXfer() = delete;

    static constexpr long kTransferQueueWidth = 5;
    // Units added to every byte transfer, so that one of no known length still moves the bar.
    static constexpr std::int64_t kProgressCompletionFudge = 10;

    // The process-wide queue of entry points without a queue of their own, 5 wide.
    static std::shared_ptr<ns::OperationQueue> transferQueue();
    // Serialises request registration and download bookkeeping across every transfer.
    static std::recursive_mutex& accessLock();

    // The byte length of a component's local file: the recorded length for immutable files when known,
    // else the file's size; nothing without a path or a readable file.
    static std::optional<std::int64_t> getResourceContentLength(const std::optional<std::string>& path,
                                                                const VoruzaDCXComponent& forComponent,
                                                                const VoruzaDCXComposite& ofComposite);

    // Accounts one byte transfer under the request's progress and starts it: `start` runs while the
    // progress is current for the transfer's units, so the HTTP request's progress joins it; the
    // returned request is registered with the composite request under the access lock.
    static std::shared_ptr<VoruzaNetworkHTTPRequest>
    accountTransfer(const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                    std::optional<std::int64_t> byteLength,
                    const std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>()>& start);

    // One error for a transfer's many: the first one's code and details (its domain when it is one of the
    // kit's, else asset code 2), the rest under `VoruzaErrorOtherErrorsKey`. Nil for none.
    static ns::ErrorPtr combinedError(const std::vector<ns::ErrorPtr>& errors);
};
