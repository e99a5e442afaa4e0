#include "model/assets/fuzz/CatalogueAnswersFuzz.h"
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The readers log every entry they drop; a line per input would be most of the run's time.
    static const bool quiet = [] {
        ns::setLogThreshold(ns::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    std::string problem = voruzaassets::fuzz::readCatalogueInputs(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
