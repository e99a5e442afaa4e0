#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

int alphaAt(const cg::Image& image, int x, int y)
{
    return image.converted(cg::PixelFormat::RGBA8Premultiplied).row(y)[4 * x + 3];
}

struct Scene {
    ca::LayerPtr root = ca::Layer::create();
    ca::LayerPtr square = ca::Layer::create();
    Scene()
    {
        root->setBounds({0, 0, 80, 80});
        square->setFrame({20, 20, 20, 20});
        square->setBackgroundColor(cg::Color{1, 0, 0, 1});
        // The brush menu's card shadow.
        square->setShadowColor({0, 0, 0, 1});
        square->setShadowOffset({1, 1});
        square->setShadowOpacity(0.3);
        square->setShadowRadius(5);
        root->addSublayer(square);
    }
};

} // namespace

TEST(ShadowTest, FallsOffAroundTheLayerAndLeavesItAlone)
{
    EXPECT_EQ(ca::Layer::create()->shadowOpacity(), 0) << "none unless asked";
    EXPECT_EQ(ca::Layer::create()->shadowOffset(), (cg::Size{0, -3}));
    EXPECT_EQ(ca::Layer::create()->shadowRadius(), 3);

    Scene scene;
    const cg::Image picture = ca::Compositor::renderImage(*scene.root, 2);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(picture, std::string(dir) + "/layer_shadow@2x.png", cg::ImageType::PNG);
    const cg::Image rgba = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    // The square's own pixels are as drawn.
    for (int y = 40; y < 80; ++y)
        for (int x = 40; x < 80; ++x)
            ASSERT_EQ(rgba.row(y)[4 * x], 255) << x << "," << y;
    // To the right, the shadow's alpha falls with distance and is gone three radii out.
    int last = 256;
    for (int x = 80; x < 160; ++x) {
        const int a = alphaAt(picture, x, 62);
        EXPECT_LE(a, last) << x;
        last = a;
        if (x >= 2 * (40 + 1 + 15)) {
            EXPECT_EQ(a, 0) << x;
        }
    }
    EXPECT_GT(alphaAt(picture, 82, 62), 10) << "just beside the square";
    EXPECT_LE(alphaAt(picture, 82, 62), 77) << "at most the shadow's opacity";

    // A layer that masks to its bounds casts none.
    scene.square->setMasksToBounds(true);
    const cg::Image masked = ca::Compositor::renderImage(*scene.root, 2);
    EXPECT_EQ(alphaAt(masked, 82, 62), 0);
    scene.square->setMasksToBounds(false);

    // A path casts its own shadow: a small one in the top-left corner leaves the far corner's side clear.
    cg::Path corner;
    corner.addRect({0, 0, 6, 6});
    scene.square->setShadowPath(corner);
    const cg::Image pathShadow = ca::Compositor::renderImage(*scene.root, 2);
    EXPECT_EQ(alphaAt(pathShadow, 2 * 41 + 1, 2 * 38), 0);
    EXPECT_GT(alphaAt(picture, 2 * 41 + 1, 2 * 38), 0);
    EXPECT_GT(alphaAt(pathShadow, 2 * 19, 2 * 24), 0) << "beside the path";
}

TEST(ShadowTest, ShapeLayersStrokeTheirPath)
{
    auto root = ca::Layer::create();
    root->setBounds({0, 0, 20, 10});
    auto line = ca::ShapeLayer::create();
    line->setFrame({0, 0, 20, 10});
    cg::Path path;
    path.moveTo(0, 5);
    path.lineTo(20, 5);
    line->setPath(path);
    line->setFillColor(std::nullopt);
    line->setStrokeColor(cg::Color{0, 0, 1, 1});
    line->setLineWidth(2);
    root->addSublayer(line);
    const cg::Image rgba = ca::Compositor::renderImage(*root).converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(rgba.row(4)[4 * 10 + 2], 255);
    EXPECT_EQ(rgba.row(5)[4 * 10 + 2], 255);
    EXPECT_EQ(rgba.row(3)[4 * 10 + 3], 0);
    EXPECT_EQ(rgba.row(6)[4 * 10 + 3], 0);
}

// Layers that cast a shadow path's shadow share what was blurred: a layer finds the shadow of a layer cast with
// all its inputs the same, and never that of one with any input changed.
TEST(ShadowTest, ALayerCastsTheShadowCastBeforeWithItsPathLookAndPlace)
{
    struct Inputs {
        double radius = 5, opacity = 0.3, x = 20, scale = 2;
        cg::Color color{0, 0, 0, 1};
        double pathHeight = 20;
        bool rounded = false;
    };
    const auto cast = [](const Inputs& in) {
        Scene scene;
        scene.square->setFrame({in.x, 20, 20, 20});
        scene.square->setShadowRadius(in.radius);
        scene.square->setShadowOpacity(in.opacity);
        scene.square->setShadowColor(in.color);
        cg::Path path;
        if (in.rounded)
            path.addRoundedRect({0, 0, 20, in.pathHeight}, 4, 4);
        else
            path.addRect({0, 0, 20, in.pathHeight});
        scene.square->setShadowPath(path);
        return ca::Compositor::renderImage(*scene.root, in.scale);
    };
    const auto same = [](const cg::Image& a, const cg::Image& b) {
        if (a.width() != b.width() || a.height() != b.height())
            return false;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0)
                return false;
        return true;
    };
    // Each change keeps the shadow's size in pixels, so that only the changed input tells the shadows apart.
    struct Case {
        const char* what;
        std::function<void(Inputs&)> change;
        double x = 20;
    } cases[] = {
        {"another radius", [](Inputs& in) { in.radius = 4.95; }},
        {"another opacity", [](Inputs& in) { in.opacity = 0.5; }},
        {"another colour",
         [](Inputs& in) {
             in.color = {0.6, 0, 0, 1};
         }},
        {"another path of the same box", [](Inputs& in) { in.rounded = true; }},
        {"another place within a pixel", [](Inputs& in) { in.x = 20.3; }, 20.1},
        {"another scale", [](Inputs& in) { in.scale = 2.5; }},
    };
    double height = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A path of its own for each case, so that nothing cast before it is found first.
        Inputs base;
        base.pathHeight = height += 0.5;
        base.x = c.x;
        Inputs changed = base;
        c.change(changed);
        const cg::Image first = cast(changed);
        // Many more shadows than are kept, then the unchanged one: the changed one, cast again, is made afresh
        // or found as it was made, and never taken for the unchanged one.
        for (int i = 0; i < 16; ++i) {
            Inputs other = base;
            other.pathHeight = 60 + i;
            (void)cast(other);
        }
        (void)cast(base);
        EXPECT_TRUE(same(cast(changed), first));
    }
}
