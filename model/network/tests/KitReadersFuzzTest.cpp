/*
 * Runs the reader check inside the normal test suite over the corpus, 3000 mutations of it and a
 * few hand-made extreme inputs. The check itself holds the invariants; the code here only supplies
 * bytes.
 */
#include "model/network/fuzz/KitReadersFuzzCheck.h"
#include "platform/foundation/testing/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

std::vector<std::string> readCorpus()
{
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/model/network/fuzz/corpus");
}

// The suite's stand-in for a fuzzer's mutations, with the bytes that matter to these readers.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    // The list contains a zero byte, so its length comes from sizeof, less one for the terminator.
    // A strlen would lose the zero, 0xFF and 0xC3.
    static const char interesting[] = "=?:;\r\n\t {}[]\"%-_+/wbBqQ\0\xff\xc3";
    return ns::testing::mutateInput(std::move(text), corpus, random, {interesting, sizeof(interesting) - 1});
}

void check(const std::string& input)
{
    kitfuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

TEST(KitReadersFuzzTest, MutatedServerAnswersKeepTheReadersInvariants)
{
    const auto corpus = readCorpus();
    // An empty corpus must stop the test here, because the loop below takes a remainder by its
    // size.
    ASSERT_FALSE(corpus.empty());
    // A fixed seed gives the same picks on each run, so a failure can be repeated.
    std::minstd_rand0 random(19);
    for (const auto& seed : corpus)
        check(seed);
    for (int i = 0; i < 3000; ++i)
        check(mutate(corpus[random() % corpus.size()], corpus, random));
    // Shapes the mutations rarely reach.
    for (const std::string& input :
         {std::string(), std::string(100000, '\n'), std::string(20000, '['), std::string(50000, '=') + "?=",
          "=?utf-8?b?" + std::string(4000, 'A') + "?=", std::string("\0\0\0", 3), std::string(10000, ':') + "\r\n\t"})
        check(input);
}
