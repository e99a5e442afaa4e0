#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>
#include <vector>

// Named images of a bundle inside the main bundle ("<bundle>/<name>"), from the platform's image cache.
class OGQUIImageHelpers {
public:
    // Null when there is no such image; a nil bundle name looks in the main bundle itself.
    static cg::Image imageNamed(const std::string& name, const std::optional<std::string>& bundleName);
    // The same image drawn in the tint of the view that shows it.
    static cg::Image templateImageNamed(const std::string& name, const std::optional<std::string>& bundleName);
    // Starts reading the named images on worker threads, for an imageNamed of them to come.
    static void prefetchImagesNamed(const std::vector<std::string>& names,
                                    const std::optional<std::string>& bundleName);
};
