// The audience service's answers, as the client reads them.
#include "analytics/fuzz/AnalyticsFuzzChecks.h"
#include "platform/foundation/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    analyticsfuzz::checkAudienceAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
