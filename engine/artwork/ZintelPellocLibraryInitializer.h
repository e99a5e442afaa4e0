#pragma once

#include <functional>

namespace artwork {

// Makes sure the engine libraries the application draws with are registered before the first document is
// built. The application keeps one instance, built with true at program start.
class ZintelPellocLibraryInitializer {
public:
    // Requires the textured context, the ribbon-brush medium and the pen, pencil and marker media.
    explicit ZintelPellocLibraryInitializer(bool withMinMul);

    // Requires watercolour when its resources are there; otherwise watercolour stays absent.
    static void requireAquarell();
    // The first call initialises the textured context (the GPU targets); later calls do nothing. Answers
    // whether the GPU targets are whole, so a failed start is not taken for success.
    static bool initializePellocLibrary();

    // The media's slots may be filled after the launch's first screen: their stamp tables and paper textures
    // cost more than the rest of a launch, and nothing draws with them before a page is read. The filling
    // waits here until runDeferredConfiguration; an empty function drops one that waits. Main thread.
    static void deferConfiguration(std::function<void()> configure);
    // Runs the filling that waits, once; does nothing when none waits. Called before a page is read and
    // after the launch has ended.
    static void runDeferredConfiguration();
};

} // namespace artwork
