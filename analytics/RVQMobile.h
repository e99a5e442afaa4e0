#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

// Privacy statuses of the analytics client: hits are only sent when opted in.
enum RVQMobilePrivacyStatus : int {
    RVQMobilePrivacyStatusOptIn = 1,
    RVQMobilePrivacyStatusOptOut = 2,
    RVQMobilePrivacyStatusUnknown = 3,
};

// Decides at the end of a timed action whether it is sent: in-application seconds, total seconds and
// the action's data, which the block may change.
using RVQTimedActionEndLogic =
    std::function<bool(double inAppDuration, double totalDuration, const ns::DictionaryPtr&)>;

// What the analytics client does; the process has one, reached through the class operations of RVQMobile.
class RVQMobileClient {
public:
    virtual ~RVQMobileClient() = default;
    virtual void trackState(const std::string& state, const ns::DictionaryPtr& data) = 0;
    virtual void trackAction(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data) = 0;
    virtual void trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic) = 0;
    virtual void setUserIdentifier(const std::string& identifier) = 0;
    virtual void setPrivacyStatus(int status) = 0;
    virtual int privacyStatus() const = 0;
    virtual void collectLifecycleData() = 0;
};

// The analytics client's class operations. Safe on any thread: the client queues its own work.
class RVQMobile {
public:
    static void trackState(const std::string& state, const ns::DictionaryPtr& data);
    static void trackAction(const std::string& action, const ns::DictionaryPtr& data);
    static void trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic);
    static void setUserIdentifier(const std::string& identifier);
    static void setPrivacyStatus(int status);
    static int privacyStatus();
    static void collectLifecycleData();

    // The client behind these operations; a recording client until one is installed.
    static std::shared_ptr<RVQMobileClient> client();
    static void setClient(std::shared_ptr<RVQMobileClient> client);
};
