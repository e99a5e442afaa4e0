#pragma once

#include "model/network/VoruzaAnalyticsSession.h"

// Passes the cloud kit's usage events on to the analytics client, with the user's profile id.
class AnalyticsSessionDelegate : public VoruzaAnalyticsSessionDelegate {
public:
    void trackState(const std::string& state, const ns::DictionaryPtr& data) override;
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data) override;
    void trackTimedActionEnd(const std::string& action, VoruzaAnalyticsTimedActionEndLogic logic) override;

    void updateUserID(const ns::DictionaryPtr& data);
};
