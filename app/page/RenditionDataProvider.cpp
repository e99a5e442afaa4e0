#include "app/page/RenditionDataProvider.h"

namespace {
// Set once, on the main thread, when the first canvas is made.
RenditionDataProvider::Maker& renditionDataProviderMaker()
{
    static RenditionDataProvider::Maker m;
    return m;
}
} // namespace

void RenditionDataProvider::setMaker(Maker m)
{
    renditionDataProviderMaker() = std::move(m);
}

std::shared_ptr<RenditionDataProvider>
RenditionDataProvider::createForView(const std::shared_ptr<PageArtworkView>& view)
{
    if (!view || !renditionDataProviderMaker())
        return nullptr;
    return renditionDataProviderMaker()(view);
}
