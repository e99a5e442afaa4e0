/*
 * Feeds the image decoders each seed file unchanged, then 3000 mutated inputs drawn from a
 * generator with a fixed seed.
 */
#include "platform/graphics/fuzz/ImageDecoderFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

TEST(ImageDecoderFuzz, MutatedSeedsDecodeOrAreRefused)
{
    const std::vector<std::string> corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/platform/graphics/fuzz/images");
    // An empty corpus would make the modulo below divide by zero.
    ASSERT_FALSE(corpus.empty());
    static const char interesting[] = "\x00\xff\x7f\x80\x01\x40IDATIHDR\xd8\xc0\xc4\xda,;!";
    std::minstd_rand0 random(77);
    for (const std::string& seed : corpus)
        cg::fuzz::checkDecoders(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < 3000; ++i) {
        // The explicit length keeps the leading zero byte, where a C string would end, and drops
        // only the terminator.
        const std::string input = ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                           std::string_view(interesting, sizeof interesting - 1));
        cg::fuzz::checkDecoders(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}
