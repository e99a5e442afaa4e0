/*
 * Loads seed inputs and derives mutated ones from them. Each random choice comes from the caller's
 * generator, so the same generator state, text and corpus give the same result.
 */
#include "platform/foundation/testing/FuzzCorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ns::testing {

std::vector<std::string> readCorpus(const std::string& directory)
{
    std::vector<std::string> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Sorted by content, not by file name, so renaming a seed does not change the order.
    std::sort(corpus.begin(), corpus.end());
    return corpus;
}

std::string mutateInput(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random,
                        std::string_view interesting)
{
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        // The position may equal the size, which lets insertions append; the cases that need an
        // existing byte check for that.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(text[at] ^ (1u << (random() % 8)));
            break;
        case 1:
            if (!interesting.empty())
                text.insert(at, 1, interesting[random() % interesting.size()]);
            break;
        case 2:
            if (at < text.size())
                text.erase(at, 1 + random() % 3);
            break;
        case 3:
            if (at < text.size())
                text.insert(at, text.substr(at, 1 + random() % 8));
            break;
        case 4:
            if (!corpus.empty()) {
                const std::string& other = corpus[random() % corpus.size()];
                // Joins the head of one text to a tail of another: "abcd" cut at 2 with "wxyz"
                // taken from 3 gives "abz". Either part may be empty.
                text = text.substr(0, at) + other.substr(random() % (other.size() + 1));
            }
            break;
        default:
            // The position is at most the size, so this only shortens the text or leaves it.
            text.resize(at);
            break;
        }
    }
    return text;
}

} // namespace ns::testing
