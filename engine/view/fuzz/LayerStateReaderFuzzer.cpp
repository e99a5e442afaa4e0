#include "engine/view/fuzz/LayerStateReaderFuzz.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The states are folders of files, as the journal keeps them; one scratch folder per process.
    static const std::string folder = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/pelloc-fuzz-states-" + std::to_string(::getpid());
    }();
    view::fuzz::readJournal(folder, data, size);
    return 0;
}
