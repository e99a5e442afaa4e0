#include "model/xmp/xmp_sdk/xmpfiles/fuzz/XMPFilesScanFuzzCheck.h"

#include <unistd.h>

namespace {

// The file goes into a RAM folder of this process's own, removed when the run ends.
struct RamFolder {
    RamFolder() : path("/dev/shm/pelloc-xmpfiles-fuzz-" + std::to_string(::getpid()))
    {
        std::filesystem::create_directories(path);
        SXMPFiles::Initialize();
    }
    ~RamFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const RamFolder folder;
    xmpfilesfuzz::CheckScanInput(data, size, folder.path);
    return 0;
}
