#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/runloop/Operation.h"

#include <memory>
#include <mutex>
#include <string>

// One sender search as an operation: started by its queue, it searches at once and is finished once its answer
// is stored (`completed`), which the platform's finish announces ("isFinished"). It never reports itself
// executing and never looks at cancellation.
class UserAutocompleteOperation : public ns::Operation {
public:
    static std::shared_ptr<UserAutocompleteOperation> operationWithType(long type, std::string query);
    UserAutocompleteOperation(long type, std::string query);

    void start() override;

    [[nodiscard]] long type() const { return type_; }
    [[nodiscard]] const std::string& query() const { return query_; }
    [[nodiscard]] bool success() const;
    [[nodiscard]] bool completed() const;
    [[nodiscard]] VoruzaPublishResult results() const;
    [[nodiscard]] ns::ErrorPtr error() const;

private:
    // Stores the answer, then completes (finishes) the operation.
    void store(const std::shared_ptr<VoruzaPublishNetworkResponse>& response);

    const long type_;
    const std::string query_;
    // Guards the answer: written on the main queue, read by the lookup's block on its queue.
    mutable std::mutex mutex_;
    bool success_ = false;
    bool completed_ = false;
    VoruzaPublishResult results_;
    ns::ErrorPtr error_;
};
