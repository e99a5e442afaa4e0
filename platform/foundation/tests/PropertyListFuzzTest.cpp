/*
 * Replays stored seed inputs and random mutations of them through the property list and URL fuzz
 * checks, so that these run as ordinary tests. Both tests share one replay routine and differ in
 * corpus folder, alphabet for mutations, number of runs and check.
 */
#include "platform/foundation/fuzz/PropertyListFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

template <class Check> void replay(const std::string& folder, std::string_view interesting, int runs, Check check)
{
    const std::vector<std::string> corpus = ns::testing::readCorpus(folder);
    // An empty corpus would also make the modulo below divide by zero.
    ASSERT_FALSE(corpus.empty());
    // The fixed seed makes every run draw the same sequence, so a failure can be repeated.
    std::minstd_rand0 random(2024);
    for (const std::string& seed : corpus)
        check(seed);
    for (int i = 0; i < runs; ++i)
        check(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random, interesting));
}

} // namespace

TEST(PropertyListFuzz, MutatedSeedsReadOnlyWhatCanBeWrittenBack)
{
    nstest::TempDir dir;
    const std::string scratch = dir / "defaults.plist";
    static const char xml[] = "<>/&;#x0123456789abcdef-+.:TZ \n\t\"\xff\x00\x80";
    // The length comes from sizeof, less the terminator, because the alphabet holds a zero byte
    // that would cut a plain C string short.
    replay(PELLOC_SOURCE_DIR "/platform/foundation/fuzz/plists", std::string_view(xml, sizeof xml - 1), 6000,
           [&](const std::string& input) {
               ns::fuzz::checkPropertyList(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), scratch);
           });
}

TEST(URLFuzz, MutatedSeedsReadBackFromTheirOwnText)
{
    static const char url[] = ":/?#[]@!$&'()*+,;=%0123456789abcdefABCDEF. -_~\xc3\xa9";
    replay(PELLOC_SOURCE_DIR "/platform/foundation/fuzz/urls", std::string_view(url, sizeof url - 1), 20000,
           [](const std::string& input) {
               ns::fuzz::checkURL(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
           });
}
