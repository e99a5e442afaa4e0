#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace ns {

// Units of work done out of a total. Observable keys: "totalUnitCount", "completedUnitCount",
// "fractionCompleted" (with either count) and "cancelled".
//
// A tree: a child stands for a pending unit count of its parent. While a progress is current on a thread
// (`becomeCurrentWithPendingUnitCount`), the first progress created there becomes its child for that count.
// A finished child adds its count to the parent's completed units; cancelling a parent cancels its children.
class Progress : public Object {
public:
    // Joins the thread's current progress, if any, as a child.
    static std::shared_ptr<Progress> create(std::int64_t totalUnitCount = -1);
    // The progress made current on this thread, or nil.
    static std::shared_ptr<Progress> currentProgress();
    explicit Progress(std::int64_t totalUnitCount = -1) : total_(totalUnitCount) {}

    std::int64_t totalUnitCount() const;
    void setTotalUnitCount(std::int64_t count);
    std::int64_t completedUnitCount() const;
    void setCompletedUnitCount(std::int64_t count);
    // completed / total; 0 while the total is unknown (negative or zero).
    double fractionCompleted() const;
    // A total is known and reached.
    bool isFinished() const;
    bool isIndeterminate() const;

    bool isCancellable() const;
    void setCancellable(bool cancellable);
    bool isCancelled() const;
    // Marks the progress cancelled (once) and calls the cancellation handler on this thread.
    void cancel();
    void setCancellationHandler(std::function<void()> handler);

    // Until `resignCurrent`, the next progress created on this thread becomes a child for the count.
    void becomeCurrentWithPendingUnitCount(std::int64_t unitCount);
    void resignCurrent();
    void addChild(const std::shared_ptr<Progress>& child, std::int64_t withPendingUnitCount);

private:
    struct Child {
        std::shared_ptr<Progress> progress;
        std::int64_t pendingUnitCount;
    };
    void childDidChange(const Progress& child);

    void setCount(const char* key, std::int64_t Progress::*field, std::int64_t value);

    mutable std::mutex mutex_;
    std::int64_t total_;
    std::int64_t completed_ = 0;
    bool cancellable_ = true;
    bool cancelled_ = false;
    std::function<void()> cancellationHandler_;
    std::vector<Child> children_;
    std::weak_ptr<Progress> parent_;
};

} // namespace ns
