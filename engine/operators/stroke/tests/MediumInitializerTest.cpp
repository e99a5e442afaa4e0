#include "engine/operators/stroke/MediumInitializer.h"

#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace {

// All that a new medium needs besides its folder: a stroker for its shading, what it keeps per factory and per
// context group, and one registration line, `renderer::registerMedium<TrialMedium>()`.
struct TrialShading {};

class TrialStroker final : public renderer::TexturedContextStroker {
public:
    geom::Box<float> draw(renderer::TexturedContextState&, const shapes::Curve&, const shapes::CurveData&,
                          const shapes::StrokeLayer&, geom::Box<float>& bounds, bool,
                          const renderer::CompositingParameters&) const override
    {
        return bounds;
    }
};

struct TrialMedium {
    static inline int factoriesSeen = 0;
    static inline int groupsSeen = 0;
    static void defineIn(renderer::GPUTargetFactory&) { ++factoriesSeen; }
    static void defineIn(renderer::TexturedContextGroup& group)
    {
        ++groupsSeen;
        base::adopt_ptr<renderer::TexturedContextStroker> stroker(new TrialStroker);
        group.defineStroker(&typeid(TrialShading), stroker);
    }
};

// A compositor keeps nothing per factory.
struct TrialCompositorMedium {
    static inline int groupsSeen = 0;
    static void defineIn(renderer::TexturedContextGroup&) { ++groupsSeen; }
};

TEST(MediumInitializerTest, AMediumRegistersOnceAndFillsEveryFactoryAndContextGroupMadeAfterwards)
{
    {
        renderer::TexturedContextGroup before;
        EXPECT_THROW(before.getStroker(&typeid(TrialShading)), std::range_error);
    }
    renderer::registerMedium<TrialMedium>();
    renderer::registerMedium<TrialMedium>();

    renderer::TexturedContextGroup group;
    EXPECT_NO_THROW(group.getStroker(&typeid(TrialShading)));
    EXPECT_EQ(TrialMedium::groupsSeen, 1);
    // A factory announces itself once its targets are made, with the programs of the bundle.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    ASSERT_TRUE(factory.initialize());
    EXPECT_EQ(TrialMedium::factoriesSeen, 1);
}

TEST(MediumInitializerTest, AMediumWithNothingPerFactoryListensOnlyForContextGroups)
{
    static_assert(renderer::MediumInitializer<TrialMedium>::keepsPerFactory);
    static_assert(!renderer::MediumInitializer<TrialCompositorMedium>::keepsPerFactory);
    renderer::registerMedium<TrialCompositorMedium>();
    renderer::TexturedContextGroup group;
    EXPECT_EQ(TrialCompositorMedium::groupsSeen, 1);
}

} // namespace
