#pragma once

#include "platform/graphics/Image.h"

#include <memory>

namespace ui {
class ImageView;
}

// The fade-in of an image that arrived after its cell was shown. Main thread only.
class ViewAnimations {
public:
    // Only while the cell still shows the asset the image was loaded for (the same object), and only once
    // per image.
    static void fadeInImageIfNeeded(const cg::Image& image, const std::shared_ptr<ui::ImageView>& imageView,
                                    const void* asset1, const void* asset2);
};
