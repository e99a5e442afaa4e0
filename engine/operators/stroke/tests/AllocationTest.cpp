// Counts heap allocations in this test program, so a test can show that the per-sample paths allocate nothing
// once a stroke has warmed the lists up.

#include "engine/operators/stroke/DynamicStrokeGenerator.h"
#include "engine/operators/stroke/MediaStrokeInterpreter.h"
#include "engine/shapes/Curve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocationCount{0};
}

// Replaces the global form for the whole program, so containers in the code under test are counted
// as well; the default array form forwards here too.
void* operator new(std::size_t size)
{
    // malloc(0) may return null, which must not be taken for exhausted memory, as operator new
    // owes a non-null pointer even for size 0.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

// Compilers may call the sized form instead, so it too has to match the malloc above.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using operators::DynamicStrokeGenerator;
using operators::inputfilters::PointSample;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

// Discards what the generator sends, so no storage of the receiver's own enters the count.
struct NullReceiver final : PointSample::Receiver {
    void moveTo(const PointSample&) override {}
    bool lineTo(const PointSample&) override { return false; }
    bool curveTo(const PointSample&, const V2*) override { return true; }
    void endSamples() override {}
    void rewind(int) override {}
};

struct PlainDynamics final : DynamicStrokeGenerator::Dynamics {
    float rampSampling(float, float length) override { return length; }
    void apply(float, float, V3&) override {}
    bool tailRewind() override { return true; }
    float tailSampling(float length) override { return length * 0.125f; }
    void applyTail(float, float, V3&) override {}
    void applyDot(V3&) override {}
    void patchJoin(const V2&, const V2&, const V2&, const V3&, shapes::Curve&, shapes::CurveData&) override {}
};

} // namespace

// Draws the same stroke twice with one generator: the first may grow its lists, the second must
// fit in what they kept. The first count is only printed on failure, since it depends on how the
// lists grow.
TEST(Allocation, GeneratorSamplesAllocateNothingOnceTheListsAreWarm)
{
    const operators::MediaStrokeInterpreter::FilterParams p;
    for (bool uTurns : {false, true}) {
        DynamicStrokeGenerator g;
        NullReceiver receiver;
        PlainDynamics dynamics;
        g.setOutput(&receiver);
        g.setDynamics(&dynamics);
        g.setFilter(p.mass, p.massBoost, p.boostSpeedRatio, 1, p.speedSmoothing, p.frequencyExponent);
        if (uTurns)
            g.setCurvatureLimit(0, 4, 0.5f, 20, 0.5f);
        g.setStartDuration(0.2f, 60);
        g.setEndMomentum(0.5f);
        long perStroke[2];
        for (long& count : perStroke) {
            double t = 0;
            g.begin({0, 0}, t, {2, 0.5f, -1});
            // Counting starts after `begin` and stops before `end`, so just the 2000 `addPoint`
            // calls are measured.
            const long before = allocationCount.load();
            for (int i = 1; i <= 2000; ++i)
                g.addPoint({float(i), 20 * std::sin(float(i) / 30)}, t += 0.01, {2, 0.5f, -1});
            count = allocationCount.load() - before;
            g.end(t + 0.01);
        }
        EXPECT_EQ(perStroke[1], 0) << "U-turn detection " << uTurns << "; first stroke " << perStroke[0];
    }
}
