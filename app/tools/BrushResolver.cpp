#include "app/tools/BrushResolver.h"

#include "brushdata/BrushesManager.h"
#include "platform/foundation/urls/URL.h"

void BrushResolver::parametersForBrush(BrushEngine::Parameters& parameters, const shapes::BrushesShading& shading)
{
    const std::string& path = shading.definition();
    if (path.empty())
        return;
    auto library = BrushesManager::instance();
    if (!library)
        return;
    // The GUID it answers is not needed: the shading already names the brush.
    (void)library->setParamsFromURL(parameters, ns::URL::fileURLWithPath(path));
}
