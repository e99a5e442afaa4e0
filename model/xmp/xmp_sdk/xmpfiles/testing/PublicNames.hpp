#pragma once

// ExifTool knows packets only by the public XMP constants, while ours carry the toolkit's own host. These map
// a copy of a file's bytes from our constants to the public ones and back. Inside a wrapped packet the length
// is kept: the difference goes to, or comes from, the padding before the trailer; too little padding throws.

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
