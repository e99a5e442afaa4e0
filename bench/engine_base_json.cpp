/*
 * Times the engine's JSON parser and nlohmann's on one shared text, so their bytes per second can
 * be compared directly. The text is an object of 500 members mixing numbers, strings, arrays and
 * nesting, built once on first use and fetched by each benchmark before its loop. Each iteration
 * parses into a new result, so freeing the parsed tree is part of both times.
 */
#include "engine/base/JSONParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// A parameter document of the size a brush set would carry, in the dialect both readers accept.
const std::string& document()
{
    static const std::string text = [] {
        std::string json = "{";
        for (int i = 0; i < 500; ++i) {
            if (i) {
                json += ",";
            }
            // std::to_string writes six decimals, so member 7 has the rate 0.007000.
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
    // The parser object is reused across iterations; only the result is new each time.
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
