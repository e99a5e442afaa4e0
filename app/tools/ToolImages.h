#pragma once

#include "platform/graphics/Image.h"

#include <string>

// A tool bar image by name from the main bundle; a missing one is logged as "missing image <name>".
cg::Image toolImage(const std::string& name);
