#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

// The image panel's own bundle, "myrix.bundle" in the main bundle, and its images.
class MYRResources {
public:
    // The main bundle when there is no "myrix.bundle" in it.
    static std::shared_ptr<ns::Bundle> getResourcesBundle();
    static std::string getMYRBundleName() { return "myrix.bundle"; }
    static cg::Image imageNamed(const std::string& name);
    static cg::Image templateImageNamed(const std::string& name);
    // Starts reading the named images of the bundle on worker threads, for an imageNamed of them to come.
    static void prefetchImagesNamed(const std::vector<std::string>& names);
};

namespace myr {

// A keyed text ("$$$/Key=Default") resolved against the image panel's bundle; nil stays nil.
std::optional<std::string> LocalizeZString(const std::optional<std::string>& text);
// The same for a text that is there.
std::string LocalizeZString(const char* text);

} // namespace myr
