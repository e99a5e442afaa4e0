/*
 * Feeds randomly damaged copies of a sample page to the SVG and FXG readers, 400 per format, and
 * passes if no call crashes or lets an exception out. seed loads the page, mutate damages a fresh
 * copy of it, and run hands the bytes to the given reader function. An empty seed ends the test,
 * since there would be nothing to damage.
 */
#include "engine/graphics/fuzz/DocumentReaderFuzz.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

std::string seed(const char* name)
{
    std::ifstream in(std::string(PELLOC_SOURCE_DIR "/engine/graphics/fuzz/corpus/") + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Mutations in the manner of a fuzzer: bytes that matter to XML, path data and CSS, flips, cuts and copies.
std::string mutate(std::string input, std::mt19937& random)
{
    static const char kInteresting[] = "<>/='\"&;:#M L C Z(base64)e-9.0x";
    const int edits = 1 + int(random() % 4);
    // A cut at 0 can leave an empty text, and random() % input.size() would then divide by zero.
    for (int i = 0; i < edits && !input.empty(); ++i) {
        const std::size_t at = random() % input.size();
        switch (random() % 5) {
        case 0:
            input[at] = kInteresting[random() % (sizeof kInteresting - 1)];
            break;
        case 1:
            input[at] = char(input[at] ^ (1 << (random() % 8)));
            break;
        case 2:
            input.erase(at, 1 + random() % 8);
            break;
        case 3:
            input.insert(at, input.substr(random() % input.size(), 1 + random() % 16));
            break;
        default:
            input.resize(at);
            break;
        }
    }
    return input;
}

void run(const char* name, void (*read)(const std::uint8_t*, std::size_t))
{
    const std::string original = seed(name);
    ASSERT_FALSE(original.empty());
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int i = 0; i < 400; ++i) {
        const std::string input = mutate(original, random);
        read(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

} // namespace

TEST(DocumentReaderFuzz, SVGReaderSurvivesMutatedPages)
{
    run("page.svg", graphics::fuzz::readSVG);
}

TEST(DocumentReaderFuzz, FXGReaderSurvivesMutatedPages)
{
    run("page.fxg", graphics::fuzz::readFXG);
}
