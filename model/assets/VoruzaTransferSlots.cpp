#include "model/assets/VoruzaTransferSlots.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Progress.h"

#include <algorithm>
#include <mutex>
#include <vector>

struct VoruzaTransferSlots::Shared {
    // Nested: the slots are members of a type that links across units, so their type must link too.
    struct SlotState {
        VoruzaTransferSlots::RequestPtr request;
        VoruzaTransferSlots::ProgressBlock progressBlock;
        // Ends the observation of the request's progress when it goes.
        std::shared_ptr<ns::Connection> observation;
        // The highest fraction told, read and written on the main queue only.
        std::shared_ptr<double> reported = std::make_shared<double>(0.0);
    };

    explicit Shared(std::size_t count) : slots(count) {}
    mutable std::mutex mutex; // guards slots: progress changes read them on the HTTP service's threads
    std::vector<SlotState> slots;

    SlotState state(std::size_t slot) const
    {
        std::lock_guard lock(mutex);
        return slot < slots.size() ? slots[slot] : SlotState{};
    }

    void progressDidChange(const ns::Progress& progress)
    {
        SlotState found;
        {
            std::lock_guard lock(mutex);
            for (const SlotState& state : slots)
                if (state.request && state.request->progress().get() == &progress) {
                    found = state;
                    break;
                }
        }
        if (!found.progressBlock)
            return;
        // The caller hears on the main queue, with the fraction as it stands then. The HTTP layer's total grows
        // once the answer's length is known, which would step the fraction back a hair: a caller's bar only rises.
        ns::dispatch::async(ns::dispatch::mainQueue(), [found] {
            const double now = found.request->progress() ? found.request->progress()->fractionCompleted() : 0.0;
            *found.reported = std::max(*found.reported, now);
            found.progressBlock(*found.reported);
        });
    }
};

VoruzaTransferSlots::VoruzaTransferSlots(std::size_t count) : shared_(std::make_shared<Shared>(count)) {}

VoruzaTransferSlots::~VoruzaTransferSlots()
{
    std::vector<Shared::SlotState> ending;
    {
        std::lock_guard lock(shared_->mutex);
        ending.swap(shared_->slots);
    }
    // The observations end here, outside the lock.
}

void VoruzaTransferSlots::begin(std::size_t slot, const RequestPtr& request, ProgressBlock onProgress)
{
    if (!request || slot >= shared_->slots.size())
        return;
    Shared::SlotState state{request, std::move(onProgress), nullptr};
    if (state.progressBlock && request->progress()) {
        std::weak_ptr<Shared> weak = shared_;
        state.observation = std::make_shared<ns::Connection>(
            request->progress()->addObserver("fractionCompleted", [weak](const std::string&, ns::Object& object) {
                auto shared = weak.lock();
                if (auto* changed = dynamic_cast<ns::Progress*>(&object); shared && changed)
                    shared->progressDidChange(*changed);
            }));
    }
    const bool observed = bool(state.observation);
    Shared::SlotState previous;
    {
        std::lock_guard lock(shared_->mutex);
        previous = std::exchange(shared_->slots[slot], std::move(state));
    }
    // A quick answer may have moved the progress before the observation began: the caller hears where it stands.
    if (observed && request->progress()->fractionCompleted() > 0)
        shared_->progressDidChange(*request->progress());
}

void VoruzaTransferSlots::end(std::size_t slot, const RequestPtr& request)
{
    Shared::SlotState ended;
    {
        std::lock_guard lock(shared_->mutex);
        // A later request of the same kind keeps its place.
        if (slot < shared_->slots.size() && shared_->slots[slot].request == request)
            ended = std::exchange(shared_->slots[slot], Shared::SlotState{});
    }
    if (ended.observation)
        ended.observation->disconnect();
}

bool VoruzaTransferSlots::endAnswer(std::size_t slot, const RequestPtr& request, const ns::ErrorPtr& error,
                                    const std::function<void()>& onCancellation)
{
    // Read before the slot is cleared, and of this request only.
    const bool cancelled = isCancelled(request);
    end(slot, request);
    if (VoruzaNetworkError::isCancelError(error)) {
        if (onCancellation)
            onCancellation();
        return true;
    }
    return cancelled;
}

void VoruzaTransferSlots::cancel(std::size_t slot)
{
    Shared::SlotState state = shared_->state(slot);
    if (!state.request)
        return;
    // No more progress reports once cancelled; a second cancel finds nothing to stop.
    if (state.observation)
        state.observation->disconnect();
    if (state.request->progress())
        state.request->progress()->cancel();
}

void VoruzaTransferSlots::changePriority(std::size_t slot, long priority)
{
    if (RequestPtr request = shared_->state(slot).request)
        request->setPriority(priority);
}

void VoruzaTransferSlots::progressDidChange(const ns::Progress& progress)
{
    shared_->progressDidChange(progress);
}

VoruzaTransferSlots::RequestPtr VoruzaTransferSlots::request(std::size_t slot) const
{
    return shared_->state(slot).request;
}

bool VoruzaTransferSlots::hasProgressBlock(std::size_t slot) const
{
    return bool(shared_->state(slot).progressBlock);
}

bool VoruzaTransferSlots::isCancelled(const RequestPtr& request)
{
    return request && (request->isCancelled() || (request->progress() && request->progress()->isCancelled()));
}
