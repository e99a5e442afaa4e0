#include "engine/base/fuzz/TiledZipReaderFuzz.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
// Never destroyed, so the exit handler can still remove the file.
const std::string* scratchPath()
{
    static const std::string* path = [] {
        const char* dir = std::getenv("TMPDIR");
        auto* p =
            new std::string(std::string(dir ? dir : "/tmp") + "/pelloc-fuzz-" + std::to_string(::getpid()) + ".zimg");
        std::atexit([] { ::unlink(scratchPath()->c_str()); });
        return p;
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // minizip reads from a file, so every input goes through one scratch file of this process.
    base::fuzz::readTiledZip(*scratchPath(), data, size);
    return 0;
}
