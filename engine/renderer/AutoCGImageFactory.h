#pragma once

#include "platform/graphics/Image.h"

#include <memory>

namespace renderer {

// An RGBA buffer (R, G, B, A bytes, premultiplied) to fill, handed out as an image afterwards.
class AutoCGImageFactory {
public:
    AutoCGImageFactory() = default;
    AutoCGImageFactory(const AutoCGImageFactory&) = delete;
    AutoCGImageFactory& operator=(const AutoCGImageFactory&) = delete;

    // Throws std::bad_alloc when the image cannot be made.
    void create(unsigned long width, unsigned long height);
    // Null before `create` and after `release`.
    unsigned char* data() { return data_; }
    // The image, now the caller's; null when none is held.
    std::shared_ptr<const cg::Image> release();

private:
    cg::Image image_;
    unsigned char* data_ = nullptr;
};

} // namespace renderer
