// Apart from the rest of Image, so that a program that only makes images from other sources (a document
// reader given its images by its factory) links no image decoders and loads none of their libraries.
#include "engine/shapes/AppleImageProvider.h"
#include "engine/shapes/Image.h"

namespace shapes {

Image Image::createFromFile(const std::string& path, const std::string& url)
{
    return AppleImageProvider::createFromFile(path, url);
}

} // namespace shapes
