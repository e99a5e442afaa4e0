#include "engine/artwork/ZintelPellocLibraryInitializer.h"

#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/ConstantShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <typeinfo>

// What the application's start-up relies on: after the initializer, documents read and write the media's
// shadings, new context groups have their strokers, and the GPU targets come up once.
TEST(ZintelPellocLibraryInitializer, RegistersTheMediaBeforeTheFirstDocument)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    const artwork::ZintelPellocLibraryInitializer initializer(true);
    const artwork::ZintelPellocLibraryInitializer again(false); // later calls change nothing

    const auto schema = graphics::GraphicsSVGSchema::instance();
    EXPECT_EQ(schema.classForShading(shapes::PenShading()), "pen");
    EXPECT_EQ(schema.classForShading(shapes::PencilShading()), "pencil");
    // Markers get one style class per variant: "marker0" and so on.
    EXPECT_EQ(schema.classForShading(shapes::MarkerShading()).rfind("marker", 0), 0u);

    renderer::TexturedContextGroup group;
    EXPECT_NO_THROW(group.getStroker(&typeid(shapes::PenShading)));
    EXPECT_NO_THROW(group.getStroker(&typeid(shapes::ConstantShading)));

    // The watercolour bundle is among the resources: its medium comes in for groups made from now on.
    artwork::ZintelPellocLibraryInitializer::requireAquarell();
    renderer::TexturedContextGroup later;
    EXPECT_NO_THROW(later.getStroker(&typeid(shapes::AquarellShading)));

    EXPECT_TRUE(artwork::ZintelPellocLibraryInitializer::initializePellocLibrary());
    EXPECT_TRUE(artwork::ZintelPellocLibraryInitializer::initializePellocLibrary());
    EXPECT_TRUE(renderer::GPUTargetFactory::instance().initialize());
}
