#include "color/model/VoruzaThemeServiceErrors.h"

namespace {

ns::ErrorPtr saying(const std::string& domain, const char* whatFailed, const ns::ErrorPtr& cause)
{
    auto info = ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(whatFailed)}});
    if (cause) {
        info->setObject(ns::Value(cause), ns::kUnderlyingErrorKey);
        info->setObject(ns::Value(cause->localizedDescription()), ns::kLocalizedFailureReasonErrorKey);
    }
    return ns::Error::create(domain, 0, info);
}

} // namespace

ns::ErrorPtr VoruzaThemeServiceErrors::noAnswer(const std::string& domain, const ns::ErrorPtr& cause)
{
    return saying(domain, "The theme service gave no answer.", cause);
}

ns::ErrorPtr VoruzaThemeServiceErrors::answerWithoutBody(const std::string& domain, const ns::ErrorPtr& transport)
{
    return transport ? saying(domain, "The theme service's answer did not come whole.", transport)
                     : saying(domain, "The theme service answered without a body.", nullptr);
}

ns::ErrorPtr VoruzaThemeServiceErrors::answerNotJSON(const std::string& domain, const ns::ErrorPtr& cause)
{
    return saying(domain, "The theme service's answer is not JSON.", cause);
}
