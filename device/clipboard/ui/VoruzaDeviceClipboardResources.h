#pragma once

#include "platform/graphics/Image.h"

#include <string>

// The clipboard's texts and images, from the device kit's bundle: a missing key shows as the key itself, a
// missing image is null.
std::string clipboardText(const std::string& key);
// The key's text as a format with one string, the connected pen's short model name.
std::string clipboardTextWithPenName(const std::string& key);
cg::Image clipboardImage(const std::string& name);
