/*
 * Runs one user search through VoruzaPublishThread and keeps its answer for other threads to read.
 * start sends the query, store saves the response under the mutex and then finishes the operation,
 * and the getters take the same mutex.
 */
#include "publish/people/UserAutocompleteOperation.h"

#include "publish/people/VoruzaPublishThread.h"

// Creates the operation in a shared pointer, which start depends on when it calls
// shared_from_this.
std::shared_ptr<UserAutocompleteOperation> UserAutocompleteOperation::operationWithType(long type, std::string query)
{
    return std::make_shared<UserAutocompleteOperation>(type, std::move(query));
}

UserAutocompleteOperation::UserAutocompleteOperation(long type, std::string query)
    : type_(type), query_(std::move(query))
{
}

void UserAutocompleteOperation::start()
{
    // The completion holds the operation until the answer is stored: the queue may let it go first.
    auto self = std::static_pointer_cast<UserAutocompleteOperation>(shared_from_this());
    VoruzaPublishThread::userAutoCompleteWithText(
        query_, type_,
        [self](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) { self->store(response); });
}

void UserAutocompleteOperation::store(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    {
        // The lock covers only the assignments and is released before finish. Whatever finish sets
        // running may call the getters, which need this mutex, and a std::mutex cannot be locked
        // twice by one thread.
        std::lock_guard lock(mutex_);
        success_ = response->successful;
        results_ = response->result;
        error_ = response->error;
        completed_ = true;
    }
    // The one finishing mechanism: it announces "isFinished" and lets the dependents run.
    finish();
}

bool UserAutocompleteOperation::success() const
{
    std::lock_guard lock(mutex_);
    return success_;
}

bool UserAutocompleteOperation::completed() const
{
    std::lock_guard lock(mutex_);
    return completed_;
}

VoruzaPublishResult UserAutocompleteOperation::results() const
{
    std::lock_guard lock(mutex_);
    return results_;
}

ns::ErrorPtr UserAutocompleteOperation::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}
