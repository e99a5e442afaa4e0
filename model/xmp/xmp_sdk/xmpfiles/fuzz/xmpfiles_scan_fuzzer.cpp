#include "model/xmp/xmp_sdk/xmpfiles/fuzz/XMPFilesScanFuzzCheck.h"

#include <unistd.h>

// The file goes into a RAM folder of this process's own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string path = "/dev/shm/pelloc-xmpfiles-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        SXMPFiles::Initialize();
        return path;
    }();
    xmpfilesfuzz::CheckScanInput(data, size, folder);
    return 0;
}
