#pragma once

#include "platform/graphics/Image.h"

#include <memory>

namespace ui {
class ImageView;
}

// The fade of an image that a cell's record got in the background, for every list the image cache feeds. Main
// thread.
class TWKViewAnimations {
public:
    // Only when both records are the same object (the cell still shows the one the image was loaded for) and
    // the view does not show this very image yet: the image at alpha 0, eased in to 1 over half a second.
    static void fadeInImageIfNeeded(const cg::Image& image, const std::shared_ptr<ui::ImageView>& imageView,
                                    const void* asset1, const void* asset2);
};
