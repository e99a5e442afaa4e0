/*
 * Checks that each medium's initializer teaches a schema to write its shadings, by class name for
 * pen, pencil and marker and as CSS for the other two.
 */
#include "engine/operators/SVGSchemaInitializers.h"

#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/xml/XMLCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"

#include <gtest/gtest.h>

TEST(SVGSchemaInitializers, EachMediumRegistersItsShadingCodec)
{
    graphics::GraphicsSVGSchema schema;
    // Asked before any initializer has run: the empty name shows that "pen" below comes from the
    // registration.
    EXPECT_EQ(schema.classForShading(shapes::PenShading()), "");
    voruzapelloc::PellocSVGSchemaInitializer::initialize(schema);
    voruzaaql::AquarellSVGSchemaInitializer::initialize(schema);
    voruzabrushes::BrushesSVGSchemaInitializer::initialize(schema);
    EXPECT_EQ(schema.classForShading(shapes::PenShading()), "pen");
    EXPECT_EQ(schema.classForShading(shapes::PencilShading()), "pencil");
    EXPECT_EQ(schema.classForShading(shapes::MarkerShading(1)), "marker1");
    for (const shapes::Shading& s :
         {shapes::Shading(shapes::AquarellShading()), shapes::Shading(shapes::BrushesShading("G", ""))}) {
        // A new producer for each shading, so output from the first cannot let the second pass.
        graphics::xml::CSSProducer css;
        schema.cssForShading(s, css);
        EXPECT_FALSE(css.empty());
    }
}
