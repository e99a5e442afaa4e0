#pragma once

#include "engine/artwork/Renditions.h"

#include <functional>
#include <memory>

class PageArtworkView;

// What a page's new rendition is drawn from besides its artwork: the live view's layer groups, when a
// canvas shows the page. The base has none.
class RenditionDataProvider {
public:
    virtual ~RenditionDataProvider() = default;
    // Null when there is no view to take groups from.
    virtual artwork::Renditions::LayerGroupProvider* getViewData() { return nullptr; }
    // Lets the view go; later calls of getViewData answer null.
    virtual void invalidate() {}

    // The canvas's library registers how a provider is made from its view, so code below the canvas can
    // still render the open page with its live layers.
    using Maker = std::function<std::shared_ptr<RenditionDataProvider>(const std::shared_ptr<PageArtworkView>&)>;
    static void setMaker(Maker maker);
    // Null without a view or before a maker is registered.
    static std::shared_ptr<RenditionDataProvider> createForView(const std::shared_ptr<PageArtworkView>& view);
};
