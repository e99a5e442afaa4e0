#include "engine/artwork/ZintelPellocLibraryInitializer.h"

#include "engine/operators/MediaLibraries.h"
#include "engine/renderer/TexturedContext.h"

#include <mutex>

namespace artwork {

ZintelPellocLibraryInitializer::ZintelPellocLibraryInitializer(bool withMinMul)
{
    renderer::TexturedContext::require();
    voruzabrushes::VoruzaBrushes::require();
    voruzapelloc::VoruzaPelloc::require(withMinMul);
}

void ZintelPellocLibraryInitializer::requireAquarell()
{
    if (voruzaaql::VoruzaAquarell::available()) {
        voruzaaql::VoruzaAquarell::require();
    }
}

bool ZintelPellocLibraryInitializer::initializePellocLibrary()
{
    static std::once_flag once;
    static bool initialized = false;
    std::call_once(once, [] { initialized = renderer::TexturedContext::initialize(); });
    return initialized;
}

} // namespace artwork
