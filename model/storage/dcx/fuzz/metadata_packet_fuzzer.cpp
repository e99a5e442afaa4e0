/*
 * Hands each input to readMetadataPacket and turns a non-empty answer into a message on stderr and
 * an abort, which the fuzzer records as a crash.
 */
#include "model/storage/dcx/fuzz/MetadataPacketFuzz.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The packets written by the save go to a RAM folder of this run, removed at exit.
struct RamRoots {
    RamRoots() : path("/dev/shm/pelloc-metadata-fuzz-" + std::to_string(::getpid()))
    {
        std::filesystem::create_directories(path);
        // The roots are set before the temporary directory is requested and created.
        ns::testing::FileRoots::use(path);
        std::filesystem::create_directories(ns::FileManager::defaultManager()->temporaryDirectory());
        VoruzaDCXMetadata::setCreatorTool(std::string("fuzz"));
    }
    ~RamRoots()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and kept for later ones, so the folders are set up once per
    // process.
    static RamRoots roots;
    std::string problem = voruzadcx::fuzz::readMetadataPacket(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
