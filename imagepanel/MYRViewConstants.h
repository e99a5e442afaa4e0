#pragma once

#include "kit/utils/TWKLibraryViewConstants.h"
#include "platform/graphics/Geometry.h"

// The image panel's fonts, colours and metrics.
class MYRViewConstants : public TWKLibraryViewConstants {
public:
    // The main screen's bounds, the longer side across on a pad and the shorter on a phone.
    static cg::Rect appFrame();
};
