#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace cg {

// The JPEG with one Exif block holding only the orientation (1 to 8), after its JFIF header, in place of any
// Exif block it had; every other segment and the scan as they were. None when the bytes are no JPEG whose
// segments fit in them up to the scan, or the orientation is out of range.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpegWithExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                                                               int orientation);

} // namespace cg
