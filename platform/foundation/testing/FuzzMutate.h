#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ns::testing {

// One to four mutations of a seed, the suite's stand-in for a fuzzer's: bit flips, insertions of bytes
// that matter to the reader (`interesting`), deletions, duplicated slices, splices with another seed of
// the corpus, and cuts. Deterministic for a given generator state.
std::string mutate(std::string text, const std::vector<std::string>& corpus, std::minstd_rand0& random,
                   std::string_view interesting);

} // namespace ns::testing
