#include "analytics/fuzz/AnalyticsFuzzChecks.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// The suite's stand-in for the fuzzers: mutated seeds keep each reader's invariants.
void replay(const char* folder, const std::function<void(std::string_view)>& check)
{
    static const char interesting[] = "{}[]\":,0123456789.eE-+tfn\\u\0\xff\xc3";
    const auto corpus = ns::testing::readCorpus(std::string(PELLOC_SOURCE_DIR "/analytics/fuzz/") + folder);
    ASSERT_FALSE(corpus.empty()) << folder;
    ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    std::minstd_rand0 random(23);
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 2000; ++i)
        check(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                       {interesting, sizeof(interesting) - 1}));
    for (const std::string& input : {std::string(), std::string(20000, '['), std::string(20000, '{')})
        check(input);
}

TEST(ReadersFuzzTest, MutatedConfigurationsAndAnswersKeepTheReadersInvariants)
{
    replay("configs", analyticsfuzz::checkConfiguration);
    replay("answers", analyticsfuzz::checkVisitorAnswer);
    replay("acquisition", analyticsfuzz::checkAcquisitionAnswer);
    replay("audience", analyticsfuzz::checkAudienceAnswer);
}

} // namespace
