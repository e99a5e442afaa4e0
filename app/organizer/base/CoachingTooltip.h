#pragma once

#include "platform/graphics/AttributedString.h"

#include <string>

// The one attributed text of a one-time tooltip: title, two small gaps, body, two gaps and the
// acknowledgement, white in their fonts. The texts are localisation keys with their defaults.
class CoachingTooltip {
public:
    static cg::AttributedString text(const std::string& title, const std::string& body, const std::string& ok);
    // Every one-time tooltip wraps at this width.
    static constexpr double kWidth = 245;
};
