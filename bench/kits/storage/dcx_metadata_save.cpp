// The commit path's metadata save (a "saved" event, the compact serialisation and the component write
// through the branch) against its floor: the toolkit's serialisation of the same tree plus an atomic write
// of the same bytes (a new file renamed over the old). Both run in turns in the same loop on one packet of
// 100 events, 50 tags and 20 ingredients; "ratio" is the save's median over the floor's (target <= 1.5).

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

void writeAtomically(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::close(fd) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0)
        std::abort();
}

void BM_MetadataSave(benchmark::State& state)
{
    char pattern[] = "/tmp/pelloc-metadata-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir + "/roots");
    std::filesystem::create_directories(ns::FileManager::defaultManager()->temporaryDirectory());
    VoruzaDCXXMPMetadataFactory::registerFactory();

    auto composite = VoruzaDCXComposite::compositeWithName("Doc", "application/vnd.test+dcx", dir + "/c",
                                                           std::string("C-1"), std::nullopt, nullptr);
    auto metadata = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(composite->metadata());
    for (int i = 0; i < 99; ++i)
        metadata->appendHistoryEvent("saved", std::nullopt);
    for (int i = 0; i < 50; ++i)
        metadata->addTag("tag number " + std::to_string(i));
    for (int i = 0; i < 20; ++i) {
        auto source = VoruzaDCXXMPMetadata::create(VoruzaDCXXMPMetadata::Kind::Mutable);
        source->setPropertyWithPath(*VoruzaDCXMetadataPath::instanceId(), "instance-" + std::to_string(i));
        metadata->addIngredient(source, std::string("layer"), std::nullopt, std::string("page"), std::nullopt);
    }
    ns::ErrorPtr error;
    if (!composite->commitChangesWithError(&error))
        std::abort();
    auto branch = composite->current();
    const std::string floorFile = dir + "/floor.xml";

    std::vector<double> saves, floors;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        metadata->_appendSavedEvent();
        if (!metadata->saveInCompositeBranch(*branch, &error))
            std::abort();
        auto saved = std::chrono::steady_clock::now();
        std::string packet;
        metadata->xmpTree()->SerializeToBuffer(&packet, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0);
        writeAtomically(floorFile, packet);
        auto floored = std::chrono::steady_clock::now();
        saves.push_back(std::chrono::duration<double, std::micro>(saved - started).count());
        floors.push_back(std::chrono::duration<double, std::micro>(floored - saved).count());
    }
    state.counters["save_median_us"] = median(saves);
    state.counters["floor_median_us"] = median(floors);
    state.counters["ratio"] = median(saves) / median(floors);
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_MetadataSave)->Iterations(300)->Unit(benchmark::kMicrosecond);
