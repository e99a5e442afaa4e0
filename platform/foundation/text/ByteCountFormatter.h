#pragma once

#include <cstdint>
#include <string>

namespace ns {

// Byte counts to text (NSByteCountFormatter) in the memory style: multiples of 1024, the unit chosen by size
// (bytes, KB, MB, GB, TB, PB), adaptive digits (none for bytes and KB, one for MB, two from GB up, trailing
// zeros dropped) in the current locale. Without the unit only the count is written; zero is "0", not a word.
class ByteCountFormatter {
public:
    enum class Units { Included, Omitted };

    explicit ByteCountFormatter(Units units = Units::Included) : units_(units) {}
    std::string stringFromByteCount(std::int64_t byteCount) const;

private:
    Units units_;
};

} // namespace ns
