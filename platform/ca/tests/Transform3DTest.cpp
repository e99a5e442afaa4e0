#include "platform/ca/Layer.h"
#include "platform/ca/Transform3D.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ca;

namespace {
void expectPoint(cg::Point got, cg::Point want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

void expectNear(const Transform3D& a, const Transform3D& b)
{
    const double* x = &a.m11;
    const double* y = &b.m11;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(x[i], y[i], 1e-9) << "entry " << i;
    }
}
} // namespace

TEST(Transform3DTest, CompositionOrderRotationInversionAndPerspective)
{
    const double pi = std::numbers::pi;
    // The platform's order: translate/scale/rotate act before the transform they modify; concat(a, b) is a then b.
    expectPoint(Transform3D::makeScale(2, 2, 1).translate(10, 0, 0).apply({1, 0}), {22, 0});
    expectPoint(Transform3D::makeTranslation(10, 0, 0).concat(Transform3D::makeScale(2, 2, 1)).apply({1, 0}), {22, 0});
    expectPoint(Transform3D::makeTranslation(10, 0, 0).scale(2, 2, 1).apply({1, 0}), {12, 0});

    // About z it is the plane rotation; about another axis it leaves the plane.
    auto z = Transform3D::makeRotation(pi / 2, 0, 0, 1);
    EXPECT_TRUE(z.isAffine());
    auto a = z.affineTransform(), r = cg::AffineTransform::rotation(pi / 2);
    EXPECT_NEAR(a.a, r.a, 1e-12);
    EXPECT_NEAR(a.b, r.b, 1e-12);
    EXPECT_NEAR(a.c, r.c, 1e-12);
    EXPECT_NEAR(a.d, r.d, 1e-12);
    auto y = Transform3D::makeRotation(pi / 3, 0, 1, 0);
    EXPECT_FALSE(y.isAffine());
    expectPoint(y.apply({2, 5}), {1, 5}); // x shrinks by cos 60 degrees
    EXPECT_TRUE(Transform3D::makeRotation(1, 0, 0, 0).isIdentity());

    // Perspective as the 3-D set-up of a card: m34 = -1/650, then scale and rotation.
    Transform3D perspective;
    perspective.m34 = -1.0 / 650;
    auto card = perspective.scale(1.5, 1.5, 1).rotate(0.4, 0, 1, 0);
    expectNear(card.concat(card.inverted()), Transform3D::identity());
    auto singular = Transform3D::makeScale(0, 1, 1);
    EXPECT_EQ(singular.inverted(), singular) << "no inverse: unchanged";

    Transform3D projective;
    projective.m24 = 0.001;
    projective.m41 = 5;
    expectPoint(projective.apply({100, 200}), {105 / 1.2, 200 / 1.2});
}

TEST(Transform3DTest, LayersKeepPerspectiveForPointsAndDrawTheirPlanePart)
{
    auto root = Layer::create();
    root->setFrame({0, 0, 200, 200});
    auto layer = Layer::create();
    layer->setFrame({50, 50, 100, 100});
    root->addSublayer(layer);

    layer->setTransform(Transform3D::makeRotation(std::numbers::pi / 2, 0, 0, 1));
    auto turned = cg::AffineTransform::rotation(std::numbers::pi / 2);
    EXPECT_NEAR(layer->affineTransform().b, turned.b, 1e-12);

    Transform3D tilt;
    tilt.m34 = -1.0 / 500;
    tilt = tilt.rotate(0.5, 1, 0, 0);
    layer->setTransform(tilt);
    for (cg::Point p : {cg::Point{10, 10}, cg::Point{90, 20}, cg::Point{50, 95}}) {
        cg::Point inRoot = layer->convertPointToLayer(p, root.get());
        expectPoint(layer->convertPointFromLayer(inRoot, root.get()), p);
        EXPECT_EQ(root->hitTest(inRoot), layer.get());
    }
    // Tilted back about x, the top edge recedes and shrinks towards the centre line.
    cg::Point topLeft = layer->convertPointToLayer({0, 0}, root.get());
    cg::Point bottomLeft = layer->convertPointToLayer({0, 100}, root.get());
    EXPECT_GT(topLeft.x, bottomLeft.x);
    EXPECT_EQ(layer->transformToSuperlayer(), layer->transform3DToSuperlayer().affineTransform());
}
