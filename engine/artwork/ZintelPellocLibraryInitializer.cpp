/*
 * Registers the drawing media, starts the textured context once and holds at most one postponed
 * configuration function until someone asks for it to run.
 */
#include "engine/artwork/ZintelPellocLibraryInitializer.h"

#include "engine/operators/MediaLibraries.h"
#include "engine/renderer/textured/TexturedContext.h"

#include <mutex>
#include <utility>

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
    // The result is kept even when it is false, so a failed start is not tried again; only an
    // exception would leave the flag open for another attempt.
    std::call_once(once, [] { initialized = renderer::TexturedContext::initialize(); });
    return initialized;
}

namespace {

std::function<void()>& deferredSlotFilling()
{
    // Built on first use, so the slot exists however early a caller reaches it.
    static std::function<void()> configure;
    return configure;
}

} // namespace

void ZintelPellocLibraryInitializer::deferConfiguration(std::function<void()> configure)
{
    // A function already waiting is replaced without being run.
    deferredSlotFilling() = std::move(configure);
}

void ZintelPellocLibraryInitializer::runDeferredConfiguration()
{
    // Taken first: the filling may reach code that asks again.
    if (auto configure = std::exchange(deferredSlotFilling(), nullptr))
        configure();
}

} // namespace artwork
