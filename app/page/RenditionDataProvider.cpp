#include "app/page/RenditionDataProvider.h"

namespace {
// Set once, on the main thread, when the first canvas is made.
RenditionDataProvider::Maker& maker()
{
    static RenditionDataProvider::Maker m;
    return m;
}
} // namespace

void RenditionDataProvider::setMaker(Maker m)
{
    maker() = std::move(m);
}

std::shared_ptr<RenditionDataProvider>
RenditionDataProvider::createForView(const std::shared_ptr<PageArtworkView>& view)
{
    if (!view || !maker())
        return nullptr;
    return maker()(view);
}
