#include "engine/base/fuzz/TiledZipReaderFuzz.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // minizip reads from a file, so every input goes through one scratch file of this process.
    static const std::string scratch = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/pelloc-fuzz-" + std::to_string(::getpid()) + ".zimg";
    }();
    base::fuzz::readTiledZip(scratch, data, size);
    return 0;
}
