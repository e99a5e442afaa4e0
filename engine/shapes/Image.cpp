/*
 * Asks the provider for an image's size and hands out placeholder images.
 */
#include "engine/shapes/Image.h"

#include "engine/shapes/PlaceholderImageProvider.h"

namespace shapes {

std::int64_t ImageProvider::_nextUid = 0;

Image::Image(ImageProvider* provider) : provider_(provider) {}

float Image::width() const
{
    return provider_->width();
}

float Image::height() const
{
    return provider_->height();
}

Image PlaceholderImageProvider::create(const std::string& url, float width, float height)
{
    // The constructor is private, so make_shared could not call it; the handle takes ownership.
    return Image(new PlaceholderImageProvider(url, width, height));
}

} // namespace shapes
