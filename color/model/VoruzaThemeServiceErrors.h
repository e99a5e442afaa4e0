#pragma once

#include "platform/foundation/objects/Error.h"

#include <string>

// The theme services' failures of no status of their own (code 0), for both clients: each says what failed, and why
// where a cause is known (the cause's description as its reason, the cause itself underneath). By code alone they
// read "com.voruza.tintara error 0".
class VoruzaThemeServiceErrors {
public:
    VoruzaThemeServiceErrors() = delete;

    // No answer came: the transport's failure is the cause.
    [[nodiscard]] static ns::ErrorPtr noAnswer(const std::string& domain, const ns::ErrorPtr& cause);
    // A 200 without a body, or one cut short by the transport (the cause).
    [[nodiscard]] static ns::ErrorPtr answerWithoutBody(const std::string& domain, const ns::ErrorPtr& transport);
    // A body that is no JSON: the reader's error is the cause.
    [[nodiscard]] static ns::ErrorPtr answerNotJSON(const std::string& domain, const ns::ErrorPtr& cause);
};
