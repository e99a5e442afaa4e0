#pragma once

namespace graphics {
class GraphicsSVGSchema;
}

// The media's document shading codecs, registered once per process when each medium is first required.
namespace voruzapelloc {
struct PellocSVGSchemaInitializer {
    // Pen, pencil and marker.
    static void initialize(graphics::GraphicsSVGSchema schema);
};
} // namespace voruzapelloc

namespace voruzaaql {
struct AquarellSVGSchemaInitializer {
    static void initialize(graphics::GraphicsSVGSchema schema);
};
} // namespace voruzaaql

namespace voruzabrushes {
struct BrushesSVGSchemaInitializer {
    static void initialize(graphics::GraphicsSVGSchema schema);
};
} // namespace voruzabrushes
