#pragma once

#include <cstddef>
#include <string>

namespace ns::testing {

// `length` zero bytes, gzip-compressed as a server sends them: 1 GiB of them takes about 1 MiB.
std::string gzipOfZeros(std::size_t length);

} // namespace ns::testing
