/*
 * Replays the stored seed inputs for the AVI and ASF checks as an ordinary test, first each seed
 * as it is and then 30 mutations of it.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/AVIASFFuzzCheck.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

void Replay(const char* folder, void (*check)(const std::string&), std::string_view interesting)
{
    const auto corpus = ns::testing::readCorpus(
        PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/" + std::string(folder));
    // A failure here leaves just this function, so the test goes on to the other corpus.
    ASSERT_FALSE(corpus.empty()) << folder;
    // The fixed seed gives the same random sequence on each run.
    std::minstd_rand0 random(130);
    for (const std::string& seed : corpus) {
        check(seed);
        for (int round = 0; round < 30; ++round)
            check(ns::testing::mutateInput(seed, corpus, random, interesting));
    }
}

TEST(AVIASFFuzz, HandlerChecksHoldOverMutatedSeeds)
{
    ASSERT_TRUE(SXMPMeta::Initialize());
    Replay("avi-corpus", mediafuzz::CheckAVI, std::string_view("\xff\xff\xff\xffRIFFAVIXLISTINFOJUNK_PMXCr8r", 28));
    Replay("asf-corpus", mediafuzz::CheckASF,
           std::string_view("\xff\xff\xff\xff\xff\xff\xff\x7f\x74\xD4\x06\x18\xDF\xCA\x09\x45\xA4\xBA\x9A\xAB\xCB"
                            "\x96\xAA\xE8",
                            24));
}

} // namespace
