// The metadata utilities that work on whole trees, each as a ratio to a plain operation on the same
// tree in the same run:
// - PackageForJPEG in its worst case (thumbnail, camera settings, history and batches of moves all
//   taken) against one SerializeToBuffer of the object: serialisations_ratio says how many packets'
//   worth of work the reduction costs;
// - ApplyTemplate (merge and replace) and MergeFromJPEG against Clone of the template's tree:
//   clone_ratio = their time / Clone's time.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const char kNS[] = "http://ns.example.com/bench/";

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// About `bytes` of packet in properties of many sizes, with every step of the reduction used.
SXMPMeta WorstCase(size_t bytes)
{
    SXMPMeta::Initialize();
    SXMPMeta::RegisterNamespace(kNS, "bn", nullptr);
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A drawing");
    meta.SetProperty(kXMP_NS_XMP, "Thumbnails", std::string(2000, 'T'));
    meta.SetProperty(kXMP_NS_CameraRaw, "Exposure", "+1");
    meta.SetProperty(kXMP_NS_Tamsor, "History", "edited");
    size_t total = 0;
    for (int i = 0; total < bytes; ++i) {
        const size_t size = 20 + (i * 37) % 400;
        meta.SetProperty(kNS, ("p" + std::to_string(i)).c_str(), std::string(size, char('a' + i % 26)));
        meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "keyword " + std::to_string(i));
        total += size + 40;
    }
    return meta;
}

void BM_PackageForJPEG(benchmark::State& state)
{
    SXMPMeta meta = WorstCase(static_cast<size_t>(state.range(0)));
    double package = 0, serialize = 0;
    std::string standard, extended, digest, packet;
    for (auto _ : state) {
        auto start = Clock::now();
        SXMPUtils::PackageForJPEG(meta, &standard, &extended, &digest);
        package += Seconds(start);
        start = Clock::now();
        meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat | kXMP_OmitAllFormatting, 1);
        serialize += Seconds(start);
        benchmark::DoNotOptimize(standard.data());
        if (extended.empty())
            state.SkipWithError("nothing moved to the extended packet");
    }
    state.counters["packet_kB"] = static_cast<double>(packet.size()) / 1e3;
    state.counters["serialisations_ratio"] = package / serialize;
}

void BM_ApplyTemplateAndMerge(benchmark::State& state)
{
    SXMPMeta source = WorstCase(static_cast<size_t>(state.range(0)));
    SXMPMeta working;
    working.SetProperty(kNS, "p1", "old");
    working.SetProperty(kNS, "own", "kept");
    double apply = 0, merge = 0, clone = 0;
    for (auto _ : state) {
        SXMPMeta target = working.Clone();
        auto start = Clock::now();
        SXMPUtils::ApplyTemplate(&target, source,
                                 kXMPTemplate_AddNewProperties | kXMPTemplate_ReplaceExistingProperties);
        apply += Seconds(start);

        SXMPMeta full = working.Clone();
        start = Clock::now();
        SXMPUtils::MergeFromJPEG(&full, source);
        merge += Seconds(start);

        start = Clock::now();
        SXMPMeta copy = source.Clone();
        clone += Seconds(start);
        benchmark::DoNotOptimize(copy.GetInternalRef());
    }
    state.counters["apply_clone_ratio"] = apply / clone;
    state.counters["merge_clone_ratio"] = merge / clone;
}

BENCHMARK(BM_PackageForJPEG)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTemplateAndMerge)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
