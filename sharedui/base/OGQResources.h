#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

// The shared interface library's own bundle inside the main bundle, its strings and its images.
class OGQResources {
public:
    // The main bundle when the library's bundle is not there.
    static std::shared_ptr<ns::Bundle> resourcesBundle();
    static std::string ogqBundleName() { return "VoruzaCreativeAppSharedLibResources.bundle"; }
    // Null when there is no such image.
    static cg::Image imageNamed(const std::string& name);
    static cg::Image templateImageNamed(const std::string& name);
    // Starts reading the named images of the library's bundle on worker threads, for an imageNamed to come.
    static void prefetchImagesNamed(const std::vector<std::string>& names);
};

// A keyed text ("$$$/Key=Default") resolved against the library's bundle: the table's entry, else the default
// text after the first "=", else the whole text unchanged. Texts that are not keyed come back as they are;
// nil stays nil.
std::optional<std::string> OGQLocalizeZString(const std::optional<std::string>& text);
// The same for a text that is there.
std::string OGQLocalizeZString(const char* text);
