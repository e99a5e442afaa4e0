#pragma once

#include "platform/foundation/objects/Error.h"

#include <cstddef>
#include <functional>
#include <memory>

class VoruzaNetworkHTTPRequest;
namespace ns {
class Progress;
}

// The running requests of a record's transfers, one slot per kind of transfer: each holds the request of the
// latest transfer of its kind and the progress block that transfer gave. Progress changes arrive on the HTTP
// service's threads and reach the block on the main queue, never falling back. Every end works on its own
// request and clears the slot only while the slot still holds it, so a transfer cancelled and asked again at
// once keeps the new request cancellable.
class VoruzaTransferSlots {
public:
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using ProgressBlock = std::function<void(double fraction)>;

    explicit VoruzaTransferSlots(std::size_t count);
    ~VoruzaTransferSlots();
    VoruzaTransferSlots(const VoruzaTransferSlots&) = delete;
    VoruzaTransferSlots& operator=(const VoruzaTransferSlots&) = delete;

    // Puts the request in the slot, observing its progress for the block when one is given.
    void begin(std::size_t slot, const RequestPtr& request, ProgressBlock onProgress);
    // Stops observing the request and clears the slot when it still holds it.
    void end(std::size_t slot, const RequestPtr& request);
    // Ends the request's transfer; true when its caller hears no more of it: after onCancellation for the
    // cancel error, or at once when the request or its progress says cancelled.
    [[nodiscard]] bool endAnswer(std::size_t slot, const RequestPtr& request, const ns::ErrorPtr& error,
                                 const std::function<void()>& onCancellation);
    // Stops the progress reports and cancels the slot's request; the slot keeps it until its end.
    void cancel(std::size_t slot);
    void changePriority(std::size_t slot, long priority);
    RequestPtr request(std::size_t slot) const;
    // A change of a progress object: the slot whose request it belongs to tells its block on the main queue.
    void progressDidChange(const ns::Progress& progress);
    bool hasProgressBlock(std::size_t slot) const;

    // The request or its progress says cancelled.
    static bool isCancelled(const RequestPtr& request);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
