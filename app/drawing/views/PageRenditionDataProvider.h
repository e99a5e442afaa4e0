/*
 * Declares a rendition data provider whose hold on the view can end early through invalidate or at
 * the latest with its destruction.
 */
#pragma once

#include "app/page/RenditionDataProvider.h"
#include "engine/artwork/ZintelConfiguration.h"

#include <memory>

class PageArtworkView;
namespace view {
class LayeredViewSource;
}

// Lends a rendition the canvas's layer groups, keeping the view's rendition lock while it holds the view.
class PageRenditionDataProvider : public RenditionDataProvider {
public:
    static std::shared_ptr<PageRenditionDataProvider> initWithView(std::shared_ptr<PageArtworkView> view,
                                                                   const view::LayeredViewSource& strategy);
    PageRenditionDataProvider(std::shared_ptr<PageArtworkView> view, const view::LayeredViewSource& strategy);
    ~PageRenditionDataProvider() override;
    // A copy would hold the view without having taken the lock, and would then release it once too
    // often.
    PageRenditionDataProvider(const PageRenditionDataProvider&) = delete;
    PageRenditionDataProvider& operator=(const PageRenditionDataProvider&) = delete;

    const std::shared_ptr<PageArtworkView>& view() const { return view_; }
    // Null once the provider has been invalidated.
    artwork::Renditions::LayerGroupProvider* getViewData() override;
    void invalidate() override;

private:
    // Null after invalidate; while set, it also keeps the source behind groupProvider_ alive.
    std::shared_ptr<PageArtworkView> view_;
    artwork::ZintelConfiguration::LayerGroupProvider groupProvider_;
};
