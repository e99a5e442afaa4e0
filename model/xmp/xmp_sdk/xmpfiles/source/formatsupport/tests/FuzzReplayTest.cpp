/*
 * Replays the stored fuzzing seeds for the TIFF, PSIR and IPTC checks as an ordinary test, each
 * seed first as it is and then in 40 mutated forms.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/FormatSupportFuzzChecks.h"

#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

void Replay(const char* folder, void (*check)(const std::uint8_t*, size_t), std::string_view interesting)
{
    const auto corpus = ns::testing::readCorpus(
        PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/" + std::string(folder));
    // Without this an empty or misplaced folder would pass with nothing checked.
    ASSERT_FALSE(corpus.empty()) << folder;
    // The fixed start value makes the generator give the same numbers in each run.
    std::minstd_rand0 random(90);
    for (const std::string& seed : corpus) {
        check(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int round = 0; round < 40; ++round) {
            const std::string input = ns::testing::mutateInput(seed, corpus, random, interesting);
            check(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        }
    }
}

} // namespace

TEST(FormatSupportFuzz, EngineChecksHoldOverMutatedSeeds)
{
    // The lengths are spelled out because the first two strings contain NUL bytes, at which a
    // plain literal would end.
    Replay("tiff-corpus", formatfuzz::CheckTIFFInput, std::string_view("\0\x01\x02\x07\xff\x87\x69", 7));
    Replay("psir-corpus", formatfuzz::CheckPSIRInput, std::string_view("8BIM\x04\x24\0\xff", 8));
    Replay("iptc-corpus", formatfuzz::CheckIPTCInput, std::string_view("\x1c\x02\x01\x80\x04\x1b%G\r", 9));
}
