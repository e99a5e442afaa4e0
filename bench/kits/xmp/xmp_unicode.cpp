// The metadata core's Unicode string helpers against glibc's iconv on the same 8 MB of mixed-script
// text. Each benchmark converts with both in every iteration and reports speed_ratio = iconv time / our
// time (above 1: ours is faster).

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// Big buffers stay on the heap between iterations, so both sides are timed converting rather than
// taking fresh pages from the kernel (which dominates on a loaded machine).
const bool kHeapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    return true;
}();

const std::string& MixedText()
{
    static const std::string text = [] {
        const char* samples[] = {
            "The quick brown fox jumps over the lazy dog. ",
            "Pchnąć w tę łódź jeża lub ośm skrzyń fig. ",
            "Съешь же ещё этих мягких французских булок. ",
            "いろはにほへと ちりぬるを わかよたれそ つねならむ ",
            "敏捷的棕色狐狸跳过了懒狗。",
            "🦊🐶✏️🎨 ",
            "ξεσκεπάζω την ψυχοφθόρα βδελυγμία ",
        };
        std::string out;
        size_t i = 0;
        while (out.size() < 8 * 1024 * 1024)
            out += samples[i++ % std::size(samples)];
        return out;
    }();
    return text;
}

// Converts into an uninitialised buffer of the room our helpers reserve, then copies out what was
// written, so both sides pay for one allocation and one copy.
std::string Iconv(iconv_t cd, const std::string& input, size_t room)
{
    std::unique_ptr<char[]> buffer(new char[room]);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* outPtr = buffer.get();
    size_t outLeft = room;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    return std::string(buffer.get(), room - outLeft);
}

template <class Ours>
void Compare(benchmark::State& state, const std::string& input, const char* from, const char* to, size_t room,
             Ours ours)
{
    iconv_t cd = iconv_open(to, from);
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, iconvTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        std::string mine = ours(input);
        auto middle = Clock::now();
        std::string theirs = Iconv(cd, input, room);
        auto end = Clock::now();
        benchmark::DoNotOptimize(mine.data());
        benchmark::DoNotOptimize(theirs.data());
        if (mine != theirs)
            state.SkipWithError("results differ");
        oursTime += middle - start;
        iconvTime += end - middle;
    }
    iconv_close(cd);
    const double mb = static_cast<double>(input.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["ours_MB_per_s"] = mb / std::chrono::duration<double>(oursTime).count();
    state.counters["iconv_MB_per_s"] = mb / std::chrono::duration<double>(iconvTime).count();
    state.counters["speed_ratio"] = std::chrono::duration<double>(iconvTime) / std::chrono::duration<double>(oursTime);
}

void BM_ToUTF16(benchmark::State& state)
{
    const std::string& text = MixedText();
    Compare(state, text, "UTF-8", "UTF-16BE", 2 * text.size(), [](const std::string& in) {
        std::string out;
        ToUTF16(reinterpret_cast<const UTF8Unit*>(in.data()), in.size(), &out, true);
        return out;
    });
}

void BM_ToUTF32(benchmark::State& state)
{
    const std::string& text = MixedText();
    Compare(state, text, "UTF-8", "UTF-32LE", 4 * text.size(), [](const std::string& in) {
        std::string out;
        ToUTF32(reinterpret_cast<const UTF8Unit*>(in.data()), in.size(), &out, false);
        return out;
    });
}

void BM_FromUTF16(benchmark::State& state)
{
    static const std::string utf16 = [] {
        std::string out;
        ToUTF16(reinterpret_cast<const UTF8Unit*>(MixedText().data()), MixedText().size(), &out, false);
        return out;
    }();
    Compare(state, utf16, "UTF-16LE", "UTF-8", 3 * utf16.size() / 2, [](const std::string& in) {
        std::string out;
        FromUTF16(reinterpret_cast<const UTF16Unit*>(in.data()), in.size() / 2, &out, false);
        return out;
    });
}

} // namespace

BENCHMARK(BM_ToUTF16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToUTF32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromUTF16)->Unit(benchmark::kMillisecond);
