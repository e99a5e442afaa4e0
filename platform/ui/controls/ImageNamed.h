#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

namespace ui {

class View;

// The platform's named images. A name is found with or without ".png" and may run through nested bundles
// ("myrix.bundle/eyedropper.png"). At screen scale 2 the "@2x" file comes first, with image scale 2;
// otherwise the plain file at scale 1 (either falls back to the other). A missing name gives a null image.
// Found images are kept by bundle, name and scale until the application's memory warning.
cg::Image imageNamed(const std::string& name);
cg::Image imageNamed(const std::string& name, const std::shared_ptr<ns::Bundle>& bundle);
// Starts reading the named images on worker threads, ahead of a screen that shows them: an imageNamed of one
// of them meanwhile waits for its read instead of reading the file again. Names already kept are skipped.
void prefetchImagesNamed(const std::vector<std::string>& names, const std::shared_ptr<ns::Bundle>& bundle);
// The named picture `image` was got as, looked up again for the main screen's present scale, with the image's
// rendering mode and caps: the other set once the scale has crossed 1. Any other image (not got by name, or
// given another scale or orientation since) comes back as it is, as do all after a memory warning.
[[nodiscard]] cg::Image namedImageForScreenScale(const cg::Image& image);
// After the screen's scale changed: the image views and buttons under `root` show their named pictures for it.
void followScreenScale(View& root);
// Not cached; the scale comes from an "@2x" before the extension. Null when unreadable.
cg::Image imageWithContentsOfFile(const std::string& path);

} // namespace ui
