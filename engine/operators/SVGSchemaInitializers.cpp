/*
 * Ties each medium's shading class to a document name and a codec in the schema it is given. The
 * typeid identifies the shading class, the string is the name paired with it, and the codec is
 * handed over as a unique_ptr, so ownership leaves this code with the call.
 */
#include "engine/operators/SVGSchemaInitializers.h"

#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/documents/ShadingCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"

namespace voruzapelloc {

void PellocSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema schema)
{
    schema.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<graphics::PenShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::PencilShading), "pencil", std::make_unique<graphics::PencilShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::MarkerShading), "marker", std::make_unique<graphics::MarkerShadingCSS>());
}

} // namespace voruzapelloc

namespace voruzaaql {

void AquarellSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema schema)
{
    schema.defineShadingCSS(typeid(shapes::AquarellShading), "aquarell",
                            std::make_unique<graphics::AquarellShadingCSS>());
}

} // namespace voruzaaql

namespace voruzabrushes {

void BrushesSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema schema)
{
    // The name is "ribbon" although the class is BrushesShading; the other media's names follow
    // their classes.
    schema.defineShadingCSS(typeid(shapes::BrushesShading), "ribbon", std::make_unique<graphics::BrushesShadingCSS>());
}

} // namespace voruzabrushes
