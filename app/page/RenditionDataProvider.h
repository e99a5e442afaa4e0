#pragma once

#include "engine/artwork/Renditions.h"

// What a page's new rendition is drawn from besides its artwork: the live view's layer groups, when a
// canvas shows the page. The base has none.
class RenditionDataProvider {
public:
    virtual ~RenditionDataProvider() = default;
    // Null when there is no view to take groups from.
    virtual artwork::Renditions::LayerGroupProvider* getViewData() { return nullptr; }
    // Lets the view go; later calls of getViewData answer null.
    virtual void invalidate() {}
};
