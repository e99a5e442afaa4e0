#pragma once

// ExifTool knows packets only by the public XMP constants, while ours carry the toolkit's own host. These map
// a copy of a file's bytes from our constants to the public ones and back. Inside a wrapped packet the length
// is kept: the difference goes to, or comes from, the padding before the trailer; too little padding throws. A
// JPEG's XMP segments are rebuilt whole instead: new lengths, and for extended XMP a new GUID (the MD5 of the
// mapped text) with the matching xmpNote:HasExtendedXMP.

#include <stdexcept>
#include <string>

namespace xmpfiles::testing {

class PaddingTooSmall : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ToPublicNames(const std::string& bytes);
std::string FromPublicNames(const std::string& bytes);

} // namespace xmpfiles::testing
