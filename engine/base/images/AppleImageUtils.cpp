/*
 * Loads an image file through AppleImageDataProvider, answering an empty path with null before a
 * provider is made; the two conversions return the pointer they are given, so the image is shared.
 */
#include "engine/base/images/AppleImageUtils.h"

#include "engine/base/images/AppleImageDataProvider.h"

#include "platform/graphics/Image.h"

namespace base {

std::shared_ptr<const cg::Image> AppleImageUtils::imageWithContentsOfFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    return AppleImageDataProvider().createImage(path);
}

std::shared_ptr<const cg::Image> AppleImageUtils::imageWithCGImage(std::shared_ptr<const cg::Image> image)
{
    return image;
}

std::shared_ptr<const cg::Image> AppleImageUtils::toCGImage(std::shared_ptr<const cg::Image> image)
{
    return image;
}

} // namespace base
