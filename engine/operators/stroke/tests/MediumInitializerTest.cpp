#include "engine/operators/stroke/MediumInitializer.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FreshProcess.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace {

// All that a new medium needs besides its folder: a stroker that names the shading it draws, what it keeps per
// factory, and one registration line, `renderer::registerMedium<TrialStroker>()`.
struct TrialShading {};

class TrialStroker final : public renderer::TexturedContextStroker {
public:
    using Shading = TrialShading;
    static inline int factoriesSeen = 0;
    static void defineIn(renderer::GPUTargetFactory&) { ++factoriesSeen; }

    geom::Box<float> draw(renderer::TexturedContextState&, const shapes::Curve&, const shapes::CurveData&,
                          const shapes::StrokeLayer&, geom::Box<float>& bounds, bool,
                          const renderer::CompositingParameters&) const override
    {
        return bounds;
    }
};

// A medium that keeps more per context group says so itself.
struct TrialGroupMedium {
    static inline int groupsSeen = 0;
    static void defineIn(renderer::TexturedContextGroup&) { ++groupsSeen; }
};

// A compositor keeps nothing per factory.
struct TrialCompositorMedium {
    static inline int groupsSeen = 0;
    static void defineIn(renderer::TexturedContextGroup&) { ++groupsSeen; }
};

void registerTrialMediaAndFillAGroupAndAFactory()
{
    {
        renderer::TexturedContextGroup before;
        EXPECT_THROW(before.getStroker(&typeid(TrialShading)), std::range_error);
    }
    renderer::registerMedium<TrialStroker>();
    renderer::registerMedium<TrialStroker>();
    renderer::registerMedium<TrialGroupMedium>();
    renderer::registerMedium<TrialGroupMedium>();

    renderer::TexturedContextGroup group;
    EXPECT_NO_THROW(group.getStroker(&typeid(TrialShading)));
    EXPECT_EQ(TrialGroupMedium::groupsSeen, 1);
    // A factory announces itself once its targets are made, with the programs of the bundle.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    ASSERT_TRUE(factory.initialize());
    EXPECT_EQ(TrialStroker::factoriesSeen, 1);
}

// A registration lasts as long as its process and each case counts from the first one, so each runs in a
// process of its own.
TEST(MediumInitializerTest, AMediumRegistersOnceAndFillsEveryFactoryAndContextGroupMadeAfterwards)
{
    ns::testing::inFreshProcess(registerTrialMediaAndFillAGroupAndAFactory);
}

TEST(MediumInitializerTest, AMediumWithNothingPerFactoryListensOnlyForContextGroups)
{
    static_assert(renderer::MediumInitializer<TrialStroker>::keepsPerFactory);
    static_assert(!renderer::MediumInitializer<TrialGroupMedium>::keepsPerFactory);
    static_assert(!renderer::MediumInitializer<TrialCompositorMedium>::keepsPerFactory);
    ns::testing::inFreshProcess([] {
        renderer::registerMedium<TrialCompositorMedium>();
        renderer::TexturedContextGroup group;
        EXPECT_EQ(TrialCompositorMedium::groupsSeen, 1);
    });
}

} // namespace
