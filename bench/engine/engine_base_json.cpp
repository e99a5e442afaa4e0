/*
 * Times the engine's JSON parser against nlohmann-json on texts generated in memory, so no file
 * access enters the figures. Two separate benchmarks parse one shared document, while a third runs
 * both parsers back to back in each iteration and reports their summed times as a ratio. Every
 * parse fills a fresh result that dies inside the timed region, so building and freeing the tree
 * both count.
 */
#include "engine/base/text/JSONParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace {

// A parameter document of the size a brush set would carry, in the dialect both readers accept.
const std::string& document()
{
    // Built on the first call and kept, so both benchmarks parse the same bytes.
    static const std::string text = [] {
        std::string json = "{";
        for (int i = 0; i < 500; ++i) {
            if (i) {
                json += ",";
            }
            // std::to_string prints a double with six decimals, so member 7 gets the rate
            // 0.007000.
            json += "\"medium" + std::to_string(i) + "\": {\"rate\": " + std::to_string(0.001 * i) +
                    ", \"name\": \"watercolour wet edge\", \"curve\": [0.1, 0.25, -3.5e-2, 1, 2, 3, 4.75],"
                    " \"nested\": {\"a\": [1, [2, [3]]], \"b\": \"text\"}}";
        }
        return json + "}";
    }();
    return text;
}

void engineParser(benchmark::State& state)
{
    const std::string& text = document();
    base::JSON::Parser parser;
    for (auto _ : state) {
        base::JSON::Object result;
        parser.parse(text.data(), text.data() + text.size(), result);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(engineParser);

void nlohmannParser(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::json result = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(nlohmannParser);

} // namespace

namespace {

// A mixed document of about `kilobytes` KB: long arrays of objects, long strings and runs of numbers.
std::string mixedDocument(int kilobytes)
{
    std::string json = "{\"strokes\": [";
    // The size is tested before a stroke is added, so the text passes the target by less than one
    // stroke plus the closing name; 512 aims at 524,288 bytes.
    const std::size_t target = std::size_t(kilobytes) << 10;
    for (int i = 0; json.size() < target; ++i) {
        if (i)
            json += ",";
        json += "{\"id\": \"stroke-" + std::to_string(i) + "\", \"width\": " + std::to_string(1.5 + i % 7) +
                ", \"note\": \"" + std::string(40 + i % 200, 'n') + "\", \"points\": [";
        // Values run from -100 to 411.875 in steps of 0.125: i = 1, k = 2 gives 65 * 0.125 - 100 =
        // -91.875.
        for (int k = 0; k < 24; ++k)
            json += (k ? ", " : "") + std::to_string(0.125 * ((i * 31 + k * 17) % 4096) - 100.0);
        json += "]}";
    }
    return json + "], \"name\": \"page\"}";
}

// Both readers on the same bytes in paired rounds; "ratio" is the engine's time over nlohmann-json's.
void mixedDocumentPair(benchmark::State& state)
{
    const std::string text = mixedDocument(static_cast<int>(state.range(0)));
    base::JSON::Parser parser;
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            // This scope destroys the result before t1 is read, which charges its cleanup to the
            // right parser.
            base::JSON::Object result;
            parser.parse(text.data(), text.data() + text.size(), result);
            benchmark::DoNotOptimize(result);
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            nlohmann::json result = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(result);
        }
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = ours / peer;
    state.counters["engine_ns_per_byte"] = 1e9 * ours / double(state.iterations()) / double(text.size());
    // The text is counted once per iteration though both parsers read it, so this rate covers the
    // pair together.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(mixedDocumentPair)->Arg(512)->Arg(5 << 10)->Arg(50 << 10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
