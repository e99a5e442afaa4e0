#pragma once

#include <string>

// The one-image page of an animated picture at a size: the size cut to whole points toward zero, the path
// HTML-escaped and quoted as the image's source so that no path can start markup of its own.
[[nodiscard]] std::string GXAnimatedImagePage(const std::string& path, double width, double height);
