#pragma once

#include "platform/foundation/objects/Object.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ns {

class Operation;
namespace testing {
struct MainLoopReset;
} // namespace testing

// Runs its operations on the global dispatch queue (the main queue's on the main thread), ready
// ones first by priority, then in the order added. "operationCount" is key-value observable.
class OperationQueue : public Object {
public:
    static constexpr long kDefaultMaxConcurrentOperationCount = -1; // no limit

    static std::shared_ptr<OperationQueue> create();
    // Runs one operation at a time on the main thread, through the main dispatch queue.
    static std::shared_ptr<OperationQueue> mainQueue();

    // Throws std::invalid_argument for an operation that is already on a queue, running or finished.
    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished);
    void addOperationWithBlock(std::function<void()> block);

    std::vector<std::shared_ptr<Operation>> operations() const;
    long operationCount() const;
    long maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(long count);
    bool isSuspended() const;
    void setSuspended(bool suspended);
    std::string name() const;
    void setName(std::string name);

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

    explicit OperationQueue(bool onMainThread = false);

private:
    friend class Operation;
    // Test support drops the main queue's operations with the main loop's turns that would run them.
    friend struct testing::MainLoopReset;
    void startReadyOperations();
    void operationFinished(Operation* operation);

    const bool onMainThread_;
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::vector<std::shared_ptr<Operation>> operations_;
    std::set<Operation*> started_;
    long maxConcurrent_ = kDefaultMaxConcurrentOperationCount;
    bool suspended_ = false;
    std::string name_;
};

} // namespace ns
