/*
 * Replays the stored seeds unchanged and then 3000 mutated ones through each check, as an ordinary
 * test. A broken check aborts the process instead of recording a failure.
 */
#include "color/model/fuzz/ColorFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace {

template <class Check> void replay(const std::string& folder, std::string_view interesting, int runs, Check check)
{
    const auto corpus = ns::testing::readCorpus(folder);
    // An empty corpus would make the modulo below divide by zero.
    ASSERT_FALSE(corpus.empty());
    // The fixed seed repeats the same random sequence on each run.
    std::minstd_rand0 random(84);
    for (const auto& seed : corpus) {
        check(seed);
    }
    for (int i = 0; i < runs; ++i) {
        check(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random, interesting));
    }
}

TEST(VoruzaColorFuzzTest, MutatedDocumentsAndArchivesReadSafely)
{
    static const char xml[] = "<>/&;\"=,.0123456789eE-+ \n\tRGBHSBcolorValuecomponents\xff\x00";
    // The explicit length keeps the embedded zero byte and drops only the literal's terminator.
    replay(PELLOC_SOURCE_DIR "/color/model/fuzz/xml", std::string_view(xml, sizeof xml - 1), 3000,
           [](const std::string& input) { colorfuzz::checkXML(input); });
    static const char archive[] = "$classfieldsHSBRGB012\x00\x01\x10\x22\x23\x50\x5f\xd1\xff";
    replay(PELLOC_SOURCE_DIR "/color/model/fuzz/archives", std::string_view(archive, sizeof archive - 1), 3000,
           [](const std::string& input) { colorfuzz::checkArchive(input); });
}

} // namespace
