/*
 * Allocates a premultiplied RGBA image, lends out its bytes for filling, then gives the image
 * away; `data` turns null at that hand-over.
 */
#include "engine/renderer/AutoCGImageFactory.h"

#include <new>

namespace renderer {

void AutoCGImageFactory::create(unsigned long width, unsigned long height)
{
    try {
        // The dimensions are checked as unsigned long, before the narrowing to int.
        cg::checkImageDimensions(width, height);
        image_ = cg::Image::create(int(width), int(height), cg::PixelFormat::RGBA8Premultiplied);
    } catch (const cg::ImageError&) {
        throw std::bad_alloc();
    }
    data_ = image_.mutableData();
}

std::shared_ptr<const cg::Image> AutoCGImageFactory::release()
{
    if (image_.isNull()) {
        return nullptr;
    }
    data_ = nullptr;
    auto image = std::make_shared<const cg::Image>(std::move(image_));
    image_ = cg::Image();
    return image;
}

} // namespace renderer
