#pragma once

#include <memory>

namespace renderer {
struct PencilParameters;
struct PenParameters;
struct EraserParameters;
struct MarkerParameters;
} // namespace renderer
namespace voruzaaql {
struct Parameters;
}

// Where the media configuration lands: the engine's slot configuration functions, or a recording
// double in tests, since the engine keeps no readable copy of what a slot was given.
class MediaConfigurationTarget {
public:
    virtual ~MediaConfigurationTarget() = default;
    // The drawing media register with the GPU targets to come: a target started before a registration is not
    // served by it. Once per process; later calls do nothing.
    virtual void registerMedia() = 0;
    // And the watercolour medium, when its resources are present.
    virtual void requireWatercolor() = 0;
    // Starts the GPU targets (registering the media first if that has not happened); false when they could not be
    // made: the slots are then left alone.
    virtual bool initializeLibrary() = 0;
    virtual void configurePencil(int slot, const renderer::PencilParameters& parameters) = 0;
    virtual void configurePen(int slot, const renderer::PenParameters& parameters) = 0;
    virtual void configureEraser(int slot, const renderer::EraserParameters& parameters) = 0;
    virtual void configureMarker(int slot, const renderer::MarkerParameters& parameters) = 0;
    virtual void registerBrushResolver() = 0;
    virtual void setWatercolorParameters(const voruzaaql::Parameters& parameters) = 0;

    // The engine's by default; null puts it back.
    static std::shared_ptr<MediaConfigurationTarget> current();
    static void setCurrent(std::shared_ptr<MediaConfigurationTarget> target);
};

// When the media's slots are filled: now, or when first needed (before the first page is read or the tour's drawing
// page comes on screen, whichever comes first: artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration).
enum class MediaSlotFilling { Now, BeforeFirstUse };

// Starts the GPU targets and fills the drawing media's slots from the current application settings, each from
// the engine's default for that slot. Runs at launch (filling before first use) and on every return to the
// foreground (filling now, which drops a filling that waits). Filling before first use also leaves the GPU targets
// to that first use, or to startPellocLibraryAfterNextFrame. Main thread.
void preparePellocLibrary(MediaSlotFilling filling = MediaSlotFilling::Now);

// Once the next frame has been presented (the window's, or the run loop's frame time without a window), starts the
// GPU targets unless a first use has already: nothing on the first screen draws with them, and the first page
// then finds them made. The slots still wait for their first use. Main thread; a second call while one waits does
// nothing.
void startPellocLibraryAfterNextFrame();
