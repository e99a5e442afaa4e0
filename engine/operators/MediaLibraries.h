#pragma once

// The entry points through which the application makes its drawing media available to the engine. Each
// medium's own registration fills its entry point; until a medium is built here its entry point registers
// what of it exists (pen: its stroker; every medium: its document shading codecs).

namespace voruzapelloc {
// Pen (with its eraser), pencil and marker.
class VoruzaPelloc {
public:
    // The first call wins; later calls do nothing.
    static void require(bool withMinMul);
};

// Registers the media's strokers and compositors for every factory and context group made afterwards.
class PellocRendererInitializer {
public:
    explicit PellocRendererInitializer(bool withMinMul);
};
} // namespace voruzapelloc

namespace voruzabrushes {
// The ribbon brushes.
class VoruzaBrushes {
public:
    static void require();
};
} // namespace voruzabrushes

namespace voruzaaql {
struct Parameters;

// Watercolour, which needs resources of its own.
class VoruzaAquarell {
public:
    // Whether the watercolour bundle is there, asked once per run.
    static bool available();
    static void require();
    static void setParameters(const Parameters& parameters);
    static const Parameters& parameters();
};
} // namespace voruzaaql
