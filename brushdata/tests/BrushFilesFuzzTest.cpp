/*
 * Runs the brush file checks over the stored seeds as they are, then over 3000 mutated ones. A
 * mutation starts from a random seed and takes a few random edits, some of which borrow from the
 * token table or from another seed. There is nothing to compare afterwards: a broken promise
 * aborts the process inside checkInput.
 */
#include "brushdata/fuzz/BrushFilesFuzzCheck.h"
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
    return ns::testing::readCorpus(PELLOC_SOURCE_DIR "/brushdata/fuzz/corpus");
}

// Mutations in the manner of a fuzzer, biased toward what a brush file's readers decide on: key names,
// kinds of values and the structure around them.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random)
{
    // The last two entries aim at text handling: the six-character escape for a zero character,
    // and a byte that never occurs in valid UTF-8.
    static const char* const tokens[] = {"{",
                                         "}",
                                         "[",
                                         "]",
                                         ",",
                                         ":",
                                         "\"",
                                         "null",
                                         "true",
                                         "0",
                                         "-1",
                                         "2.5e9",
                                         "\"\"",
                                         "{}",
                                         "[]",
                                         "\"GUID\"",
                                         "\"type\"",
                                         "\"value\"",
                                         "\"class\"",
                                         "\"brush\"",
                                         "\"char\"",
                                         "\"brushPreset\"",
                                         "\"ribbonBrush\"",
                                         "\"vectorBrush\"",
                                         "\"Bounds\"",
                                         "\"memberOf\"",
                                         "\\u0000",
                                         "\xff"};
    // One to four edits, each applied to the result of the one before.
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        // The position may equal the size, so insertions can also append: "{}" allows 0, 1 and 2.
        // The cases that touch the byte at that position therefore test it first.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(text[at] ^ (1u << (random() % 8)));
            break;
        case 1:
            text.insert(at, tokens[random() % (sizeof tokens / sizeof *tokens)]);
            break;
        case 2:
            if (at < text.size())
                text.erase(at, 1 + random() % 12);
            break;
        case 3:
            // Repeats a run in place: "abc" at 1 with a length of 2 becomes "abcbc".
            if (at < text.size())
                text.insert(at, text.substr(at, 1 + random() % 40));
            break;
        case 4: {
            const std::string& other = corpus[random() % corpus.size()];
            // Joins the head of this text to the tail of a seed; the tail may be empty.
            text = text.substr(0, at) + other.substr(random() % (other.size() + 1));
            break;
        }
        default:
            // Never grows the text, as the position is at most its size.
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(BrushFilesFuzzTest, MutatedBrushFilesKeepTheReadersPromises)
{
    const std::vector<std::string> corpus = readCorpus();
    // Without this floor an empty corpus would reach a remainder by zero in the loop below.
    ASSERT_GE(corpus.size(), 20u);
    // The fixed seed repeats the same edits on every run over the same corpus, so a failure can be
    // reproduced.
    std::minstd_rand0 random(2015);
    for (const std::string& seed : corpus)
        brushdata::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < 3000; ++i) {
        const std::string input = mutate(corpus[random() % corpus.size()], corpus, random);
        brushdata::fuzz::checkInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace
