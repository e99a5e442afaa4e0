#include "engine/operators/GeometricQuery.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/PlaceholderImageProvider.h"

#include <gtest/gtest.h>

TEST(GeometricQuery, FindsTheTopmostImageUnderTheBox)
{
    auto root = graphics::Group::create(nullptr);
    auto stroke = graphics::FigureGraphic::create(nullptr);
    root->addChild(*stroke);
    EXPECT_EQ(operators::GeometricQuery::findImageIntersectingBox(*root, {0, 10, 0, 10}), nullptr);

    auto picture = [&](float tx) {
        auto g = graphics::ImageGraphic::create(nullptr);
        g->setImage(shapes::PlaceholderImageProvider::create("p", 100, 100));
        g->setTransform({1, 0, 0, 1, tx, 0});
        root->addChild(*g);
        return g;
    };
    auto lower = picture(0), upper = picture(50);
    EXPECT_EQ(operators::GeometricQuery::findImageIntersectingBox(*root, {60, 70, 10, 20}), upper.get());
    EXPECT_EQ(operators::GeometricQuery::findImageIntersectingBox(*root, {10, 20, 10, 20}), lower.get());
    // Touching edges count.
    EXPECT_EQ(operators::GeometricQuery::findImageIntersectingBox(*root, {150, 160, 10, 20}), upper.get());
    EXPECT_EQ(operators::GeometricQuery::findImageIntersectingBox(*root, {151, 160, 10, 20}), nullptr);
}
