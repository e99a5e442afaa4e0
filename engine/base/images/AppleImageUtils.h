#pragma once

#include <memory>
#include <string>

namespace cg {
class Image;
}

namespace base {

// Platform image helpers. Here one cg::Image is both the platform image (it carries scale and orientation)
// and the decoded image inside it.
struct AppleImageUtils {
    // Null when the file cannot be read or decoded.
    static std::shared_ptr<const cg::Image> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<const cg::Image> imageWithCGImage(std::shared_ptr<const cg::Image> image);
    static std::shared_ptr<const cg::Image> toCGImage(std::shared_ptr<const cg::Image> image);
};

} // namespace base
