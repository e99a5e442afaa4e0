/*
 * Runs packs_fuzz::checkInput on every input the fuzzer supplies, inside a single temporary folder
 * that the first call creates and later calls reuse.
 */
#include "device/ruler/packs/fuzz/PackFolderFuzzCheck.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pack-folder-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    packs_fuzz::checkInput(root, data, size);
    return 0;
}
