/*
 * Runs the JSON parser's fuzz check as an ordinary, repeatable test. The corpus files go through
 * the check unchanged first, then 20000 mutations of them, then a few extreme inputs built by
 * hand. The expectations about the parser live in checkInput, so this code just supplies bytes.
 */
#include "engine/base/fuzz/JSONParserFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readCorpus()
{
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/engine/base/fuzz/corpus");
}

// The suite's stand-in for a fuzzer's mutations, with the bytes that matter to these readers.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    // The list contains a zero byte, so its length comes from sizeof, less the terminator; a
    // length taken by strlen would lose the bytes after it.
    static const char interesting[] = "{}[]:,\"-+.0123456789eExXpPinfa \t\n\\\0\xff";
    return ns::testing::mutateInput(std::move(text), corpus, random, {interesting, sizeof(interesting) - 1});
}

TEST(JSONFuzzTest, MutatedCorpusKeepsTheParserInvariants)
{
    const std::vector<std::string> corpus = readCorpus();
    // An empty corpus would test nothing and make the modulo below divide by zero.
    ASSERT_FALSE(corpus.empty());
    // A fixed seed gives the same mutations on each run.
    std::minstd_rand0 random(12345);
    for (const std::string& seed : corpus) {
        base::JSON::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    }
    for (int i = 0; i < 20000; ++i) {
        const std::string input = mutate(corpus[random() % corpus.size()], corpus, random);
        base::JSON::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    // Pathological shapes the mutations rarely reach.
    for (const std::string& input : {std::string(5000, '{'), "{\"a\":" + std::string(5000, '['),
                                     "{\"a\":" + std::string(100000, '9') + "}", std::string("{\"a\":\"\0\"}", 9)}) {
        // These try deep nesting, a very long number and a zero byte inside a string. The explicit
        // length 9 keeps the last text whole past that zero.
        base::JSON::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace
