#pragma once

#include "model/network/VoruzaAnalyticsSession.h"

#include <optional>
#include <string>

inline constexpr const char VoruzaAnalyticsKeyRVQ_EventAction[] = "rvq.event.eventInfo.eventAction";
inline constexpr const char VoruzaAnalyticsKeyRVQ_SDKsUtilized[] = "rvq.page.pageInfo.SDKsUtilized";
inline constexpr const char VoruzaAnalyticsValueYes[] = "Y";
inline constexpr const char VoruzaAnalyticsValueNo[] = "N";
inline constexpr const char VoruzaAnalyticsAuthReportLoginStart[] = "Login Start";
inline constexpr const char VoruzaAnalyticsAuthReportValidAuthToken[] = "Valid Authentication Token";
inline constexpr const char VoruzaAnalyticsAuthReportExpiredAuthToken[] = "Expired Authentication Token";
inline constexpr const char VoruzaAnalyticsAuthReportMissingAuthToken[] = "Missing Authentication Token";
inline constexpr const char VoruzaAnalyticsAuthReportLoginAttempt[] = "Login Attempt";
inline constexpr const char VoruzaAnalyticsAuthReportLoginSuccess[] = "Login Success";
inline constexpr const char VoruzaAnalyticsAuthReportLoginCancel[] = "Login Cancel";
inline constexpr const char VoruzaAnalyticsAuthReportLoginFailure[] = "Login Failure";
inline constexpr const char VoruzaAnalyticsAuthReportLogoutAttempt[] = "Logout Attempt";
inline constexpr const char VoruzaAnalyticsAuthReportLogoutSuccess[] = "Logout Success";
inline constexpr const char VoruzaAnalyticsAuthReportLogoutCancel[] = "Logout Cancel";
inline constexpr const char VoruzaAnalyticsAuthReportLogoutFailure[] = "Logout Failure";
inline constexpr const char VoruzaAnalyticsRegReportSignupStart[] = "Signup Start";
inline constexpr const char VoruzaAnalyticsRegReportSignupSuccess[] = "Signup Success";
inline constexpr const char VoruzaAnalyticsRegReportSignupCancel[] = "Signup Cancel";
inline constexpr const char VoruzaAnalyticsRegReportSignupFailure[] = "Signup Failure";
inline constexpr const char VoruzaAnalyticsShareTypeProductShares[] = "Product Shares";
inline constexpr const char VoruzaAnalyticsShareTypeProductSaves[] = "Product Saves";
inline constexpr const char VoruzaAnalyticsShareTypePublishSuccess[] = "Publish Success";
inline constexpr const char VoruzaAnalyticsShareTypePublishFailure[] = "Publish Failure";
inline constexpr const char VoruzaAnalyticsShareTypePublishUXStart[] = "Publish UX Start";
inline constexpr const char VoruzaAnalyticsShareTypePublishUXCancel[] = "Publish UX Cancel";
inline constexpr const char VoruzaAnalyticsShareTargetTamsor[] = "Tamsor";
inline constexpr const char VoruzaAnalyticsShareTargetLinovar[] = "Linovar";
inline constexpr const char VoruzaAnalyticsShareTargetPagera[] = "Pagera";
inline constexpr const char VoruzaAnalyticsShareTargetFolivoProject[] = "Folivo-Project";
inline constexpr const char VoruzaAnalyticsShareTargetFolivoWIP[] = "Folivo-WIP";
inline constexpr const char VoruzaAnalyticsShareTargetCirrane[] = "Cirrane";

// The kit's reporter: names each event, adds the kit's global fields and hands it to the shared session.
class VoruzaAnalyticsSDKReporter {
public:
    static void trackAuthStep(const std::string& step, const std::optional<std::string>& voruzaID);
    static void trackRegStep(const std::string& step, const std::optional<std::string>& voruzaID);
    static void trackSharingAction(const std::string& shareType, const std::string& shareTarget);
    static void trackState(const std::string& state, const ns::DictionaryPtr& data);
    static void trackAction(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data);
    static void trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data);
    // The wrapper given on returns false, running nothing, when no logic block was given.
    static void trackTimedActionEnd(const std::string& action, VoruzaAnalyticsTimedActionEndLogic logic);
    static void addGlobalAnalyticsFields(const ns::DictionaryPtr& data);
};
