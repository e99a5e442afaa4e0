#pragma once

#include "platform/graphics/Geometry.h"

// The community grid's layout, by the device's idiom (the pad's when it is a pad). Main thread.
class OGQCommunityConstants {
public:
    static cg::Size galleryProjectImageSize() { return {218, 202}; }
    // On a phone a row as wide as the screen less 24 points, 0.38 of that high.
    static cg::Size galleryProjectCollectionItemSize();
    static double galleryProjectCollectionInteritemSpacing();
    static double galleryProjectCollectionLineSpacing();
    static cg::EdgeInsets galleryProjectCollectionInset();
};
