/*
 * Checks a tip's defaults, that its setters chain on the same object, and both edge forms: one
 * constant, one a line through two samples.
 */
#include "engine/operators/swept/TipShape.h"

#include <gtest/gtest.h>

TEST(TipShape, DefaultsChainingAndTheTwoPointEdgeLaw)
{
    renderer::TipShape tip("circle");
    EXPECT_EQ(tip.angle, 0);
    EXPECT_EQ(tip.scale, 1);
    EXPECT_EQ(tip.radius, 16);
    EXPECT_EQ(tip.spread, 0);
    EXPECT_EQ(tip.edge0, 3.4028235e38f);
    EXPECT_EQ(tip.edge1, 3.4028235e38f);
    EXPECT_EQ(tip.rate, 1);
    EXPECT_EQ(tip.gamma, 1);
    EXPECT_EQ(tip.resolution, 2);

    EXPECT_EQ(&tip.setRadius(8).setSpread(0.3f).setEdge(2.0f), &tip);
    EXPECT_EQ(tip.edge0, 2);
    EXPECT_EQ(tip.edge1, 2);
    // The slope is (3 - 1.05) / (8 - 1.5) = 0.3, so the edge at radius 0 is 3 - 8 · 0.3 = 0.6.
    tip.setEdge(1.5f, 1.05f, 8, 3);
    EXPECT_NEAR(tip.edge0, 0.6f, 1e-6);
    EXPECT_NEAR(tip.edge1, 3.0f, 1e-6);
    // The law gives back both samples.
    EXPECT_NEAR(tip.edge0 * (1 - 1.5f / 8) + tip.edge1 * (1.5f / 8), 1.05f, 1e-6);
}
