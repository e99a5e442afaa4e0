/*
 * Turns each client call into a Call entry appended under a mutex, so entries keep the order in
 * which the calls got the lock. The tracking methods only name their operation and pass on to
 * record(); the two setters also keep their latest value for the getters. Readers receive copies
 * of the list, taken under the same lock.
 */
#include "analytics/testing/RVQMobileRecorder.h"

void RVQMobileRecorder::record(std::string operation, std::string name, const ns::DictionaryPtr& data)
{
    // A copy, so later edits by the caller do not change what was recorded.
    ns::DictionaryPtr copy = data ? data->deepCopy() : nullptr;
    // Taken after the deep copy, so the lock covers just the append.
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(operation), std::move(name), std::move(copy)});
}

void RVQMobileRecorder::trackState(const std::string& state, const ns::DictionaryPtr& data)
{
    record("trackState", state, data);
}

void RVQMobileRecorder::trackAction(const std::string& action, const ns::DictionaryPtr& data)
{
    record("trackAction", action, data);
}

void RVQMobileRecorder::trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data)
{
    record("trackActionFromBackground", action, data);
}

void RVQMobileRecorder::trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data)
{
    record("trackTimedActionStart", action, data);
}

void RVQMobileRecorder::trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data)
{
    record("trackTimedActionUpdate", action, data);
}

// The end logic is neither kept nor run; the entry holds the action name and null data.
void RVQMobileRecorder::trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic)
{
    record("trackTimedActionEnd", action, nullptr);
}

void RVQMobileRecorder::setUserIdentifier(const std::string& identifier)
{
    record("setUserIdentifier", identifier, nullptr);
    // record() has already released mutex_, which is not recursive, so locking before that call
    // would deadlock. The entry and the value are stored in two steps, and another thread can see
    // the first without the second.
    std::lock_guard lock(mutex_);
    userIdentifier_ = identifier;
}

void RVQMobileRecorder::setPrivacyStatus(int status)
{
    // The entry keeps the number as text: status 1 is recorded under the name "1".
    record("setPrivacyStatus", std::to_string(status), nullptr);
    std::lock_guard lock(mutex_);
    privacyStatus_ = status;
}

int RVQMobileRecorder::privacyStatus() const
{
    std::lock_guard lock(mutex_);
    return privacyStatus_;
}

void RVQMobileRecorder::collectLifecycleData()
{
    record("collectLifecycleData", {}, nullptr);
}

std::vector<RVQMobileRecorder::Call> RVQMobileRecorder::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RVQMobileRecorder::Call> RVQMobileRecorder::calls(const std::string& operation) const
{
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.operation == operation)
            out.push_back(c);
    return out;
}

std::string RVQMobileRecorder::recordedUserIdentifier() const
{
    std::lock_guard lock(mutex_);
    return userIdentifier_;
}

void RVQMobileRecorder::clear()
{
    std::lock_guard lock(mutex_);
    // Drops the entries only; the user identifier and the privacy status keep their last values.
    calls_.clear();
}
