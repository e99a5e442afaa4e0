#pragma once

#include <string>
#include <vector>

namespace ns::testing {

// Every file of a fuzz target's seed folder, in a stable order (directory order is not), so the suite's
// short mutation runs replay the same inputs on every machine.
std::vector<std::string> readCorpus(const std::string& directory);

} // namespace ns::testing
