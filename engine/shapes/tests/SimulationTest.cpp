/*
 * Checks a small copy-on-write value made of a time offset and a finished flag, including how it
 * is cut to a tail.
 */
#include "engine/shapes/Simulation.h"

#include <gtest/gtest.h>

using shapes::Simulation;

TEST(Simulation, ConstructionAndEmptiness)
{
    struct Case {
        float offset;
        bool finished;
        bool empty;
    };
    // Empty means offset 0 and not finished; either one alone is enough to make it non-empty.
    for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{0.5f, false, false}}) {
        const Simulation s(c.offset, c.finished);
        EXPECT_EQ(s.empty(), c.empty);
        EXPECT_EQ(s.timeOffset(), c.offset);
        EXPECT_EQ(s.finished(), c.finished);
    }

    Simulation grown;
    grown.addTimeOffset(0.1f);
    EXPECT_FALSE(grown.empty());
    EXPECT_EQ(grown.timeOffset(), 0.1f);
    EXPECT_FALSE(grown.finished());
}

TEST(Simulation, CopiesShareUntilChanged)
{
    Simulation original(1, false);
    Simulation copy = original;
    EXPECT_TRUE(copy.sharesDataWith(original));
    // This first change must detach the copy, so the later 1 + 0.5 = 1.5 stays out of the
    // original.
    copy.setFinished(true);
    EXPECT_FALSE(original.finished());
    EXPECT_TRUE(copy.finished());
    copy.addTimeOffset(0.5f);
    EXPECT_EQ(original.timeOffset(), 1.0f);
    EXPECT_EQ(copy.timeOffset(), 1.5f);
}

TEST(Simulation, Tail)
{
    const Simulation s(5, true);
    Simulation shared, shifted, ofEmpty;
    s.tail(shared, 0);
    EXPECT_TRUE(shared.sharesDataWith(s));
    // The tail starts 2 later, so 5 - 2 = 3 remains, and the finished flag is carried over.
    s.tail(shifted, 2);
    EXPECT_FALSE(shifted.sharesDataWith(s));
    EXPECT_EQ(shifted.timeOffset(), 3.0f);
    EXPECT_TRUE(shifted.finished());
    EXPECT_EQ(s.timeOffset(), 5.0f);
    // An empty simulation stays empty instead of getting an offset of -2.
    Simulation().tail(ofEmpty, 2);
    EXPECT_TRUE(ofEmpty.empty());
}
