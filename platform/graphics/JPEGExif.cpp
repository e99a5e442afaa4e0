/*
 * Changes a JPEG's stated orientation without decoding it: the marker segments are walked in order
 * and copied, a fresh Exif segment is slipped in, the old one is dropped, and everything from the
 * start of scan on is appended untouched. The result grows in its own vector, so the input stays
 * as it was.
 */
#include "platform/graphics/JPEGExif.h"

#include <algorithm>

namespace cg {

namespace {

// Exif orientation in a big-endian TIFF block: one IFD with the one tag.
std::vector<std::uint8_t> exifOrientationSegment(int orientation)
{
    const std::uint8_t o = std::uint8_t(orientation);
    // The length 0x22 is 34: 2 for itself, 6 for the Exif name, 8 of TIFF header, 2 of entry
    // count, 12 for the entry and 4 for the next directory's offset.
    return {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i', 'f', 0, 0, 'M',  'M', 0x00, 0x2A, 0, 0, 0, 8,
            0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0,   0,   0, 1, 0x00, o,   0,    0,    0, 0, 0, 0};
}

} // namespace

std::optional<std::vector<std::uint8_t>> jpegWithExifOrientation(const std::vector<std::uint8_t>& in, int orientation)
{
    if (orientation < 1 || orientation > 8 || in.size() < 4 || in[0] != 0xFF || in[1] != 0xD8)
        return std::nullopt;
    std::vector<std::uint8_t> out{0xFF, 0xD8};
    std::size_t i = 2;
    bool placed = false;
    while (i + 4 <= in.size() && in[i] == 0xFF) {
        const std::uint8_t marker = in[i + 1];
        // The JFIF header stays first; the orientation goes right after it.
        if (!placed && marker != 0xE0) {
            const auto segment = exifOrientationSegment(orientation);
            out.insert(out.end(), segment.begin(), segment.end());
            placed = true;
        }
        if (marker == 0xDA)
            break;
        // The length counts its own two bytes but not the marker: 0x0010 puts the next marker at i
        // + 18.
        const std::size_t length = std::size_t(in[i + 2]) << 8 | in[i + 3];
        if (length < 2 || i + 2 + length > in.size())
            return std::nullopt;
        // APP1 also carries XMP, so the name is compared; other APP1 segments are kept.
        const bool oldExif = marker == 0xE1 && length >= 8 &&
                             std::equal(in.begin() + long(i) + 4, in.begin() + long(i) + 10, "Exif\0\0");
        if (!oldExif)
            out.insert(out.end(), in.begin() + long(i), in.begin() + long(i + 2 + length));
        i += 2 + length;
    }
    if (!placed || i + 1 >= in.size() || in[i] != 0xFF || in[i + 1] != 0xDA)
        return std::nullopt;
    out.insert(out.end(), in.begin() + long(i), in.end());
    return out;
}

} // namespace cg
