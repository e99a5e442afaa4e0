#pragma once

#include "app/model/AnyCommand.h"
#include "platform/foundation/dates/Date.h"

#include <optional>
#include <string>

// The opt-in switch shared by analytics and crash reporting, and the once-a-day stylus event.
class AnalyticsCommands : public AnyCommand {
public:
    static void setOptIn(bool optIn);
    static bool optIn();

    // Whether an event was sent: each stylus model is reported at most once a day. The record lives in the
    // application state; without a model it cannot be kept and every connection is reported.
    static bool trackStylusConnected(const std::optional<std::string>& modelName);
    static bool trackStylusConnected(const std::optional<std::string>& modelName, ns::Date now);

    static std::string analyticsPrevConnectedStylusesKey() { return "analyticsPrevConnectedStyluses"; }
};
