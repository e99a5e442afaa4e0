/*
 * Feeds byte strings to multipartfuzz::checkInput: each corpus seed unchanged, then 3000 mutations
 * of randomly picked seeds, then four handmade inputs. The random generator starts from a fixed
 * number, so the same corpus in the same order gives the same choices on each run.
 */
#include "model/network/fuzz/MultipartFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <random>

namespace multipart_fuzz_test {

namespace {

void check(const std::string& input)
{
    multipartfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(MultipartFuzzTest, MutatedMultipartBodiesSplitAsAPlainSearchDoes)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/network/fuzz/multipart_corpus");
    ASSERT_FALSE(corpus.empty());
    std::minstd_rand0 random(51);
    // The size passed on is sizeof minus one, which drops the terminator but keeps the embedded
    // zero byte; a strlen would stop before it and lose the 0xff too.
    static const char interesting[] = "-\r\n=_\"; \0\xff";
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 3000; ++i)
        check(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                       {interesting, sizeof(interesting) - 1}));
    // Shapes the mutations rarely reach: a boundary of its own repeats, and one longer than the buffer.
    for (const std::string& input : {std::string(1, '\0'), std::string("\x03") + std::string(5000, '-'),
                                     std::string("\x02") + "--abcdef\r\n\r\n--abcdef\r\n--abcdef--",
                                     std::string("\xff") + std::string(70000, '\r')})
        check(input);
}

} // namespace

} // namespace multipart_fuzz_test
