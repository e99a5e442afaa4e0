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
    std::sort(corpus.begin(), corpus.end());
    return corpus;
}

} // namespace ns::testing
