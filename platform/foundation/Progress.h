#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace ns {

// Units of work done out of a total. Observable keys: "totalUnitCount", "completedUnitCount",
// "fractionCompleted" (with either count) and "cancelled".
class Progress : public Object {
public:
    static std::shared_ptr<Progress> create(std::int64_t totalUnitCount = -1);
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

private:
    void setCount(const char* key, std::int64_t Progress::*field, std::int64_t value);

    mutable std::mutex mutex_;
    std::int64_t total_;
    std::int64_t completed_ = 0;
    bool cancellable_ = true;
    bool cancelled_ = false;
    std::function<void()> cancellationHandler_;
};

} // namespace ns
