#include "ui/assets/files/fuzz/FileSourcesFuzz.h"

#include "platform/foundation/files/Bundle.h"

#include <cstdio>
#include <cstdlib>

// The texts the collations' titles and the info rows are made from, as the suite's run reads them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string problem = voruzafiles::fuzz::readListingIntoSources(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
