// The MPEG-2 handler with the input as a movie's sidecar in a RAM folder: read, update, read the title back.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/fuzz/MPEG2FuzzCheck.h"

#include <filesystem>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = SXMPMeta::Initialize();
    (void)initialized;
    static const std::string folder = [] {
        const std::string path = "/dev/shm/pelloc-mpeg2-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    mpeg2fuzz::CheckOne(folder, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
