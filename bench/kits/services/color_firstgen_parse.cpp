// A first-generation theme answer of 100 themes read into a theme list (JSON parse, then the records),
// beside ns::JSONSerialization parsing the same bytes alone. Compare the medians: the records are the
// difference.
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "platform/foundation/archives/JSON.h"

#include <benchmark/benchmark.h>

namespace {

const std::string& answer()
{
    static const std::string text = VoruzaColorThemeServer::themesAnswer(100);
    return text;
}

void BM_AnswerToThemeList(benchmark::State& state)
{
    VoruzaTintaraThemes::registerArchiveClasses();
    for (auto _ : state) {
        auto list = tintara::themesFromAnswer(ns::JSONSerialization::JSONObjectWithData(answer()));
        benchmark::DoNotOptimize(list);
        if (list->totalCount() != 100)
            state.SkipWithError("the answer did not give 100 themes");
    }
}
BENCHMARK(BM_AnswerToThemeList);

void BM_JSONParseAlone(benchmark::State& state)
{
    for (auto _ : state) {
        auto parsed = ns::JSONSerialization::JSONObjectWithData(answer());
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_JSONParseAlone);

} // namespace
