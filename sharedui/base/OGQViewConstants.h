#pragma once

#include "kit/utils/TWKLibraryViewConstants.h"
#include "platform/graphics/Geometry.h"

// The shared interface library's fonts, colours and metrics.
class OGQViewConstants : public TWKLibraryViewConstants {
public:
    // The main screen's bounds turned by the status bar: the shorter side across in portrait, else the longer.
    static cg::Rect appFrame();
    static cg::Color cellBorderColor();
    static unsigned long maxProjectNameLength() { return 200; }
};
