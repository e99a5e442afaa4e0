#pragma once

#include "analytics/RVQMobile.h"

#include <mutex>
#include <vector>

// An analytics client that sends nothing and keeps every call, so the program runs without the
// service and tests can read what would have been sent.
class RVQMobileRecorder : public RVQMobileClient {
public:
    struct Call {
        std::string operation; // the client operation's name, e.g. "trackAction"
        std::string name;      // state, action or user identifier; the status as text for setPrivacyStatus
        ns::DictionaryPtr data;
    };

    explicit RVQMobileRecorder(int privacyStatus = RVQMobilePrivacyStatusOptIn) : privacyStatus_(privacyStatus) {}

    void trackState(const std::string& state, const ns::DictionaryPtr& data) override;
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic) override;
    void setUserIdentifier(const std::string& identifier) override;
    void setPrivacyStatus(int status) override;
    int privacyStatus() const override;
    void collectLifecycleData() override;

    std::vector<Call> calls() const;
    // The calls of one operation, in order.
    std::vector<Call> calls(const std::string& operation) const;
    // The identifier setUserIdentifier was last given.
    std::string recordedUserIdentifier() const;
    void clear();

private:
    void record(std::string operation, std::string name, const ns::DictionaryPtr& data);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::string userIdentifier_;
    int privacyStatus_;
};
