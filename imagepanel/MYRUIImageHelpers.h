#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>

// Named images of a bundle inside the main bundle ("myrix.bundle/<name>"), from the platform's image cache.
class MYRUIImageHelpers {
public:
    // Null when there is no such image; a nil bundle name looks in the main bundle itself.
    static cg::Image imageNamed(const std::string& name, const std::optional<std::string>& bundleName);
    // The same image drawn in the tint of the view that shows it.
    static cg::Image templateImageNamed(const std::string& name, const std::optional<std::string>& bundleName);
    // Each language can have its own badge, so its file name is a keyed text.
    static cg::Image appStoreBadgeImage();
    static std::string myrixBundleName() { return "myrix.bundle"; }
};
