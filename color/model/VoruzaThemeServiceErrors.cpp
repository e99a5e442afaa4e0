/*
 * Builds the errors through one helper that fixes the code at 0, leaving each function to choose
 * the wording and pass on the domain and cause.
 */
#include "color/model/VoruzaThemeServiceErrors.h"

namespace {

ns::ErrorPtr saying(const std::string& domain, const char* whatFailed, const ns::ErrorPtr& cause)
{
    return ns::Error::sayingWhatFailed(domain, 0, whatFailed, cause);
}

} // namespace

ns::ErrorPtr VoruzaThemeServiceErrors::noAnswer(const std::string& domain, const ns::ErrorPtr& cause)
{
    return saying(domain, "The theme service gave no answer.", cause);
}

ns::ErrorPtr VoruzaThemeServiceErrors::answerWithoutBody(const std::string& domain, const ns::ErrorPtr& transport)
{
    // A transport error means the body was cut short; without one the body was simply absent, and
    // there is no cause to attach.
    return transport ? saying(domain, "The theme service's answer did not come whole.", transport)
                     : saying(domain, "The theme service answered without a body.", nullptr);
}

ns::ErrorPtr VoruzaThemeServiceErrors::answerNotJSON(const std::string& domain, const ns::ErrorPtr& cause)
{
    return saying(domain, "The theme service's answer is not JSON.", cause);
}
