/*
 * Runs the text layout check over the corpus as it stands and then over 300 mutated inputs, so a
 * plain test run covers what the fuzz check looks for.
 */
#include "platform/graphics/fuzz/TextLayoutFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/graphics/Text.h"

#include <gtest/gtest.h>

#include <random>

TEST(TextLayoutFuzz, MutatedTitlesLayOutInTheirOwnIndexes)
{
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    const std::vector<std::string> corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/platform/graphics/fuzz/texts");
    ASSERT_FALSE(corpus.empty());
    static const char interesting[] = "\xc2\xad\xe2\x80\x8b\xf0\x9f\x8e\xa8\xd8\xa7 -\n\x00\xff\x80";
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::minstd_rand0 random(194);
    for (const std::string& seed : corpus)
        cg::fuzz::checkTextLayout(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < 300; ++i) {
        // The length is passed explicitly because the literal contains a zero byte; the minus 1
        // drops its terminator.
        const std::string input = ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                           std::string_view(interesting, sizeof interesting - 1));
        cg::fuzz::checkTextLayout(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}
