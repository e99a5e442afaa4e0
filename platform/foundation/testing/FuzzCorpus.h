#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ns::testing {

// Every file of a fuzz target's seed folder, in a stable order (directory order is not), so the suite's
// short mutation runs replay the same inputs on every machine.
std::vector<std::string> readCorpus(const std::string& directory);

// One to four mutations of the kinds a fuzzer makes: bit flips, inserted bytes from `interesting` (the
// format's own punctuation), deletions, duplicated slices, splices with another corpus entry, and cuts.
std::string mutateInput(std::string input, const std::vector<std::string>& corpus, std::minstd_rand0& random,
                        std::string_view interesting);

} // namespace ns::testing
