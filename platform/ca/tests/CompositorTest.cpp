#include "platform/ca/Compositor.h"
#include "platform/ca/GradientLayer.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"

#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <thread>
#include "platform/foundation/testing/RemoveTree.h"

using namespace ca;

namespace {

struct TempPng {
    std::string path;
    TempPng()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "catest.XXXXXX").string();
        path = std::string(::mkdtemp(pattern.data())) + "/tree.png";
    }
    ~TempPng() { (void)ns::testing::removeTree(std::filesystem::path(path).parent_path()); }
};

LayerPtr box(const cg::Rect& frame, std::optional<cg::Color> color)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

const cg::Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1};

bool near(std::array<int, 4> got, std::array<int, 4> want)
{
    for (int i = 0; i < 4; ++i) {
        if (std::abs(got[i] - want[i]) > 2) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(CompositorTest, TreeRenderedToPngHasExpectedPixels)
{
    auto root = box({0, 0, 200, 100}, kWhite);
    root->addSublayer(box({10, 10, 30, 30}, kRed));

    auto faded = box({50, 10, 30, 30}, kBlue);
    faded->setOpacity(0.5);
    faded->addSublayer(box({0, 0, 10, 10}, kBlue)); // the group fades once: no darker overlap
    root->addSublayer(faded);

    auto hidden = box({10, 50, 30, 30}, kGreen);
    hidden->setHidden(true);
    root->addSublayer(hidden);

    auto clip = box({50, 50, 40, 40}, std::nullopt);
    clip->setMasksToBounds(true);
    clip->addSublayer(box({-20, -20, 80, 80}, kYellow));
    root->addSublayer(clip);

    // A 2x1 image, left red and right green, stretched over 40x20.
    auto pictured = Layer::create();
    pictured->setFrame({100, 10, 40, 20});
    pictured->setContents(
        cg::Image::create(2, 1, cg::PixelFormat::RGBA8Premultiplied, {255, 0, 0, 255, 0, 255, 0, 255}));
    root->addSublayer(pictured);

    // 40x10 turned a quarter about its centre (120, 65): it covers x 115..125, y 45..85.
    auto turned = box({100, 60, 40, 10}, kBlue);
    turned->setAffineTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
    root->addSublayer(turned);

    auto rounded = box({150, 50, 40, 40}, kRed);
    rounded->setCornerRadius(15);
    rounded->setMasksToBounds(true);
    rounded->setBorderWidth(4);
    rounded->setBorderColor(kBlue);
    root->addSublayer(rounded);

    // Order: the later sibling is drawn over the earlier one, until it is moved below.
    auto under = box({160, 10, 20, 20}, kGreen);
    auto over = box({160, 10, 20, 20}, kRed);
    root->addSublayer(under);
    root->addSublayer(over);
    root->insertSublayerBelow(over, under.get());

    TempPng file;
    cg::writeImageFile(Compositor::renderImage(*root), file.path, cg::ImageType::PNG);
    auto png = cg::testing::PngPixels::read(file.path);
    ASSERT_EQ(png.width, 200);
    ASSERT_EQ(png.height, 100);

    struct Sample {
        int x, y;
        std::array<int, 4> rgba;
        const char* what;
    } samples[] = {
        {5, 5, {255, 255, 255, 255}, "root background"},
        {25, 25, {255, 0, 0, 255}, "opaque sublayer"},
        {75, 35, {128, 128, 255, 255}, "half-opaque layer over white"},
        {55, 15, {128, 128, 255, 255}, "faded as one group"},
        {25, 65, {255, 255, 255, 255}, "hidden layer"},
        {52, 52, {255, 255, 0, 255}, "inside the clipping layer"},
        {45, 45, {255, 255, 255, 255}, "clipped overhang"},
        {105, 20, {255, 0, 0, 255}, "contents, left pixel"},
        {135, 20, {0, 255, 0, 255}, "contents, right pixel"},
        {120, 50, {0, 0, 255, 255}, "turned layer, above its frame"},
        {105, 65, {255, 255, 255, 255}, "turned layer, left of its new width"},
        {170, 70, {255, 0, 0, 255}, "rounded layer centre"},
        {151, 51, {255, 255, 255, 255}, "rounded-off corner"},
        {170, 51, {0, 0, 255, 255}, "border on top"},
        {170, 20, {0, 255, 0, 255}, "reordered sibling"},
    };
    for (const auto& s : samples) {
        EXPECT_TRUE(near(png.at(s.x, s.y), s.rgba))
            << s.what << " at " << s.x << "," << s.y << ": " << png.at(s.x, s.y)[0] << " " << png.at(s.x, s.y)[1] << " "
            << png.at(s.x, s.y)[2] << " " << png.at(s.x, s.y)[3];
    }
}

TEST(CompositorTest, ScaleDelegateDrawingAndGLContents)
{
    struct Drawer : LayerDelegate {
        int draws = 0;
        bool implementsDrawLayer() const override { return true; }
        void drawLayer(Layer&, cg::BitmapContext& ctx) override
        {
            ++draws;
            ctx.setFillColor(kGreen);
            ctx.fillRect({0, 0, 5, 5}); // top-left quarter, y down
        }
    };
    auto drawer = std::make_shared<Drawer>();
    auto root = box({0, 0, 20, 10}, kWhite);
    auto drawn = Layer::create();
    drawn->setFrame({0, 0, 10, 10});
    drawn->setDelegate(drawer);
    drawn->setContentsScale(2);
    drawn->setNeedsDisplay();
    root->addSublayer(drawn);

    auto gl = GLLayer::create();
    gl->setFrame({10, 0, 10, 10});
    int provided = 0;
    gl->setContentsProvider([&](GLLayer&) {
        ++provided;
        return cg::Image::create(1, 1, cg::PixelFormat::RGBA8Premultiplied, {0, 0, 255, 255});
    });
    root->addSublayer(gl);

    cg::Image image = Compositor::renderImage(*root, 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    ASSERT_EQ(image.width(), 40);
    auto px = [&](int x, int y) {
        const auto* p = image.row(y) + x * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(px(2, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px(15, 15), {255, 255, 255, 255}));
    EXPECT_TRUE(near(px(30, 10), {0, 0, 255, 255}));
    EXPECT_EQ(drawn->contents().width(), 20); // drawn at the contents scale

    Compositor::renderImage(*root, 2);
    EXPECT_EQ(drawer->draws, 1) << "drawn again without setNeedsDisplay";
    EXPECT_EQ(provided, 2) << "GL contents are asked for on every composite";
}

// Contents shown at another size are resampled once and then only moved: every frame must look like the
// picture drawn straight into the layer's place (a frame in motion within a level or two), and follow a move,
// a new size and a new picture.
TEST(CompositorTest, ResampledContentsFollowThePlaceTheSizeAndThePicture)
{
    const auto picture = [](int blue) {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x)
                pixels.insert(pixels.end(),
                              {std::uint8_t(x * 255 / 95), std::uint8_t(y * 255 / 71), std::uint8_t(blue), 255});
        return cg::Image::create(96, 72, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
    };
    auto root = box({0, 0, 80, 60}, kWhite);
    auto layer = Layer::create();
    root->addSublayer(layer);
    struct Case {
        cg::Rect frame;
        int blue;
        int tolerance;
        const char* what;
    } cases[] = {
        {{4, 6, 40, 30}, 0, 1, "first composite"},
        {{10.5, 3, 40, 30}, 0, 1, "moved by whole pixels"},
        {{7.3, 2.1, 40, 30}, 0, 2, "moving by a fraction of a pixel, shifted"},
        {{7.3, 2.1, 40, 30}, 0, 1, "at rest there"},
        {{5, 5, 33, 21.5}, 0, 1, "resized"},
        {{5, 5, 33, 21.5}, 120, 1, "a new picture"},
    };
    for (const Case& c : cases) {
        const cg::Image shown = picture(c.blue);
        if (!layer->contents() || layer->contents().row(0)[2] != c.blue)
            layer->setContents(shown);
        layer->setFrame(c.frame);
        const cg::Image got = Compositor::renderImage(*root, 2).converted(cg::PixelFormat::RGBA8Premultiplied);
        auto reference =
            cg::BitmapContext::create(160, 120, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft, 2);
        reference->setFillColor(kWhite);
        reference->fillRect({0, 0, 80, 60});
        reference->setInterpolationQuality(cg::InterpolationQuality::Medium);
        reference->drawImage(shown, c.frame);
        const cg::Image want = reference->makeImage();
        ASSERT_EQ(got.width(), want.width());
        int worst = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int i = 0; i < want.width() * 4; ++i)
                worst = std::max(worst, std::abs(int(got.row(y)[i]) - int(want.row(y)[i])));
        EXPECT_LE(worst, c.tolerance) << c.what;
    }
}

// A picture on its way between device pixels is its device copy shifted: composited as cairo draws that copy at the
// new place, to the bit, in a whole frame and in a part a backing redraws; once it rests it is drawn afresh.
TEST(CompositorTest, AMovingPictureIsItsDeviceCopyShiftedAsCairoDrawsIt)
{
    std::vector<std::uint8_t> noise;
    unsigned seed = 7;
    for (int i = 0; i < 96 * 72; ++i) {
        seed = seed * 1103515245 + 12345;
        const int a = 128 + int(seed >> 25), c = int((seed >> 16) & 0xff) * a / 255;
        noise.insert(noise.end(),
                     {std::uint8_t(c), std::uint8_t((255 - c) * a / 255), std::uint8_t(a / 2), std::uint8_t(a)});
    }
    const cg::Image picture = cg::Image::create(96, 72, cg::PixelFormat::RGBA8Premultiplied, std::move(noise));
    auto root = box({0, 0, 80, 60}, kWhite);
    auto layer = Layer::create();
    layer->setContents(picture);
    root->addSublayer(layer);
    // Resting between pixels at (8.6, 12.4) on the device: its copy is made there, 81 x 61 pixels.
    layer->setFrame({4.3, 6.2, 40, 30});
    (void)Compositor::renderImage(*root, 2);
    auto copy = cg::BitmapContext::create(81, 61, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    copy->setInterpolationQuality(cg::InterpolationQuality::Medium);
    copy->drawImage(picture, {0.6, 0.4, 80, 60});
    const cg::Image made = copy->makeImage();
    struct Case {
        cg::Rect frame, clip;
        const char* what;
    } cases[] = {
        {{7.3, 2.1, 40, 30}, {0, 0, 80, 60}, "moving: at (14.6, 4.2), the copy at (14, 3.8)"},
        {{9.1, 3.35, 40, 30}, {0, 0, 80, 60}, "moving on: at (18.2, 6.7), the copy at (17.6, 6.3)"},
        {{11.55, 4.4, 40, 30}, {13, 7.5, 21, 14}, "a part redrawn, its clip cutting the picture"},
    };
    for (const Case& c : cases) {
        layer->setFrame(c.frame);
        auto got = cg::BitmapContext::create(160, 120, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
        got->setFillColor(kWhite);
        got->fillRect({0, 0, 80, 60});
        got->clipToRect(c.clip);
        Compositor::renderInContext(*root, *got);
        auto want = cg::BitmapContext::create(160, 120, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
        want->setFillColor(kWhite);
        want->fillRect({0, 0, 80, 60});
        want->clipToRect(c.clip);
        want->setInterpolationQuality(cg::InterpolationQuality::Medium);
        const double x = c.frame.minX() * 2 - 0.6, y = c.frame.minY() * 2 - 0.4;
        want->drawImage(made, {x / 2, y / 2, 81.0 / 2, 61.0 / 2});
        const cg::Image a = got->makeImage(), b = want->makeImage();
        int worst = 0, differing = 0;
        for (int row = 0; row < 120; ++row)
            for (int i = 0; i < 160 * 4; ++i) {
                const int d = std::abs(int(a.row(row)[i]) - int(b.row(row)[i]));
                worst = std::max(worst, d);
                differing += d > 0;
            }
        EXPECT_EQ(worst, 0) << c.what << ": " << differing << " channels differ";
    }
}

namespace {

TEST(CompositorTest, MaskLayerCutsTheLayerAndItsSublayersToItsCoverage)
{
    auto root = box({0, 0, 60, 60}, cg::Color{1, 1, 1, 1});
    auto card = box({10, 10, 40, 40}, cg::Color{1, 0, 0, 1});
    card->addSublayer(box({20, 0, 20, 40}, cg::Color{0, 0, 1, 1}));
    card->setBorderWidth(2);
    card->setBorderColor({0, 1, 0, 1});
    auto shape = ShapeLayer::create();
    shape->setFrame({0, 0, 40, 40});
    cg::Path circle;
    circle.addEllipse({0, 0, 40, 40});
    shape->setPath(circle);
    card->setMask(shape);
    root->addSublayer(card);

    TempPng png;
    cg::writeImageFile(Compositor::renderImage(*root, 2), png.path, cg::ImageType::PNG);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        std::filesystem::copy_file(png.path, std::filesystem::path(dir) / "compositor_mask.png",
                                   std::filesystem::copy_options::overwrite_existing);
    auto pixels = cg::testing::PngPixels::read(png.path);
    ASSERT_EQ(pixels.width, 120);
    EXPECT_EQ(pixels.at(50, 60), (std::array<int, 4>{255, 0, 0, 255})) << "inside the circle, the card";
    EXPECT_EQ(pixels.at(70, 60), (std::array<int, 4>{0, 0, 255, 255})) << "inside the circle, its sublayer";
    EXPECT_EQ(pixels.at(24, 24), (std::array<int, 4>{255, 255, 255, 255})) << "the card's corner is cut away";
    EXPECT_EQ(pixels.at(96, 96), (std::array<int, 4>{255, 255, 255, 255})) << "the sublayer's corner too";
    EXPECT_EQ(pixels.at(60, 21), (std::array<int, 4>{0, 255, 0, 255})) << "the border where the circle touches it";
    // The rim is antialiased: partly covered pixels between card and page along the circle.
    int partly = 0;
    for (int x = 20; x < 100; ++x) {
        auto p = pixels.at(x, 40);
        partly += p[1] > 0 && p[1] < 255 && p[0] == 255;
    }
    EXPECT_GE(partly, 2);
}

} // namespace

TEST(CompositorTest, PerspectiveLayerIsDrawnAsItsProjectedQuadrilateral)
{
    auto root = box({0, 0, 300, 200}, kWhite);
    auto card = box({100, 60, 100, 80}, kRed);
    card->addSublayer(box({0, 0, 20, 20}, kBlue)); // flattened into the card's plane
    Transform3D turn;
    turn.m34 = -1.0 / 300;
    card->setTransform(turn.rotate(0.6, 0, 1, 0));
    root->addSublayer(card);
    const cg::Image image = Compositor::renderImage(*root, 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    auto at = [&](cg::Point p) {
        const std::uint8_t* px = image.row(int(p.y * 2)) + 4 * int(p.x * 2);
        return std::array<int, 4>{px[0], px[1], px[2], px[3]};
    };
    const auto toRoot = [&](cg::Point p) { return card->convertPointToLayer(p, nullptr); };
    // The corners move apart in height: one side comes nearer.
    const cg::Point tl = toRoot({0, 0}), bl = toRoot({0, 80}), tr = toRoot({100, 0}), br = toRoot({100, 80});
    ASSERT_GT(std::abs((bl.y - tl.y) - (br.y - tr.y)), 10);
    for (cg::Point p : {cg::Point{50, 40}, cg::Point{90, 10}, cg::Point{10, 70}, cg::Point{95, 75}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(near(at(toRoot(p)), {255, 0, 0, 255}));
    }
    EXPECT_TRUE(near(at(toRoot({10, 10})), {0, 0, 255, 255})) << "the sublayer turns with it";
    // Just outside each edge, the background.
    for (cg::Point p : {cg::Point{50, -3}, cg::Point{50, 83}, cg::Point{-3, 40}, cg::Point{103, 40}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(near(at(toRoot(p)), {255, 255, 255, 255}));
    }
    // The untransformed corner that the turn pulls in lies on the background now.
    const cg::Point flatCorner{200 - 1, 60 + 1};
    if (tr.x < flatCorner.x - 2) {
        EXPECT_TRUE(near(at(flatCorner), {255, 255, 255, 255}));
    }
}

namespace {

// Draws a green square at compositing time and counts how often it is asked to.
class CountedDrawing : public Layer {
public:
    static std::shared_ptr<CountedDrawing> create() { return std::shared_ptr<CountedDrawing>(new CountedDrawing()); }
    bool drawForCompositing(cg::BitmapContext& context) override
    {
        ++drawings;
        context.setFillColor(kGreen);
        context.fillRect({2, 2, 12, 12});
        return true;
    }
    bool drawsForCompositing() const override { return true; }
    int drawings = 0;

private:
    CountedDrawing() = default;
};

struct Difference {
    int largest = 0;
    int beyondOne = 0; // pixels with a channel that differs by more than one
    int pixels = 0;
};

// Two renders of one size, channel by channel, read through libpng.
Difference compared(const cg::Image& a, const cg::Image& b)
{
    TempPng first, second;
    cg::writeImageFile(a, first.path, cg::ImageType::PNG);
    cg::writeImageFile(b, second.path, cg::ImageType::PNG);
    auto pa = cg::testing::PngPixels::read(first.path), pb = cg::testing::PngPixels::read(second.path);
    EXPECT_EQ(pa.width, pb.width);
    EXPECT_EQ(pa.height, pb.height);
    if (pa.rgba.size() != pb.rgba.size())
        return {255, 1, 1};
    Difference d{0, 0, pa.width * pa.height};
    for (std::size_t i = 0; i < pa.rgba.size(); i += 4) {
        int most = 0;
        for (std::size_t k = 0; k < 4; ++k)
            most = std::max(most, std::abs(int(pa.rgba[i + k]) - int(pb.rgba[i + k])));
        d.largest = std::max(d.largest, most);
        d.beyondOne += most > 1;
    }
    return d;
}

// The largest difference of any channel between two renders of one size.
int largestDifference(const cg::Image& a, const cg::Image& b)
{
    return compared(a, b).largest;
}

} // namespace

TEST(CompositorTest, ARasterizedSubtreeIsDrawnOnceAndAgainOnlyWhenItChanges)
{
    // A faded card with round corners, a border, a shadow, a sublayer of its own and one drawn at compositing
    // time, on white, at twice the points.
    auto root = box({0, 0, 160, 120}, kWhite);
    auto card = box({20, 16, 100, 80}, kBlue);
    card->setCornerRadius(9);
    card->setBorderWidth(3);
    card->setBorderColor(kYellow);
    card->setOpacity(0.8);
    card->setShadowOpacity(0.5);
    card->setShadowRadius(4);
    auto spot = box({10, 10, 30, 20}, kRed);
    card->addSublayer(spot);
    auto drawn = CountedDrawing::create();
    drawn->setFrame({50, 30, 16, 16});
    card->addSublayer(drawn);
    root->addSublayer(card);
    const cg::Image plain = Compositor::renderImage(*root, 2);
    ASSERT_EQ(drawn->drawings, 1);

    card->setShouldRasterize(true);
    card->setRasterizationScale(2);
    const cg::Image first = Compositor::renderImage(*root, 2);
    EXPECT_LE(largestDifference(plain, first), 2) << "the picture is the drawing";
    EXPECT_EQ(drawn->drawings, 2) << "drawn once into the picture";
    const cg::Image again = Compositor::renderImage(*root, 2);
    EXPECT_EQ(largestDifference(first, again), 0);
    EXPECT_EQ(drawn->drawings, 2) << "composited from the picture while nothing changed";

    // Moved, faded and turned out of the plane, the card is composited from the same picture.
    for (const auto& place :
         std::vector<std::function<void()>>{[&] {
                                                card->setPosition({card->position().x + 7, card->position().y + 3});
                                            },
                                            [&] { card->setOpacity(0.6); },
                                            [&] {
                                                Transform3D turned;
                                                turned.m34 = -1.0 / 500;
                                                card->setTransform(turned.rotate(0.4, 0, 1, 0));
                                            }}) {
        place();
        const cg::Image moved = Compositor::renderImage(*root, 2);
        EXPECT_NE(largestDifference(moved, again), 0) << "the card moved";
        EXPECT_EQ(drawn->drawings, 2) << "composited from the picture";
    }
    card->setTransform({});
    card->setPosition({70, 56});
    card->setOpacity(0.8);
    card->setShouldRasterize(false);
    card->setShouldRasterize(true);
    EXPECT_EQ(largestDifference(Compositor::renderImage(*root, 2), first), 0) << "back in place";
    ASSERT_EQ(drawn->drawings, 3);

    // A change deep in the subtree draws the picture again.
    spot->setBackgroundColor(kGreen);
    const cg::Image changed = Compositor::renderImage(*root, 2);
    EXPECT_EQ(drawn->drawings, 4);
    card->setShouldRasterize(false);
    EXPECT_LE(largestDifference(Compositor::renderImage(*root, 2), changed), 2) << "the new picture is the drawing";
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        cg::writeImageFile(plain, std::string(dir) + "/ca_rasterize_plain.png", cg::ImageType::PNG);
        cg::writeImageFile(first, std::string(dir) + "/ca_rasterize_picture.png", cg::ImageType::PNG);
    }
}

TEST(CompositorTest, ARasterizedLayerScaledByItsTransformShowsItsTreeWhereItRestsAndItsPictureWhileItMoves)
{
    // A translucent card of thin stripes, scaled down by its transform as the home screen's lists are half-way
    // through a pinch, at twice the points: the same tree drawn straight beside it is the reference.
    struct Tree {
        LayerPtr root, card;
    };
    const auto tree = [](bool rasterize) {
        Tree t{box({0, 0, 200, 150}, kWhite), box({20, 20, 160, 110}, kBlue)};
        for (int i = 0; i < 20; ++i)
            t.card->addSublayer(box({4.0 + 7.5 * i, 8.25, 1.5, 90}, i % 2 ? kRed : kYellow));
        t.card->setOpacity(0.5);
        t.card->setTransform(Transform3D::makeScale(0.665, 0.665, 1));
        t.card->setShouldRasterize(rasterize);
        t.card->setRasterizationScale(2);
        t.root->addSublayer(t.card);
        return t;
    };
    Tree kept = tree(true), straight = tree(false);
    const auto moveBoth = [&](cg::Point by) {
        for (Tree* t : {&kept, &straight})
            t->card->setPosition({t->card->position().x + by.x, t->card->position().y + by.y});
    };
    EXPECT_EQ(largestDifference(Compositor::renderImage(*kept.root, 2), Compositor::renderImage(*straight.root, 2)), 0)
        << "first shown, it is drawn for its place";

    moveBoth({3.3, 1.7});
    const cg::Image moving = Compositor::renderImage(*kept.root, 2);
    const cg::Image there = Compositor::renderImage(*straight.root, 2);
    EXPECT_GT(largestDifference(moving, there), 8) << "on its way, its kept picture is resampled";
    EXPECT_EQ(largestDifference(Compositor::renderImage(*kept.root, 2), there), 0) << "at rest, the tree itself";

    // A backing that showed it on its way draws it once more when it rests, and then sleeps.
    Backing backing;
    const std::vector<Backing::Placed> roots{{kept.root, {0, 0}}};
    EXPECT_FALSE(backing.update(roots, 400, 300, 2).empty());
    moveBoth({-5.1, 2.6});
    EXPECT_FALSE(backing.update(roots, 400, 300, 2).empty());
    EXPECT_GT(largestDifference(backing.image(), Compositor::renderImage(*straight.root, 2)), 8);
    EXPECT_FALSE(backing.update(roots, 400, 300, 2).empty()) << "drawn again where it rests";
    EXPECT_EQ(largestDifference(backing.image(), Compositor::renderImage(*straight.root, 2)), 0);
    EXPECT_TRUE(backing.update(roots, 400, 300, 2).empty());
}

// Memory of the test's own for a backing's picture: a buffer for each call, each marked with a pattern no drawing
// makes before it is given.
class MarkedPictureMemory : public PictureMemory {
public:
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> given;
    std::uint8_t* pictureMemory(int, int height, std::size_t bytesPerRow) override
    {
        given.push_back(std::make_unique<std::vector<std::uint8_t>>(bytesPerRow * std::size_t(height), 0x5a));
        return given.back()->data();
    }
};

// A backing given memory draws its picture there, whole at first and then in part; let go of it, it keeps the
// picture in its own, with nothing to redraw.
TEST(CompositorTest, ABackingDrawsInTheMemoryItIsGivenAndKeepsThePictureWhenItLetsGo)
{
    LayerPtr root = box({0, 0, 120, 80}, kWhite);
    LayerPtr mark = box({10, 10, 30, 20}, kRed);
    root->addSublayer(mark);
    const std::vector<Backing::Placed> roots{{root, {0, 0}}};
    Backing backing;
    EXPECT_FALSE(backing.update(roots, 120, 80, 1).empty());
    MarkedPictureMemory memory;
    backing.drawIn(&memory);
    EXPECT_EQ(backing.update(roots, 120, 80, 1), (std::vector<PixelRect>{{0, 0, 120, 80}})) << "redrawn there whole";
    ASSERT_EQ(memory.given.size(), 1u);
    EXPECT_EQ(backing.pixels(), memory.given[0]->data());
    EXPECT_EQ(largestDifference(backing.image(), Compositor::renderImage(*root, 1)), 0);

    mark->setPosition({60, 50});
    const auto moved = backing.update(roots, 120, 80, 1);
    EXPECT_FALSE(moved.empty());
    EXPECT_NE(moved, (std::vector<PixelRect>{{0, 0, 120, 80}})) << "only what the mark's move touched";
    EXPECT_EQ(backing.pixels(), memory.given[0]->data());
    EXPECT_EQ(largestDifference(backing.image(), Compositor::renderImage(*root, 1)), 0);

    backing.drawIn(nullptr);
    std::fill(memory.given[0]->begin(), memory.given[0]->end(), 0x5a); // what was let go may be anything now
    EXPECT_NE(backing.pixels(), memory.given[0]->data());
    EXPECT_TRUE(backing.update(roots, 120, 80, 1).empty()) << "the picture was kept";
    EXPECT_EQ(largestDifference(backing.image(), Compositor::renderImage(*root, 1)), 0);
    mark->setPosition({20, 20});
    EXPECT_FALSE(backing.update(roots, 120, 80, 1).empty());
    EXPECT_EQ(largestDifference(backing.image(), Compositor::renderImage(*root, 1)), 0);
    EXPECT_EQ(memory.given.size(), 1u);
}

// A rasterized picture on its way is resampled as the bilinear filter samples it (cairo drawing the kept picture
// is the peer), within the rounding of where each pixel samples: the filter's weights have seven bits. Where each
// pixel samples follows from the picture's place alone, so drawn in parts, under the clips a backing's redraws
// make, it is what it is drawn whole.
TEST(CompositorTest, AMovingRasterizedPictureIsResampledAlikeWholeOrInParts)
{
    for (const double scale : {0.665, 1.37}) {
        SCOPED_TRACE(scale);
        struct Tree {
            LayerPtr root, card;
        };
        const auto tree = [scale] {
            Tree t{box({0, 0, 200, 150}, kWhite), box({20, 20, 160, 110}, kBlue)};
            for (int i = 0; i < 20; ++i)
                t.card->addSublayer(box({4.0 + 7.5 * i, 8.25, 1.5, 90}, i % 2 ? kRed : kYellow));
            t.card->setOpacity(0.5);
            t.card->setTransform(Transform3D::makeScale(scale, scale, 1));
            t.card->setShouldRasterize(true);
            t.card->setRasterizationScale(2);
            t.root->addSublayer(t.card);
            // First shown where it rests, then on its way.
            (void)Compositor::renderImage(*t.root, 2); // the picture only: its pixels are not looked at
            t.card->setPosition({t.card->position().x + 3.3, t.card->position().y + 1.7});
            return t;
        };
        Tree whole = tree();
        const cg::Image shown = Compositor::renderImage(*whole.root, 2);

        // In three parts, each through a tree of its own with the same history, so that each part is a frame on
        // the way too.
        auto parts = cg::BitmapContext::create(400, 300, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
        for (const cg::Rect& part :
             {cg::Rect{0, 0, 61, 150}, cg::Rect{61, 0, 139, 77.5}, cg::Rect{61, 77.5, 139, 72.5}}) {
            Tree t = tree();
            parts->saveGState();
            parts->clipToRect(part);
            Compositor::renderInContext(*t.root, *parts);
            parts->restoreGState();
        }
        EXPECT_EQ(largestDifference(cg::BitmapContext::takeImage(std::move(parts)), shown), 0);

        // Cairo draws the kept picture where the composite placed it.
        const Layer::RasterPixels& kept = whole.card->rasterPixels();
        ASSERT_TRUE(kept.pixels && kept.last);
        auto peer = cg::BitmapContext::create(400, 300, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
        peer->setFillColor(kWhite);
        peer->fillRect({0, 0, 400, 300});
        peer->translateCTM(kept.last->x, kept.last->y);
        peer->scaleCTM(kept.last->scaleX, kept.last->scaleY);
        peer->setAlpha(0.5);
        peer->setInterpolationQuality(cg::InterpolationQuality::Low);
        peer->drawImage(kept.pixels, {kept.area.minX(), kept.area.minY(), kept.pixels.width() / kept.scale,
                                      kept.pixels.height() / kept.scale});
        EXPECT_LE(largestDifference(cg::BitmapContext::takeImage(std::move(peer)), shown), 2);
    }
}

// Pictures composited straight onto the target (a kept picture resampled while it moves, contents at the device's
// size, contents resampled once for their place), faded and under clips on whole pixels, come out as cairo
// composites them, which it does inside a group.
TEST(CompositorTest, PicturesCompositedStraightOntoTheTargetComeOutAsCairoCompositesThem)
{
    // Translucent pixels with clear ones among them.
    const auto picture = [](int w, int h, cg::PixelFormat format) {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int a = (x / 3 + y / 2) % 4 == 0 ? 0 : 60 + 195 * (x + y) / (w + h - 2);
                rgba.insert(rgba.end(), {std::uint8_t(a * x / (w - 1)), std::uint8_t(a * y / (h - 1)),
                                         std::uint8_t(a * (w - 1 - x) / (w - 1)), std::uint8_t(a)});
            }
        }
        return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba)).converted(format);
    };
    const cg::Image atSize = picture(40, 30, cg::PixelFormat::BGRA8Premultiplied);
    const cg::Image small = picture(13, 9, cg::PixelFormat::RGBA8Premultiplied);
    const auto tree = [&] {
        LayerPtr root = box({0, 0, 120, 90}, kWhite);
        LayerPtr card = box({10, 8, 90, 60}, std::nullopt);
        for (int i = 0; i < 9; ++i)
            card->addSublayer(box({3.0 + 9.5 * i, 4, 4.5, 50}, i % 2 ? kRed : cg::Color{0, 0, 1, 0.5}));
        auto cardPicture = Layer::create();
        cardPicture->setContents(small);
        cardPicture->setFrame({20, 30, 40, 25});
        card->addSublayer(cardPicture);
        card->setOpacity(0.6);
        card->setTransform(Transform3D::makeScale(0.8, 0.8, 1));
        card->setShouldRasterize(true);
        card->setRasterizationScale(2);
        root->addSublayer(card);
        for (double opacity : {1.0, 0.7}) {
            auto own = Layer::create();
            own->setContents(atSize);
            own->setFrame({opacity < 1 ? 70.0 : 4.0, 52, 20, 15});
            own->setOpacity(opacity);
            root->addSublayer(own);
        }
        auto grown = Layer::create();
        grown->setContents(small);
        grown->setFrame({30, 62, 30, 21});
        grown->setOpacity(0.8);
        root->addSublayer(grown);
        // Cut by a clip on whole device pixels.
        LayerPtr clip = box({55, 3, 40.5, 30}, std::nullopt);
        clip->setMasksToBounds(true);
        auto clipped = Layer::create();
        clipped->setContents(atSize);
        clipped->setFrame({-6, -4, 20, 15});
        clip->addSublayer(clipped);
        root->addSublayer(clip);
        // First shown where it rests, then on its way.
        (void)Compositor::renderImage(*root, 2);
        card->setPosition({card->position().x + 2.3, card->position().y + 1.1});
        return root;
    };
    const cg::Image shown = Compositor::renderImage(*tree(), 2);
    auto peer = cg::BitmapContext::create(240, 180, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
    peer->beginTransparencyLayer();
    Compositor::renderInContext(*tree(), *peer);
    peer->endTransparencyLayer();
    EXPECT_EQ(largestDifference(cg::BitmapContext::takeImage(std::move(peer)), shown), 0);
}

// A picture's opaque runs are copied and the rest blended over what lies below, as cairo composites it, for each
// picture the layer shows in turn: the runs kept for one are not those of the next, nor of its device copy.
TEST(CompositorTest, APictureIsCopiedWhereItIsOpaqueAndBlendedElsewhereForEachPictureShown)
{
    // Opaque but for a translucent band of columns from `from` to `to` and a clear last row.
    const auto picture = [](int w, int h, int from, int to) {
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int a = y == h - 1 ? 0 : x >= from && x < to ? 90 : 255;
                bgra.insert(bgra.end(),
                            {std::uint8_t(a * x / w), std::uint8_t(a * y / h), std::uint8_t(a / 2), std::uint8_t(a)});
            }
        return cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(bgra));
    };
    LayerPtr root = box({0, 0, 60, 40}, kWhite);
    root->addSublayer(box({0, 10, 60, 8}, kRed));
    auto shown = Layer::create();
    shown->setFrame({6, 5, 30, 20});
    root->addSublayer(shown);
    const cg::Image large = picture(90, 60, 20, 30);
    struct Case {
        cg::Image contents;
        double x, width;
        const char* what;
    } cases[] = {
        {picture(60, 40, 40, 50), 6, 30, "at its own size, translucent on the right"},
        {picture(60, 40, 5, 12), 6, 30, "the next picture, translucent on the left"},
        {picture(60, 40, 5, 12), 8.5, 30, "moved by whole device pixels"},
        {large, 8.5, 30, "its device copy"},
        {large, 8.3, 30, "its device copy made again between pixels"},
        {large, 8, 45, "the same contents at their own size"},
        {large, 8.5, 30, "its device copy again"},
    };
    for (const Case& c : cases) {
        shown->setContents(c.contents);
        shown->setFrame({c.x, 5, c.width, c.width * 2 / 3});
        // Drawn twice: the second time at rest, its device copy made for its place.
        (void)Compositor::renderImage(*root, 2);
        const cg::Image got = Compositor::renderImage(*root, 2);
        auto peer = cg::BitmapContext::create(120, 80, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
        peer->beginTransparencyLayer();
        Compositor::renderInContext(*root, *peer);
        peer->endTransparencyLayer();
        EXPECT_EQ(largestDifference(cg::BitmapContext::takeImage(std::move(peer)), got), 0) << c.what;
    }
}

// Layers made afresh for a picture that other layers showed (a list's cells, its pages' views) come out to the bit as
// a layer that is the first to show it does, at each size and place within a device pixel: the first is drawn on a
// thread of its own, which has composited nothing before.
TEST(CompositorTest, AFreshLayerShowingAPictureOthersShowedComesOutAsTheFirstToShowIt)
{
    // In RGBA, so that the device takes a copy of it; translucent in a band of columns.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 45; ++x) {
            const int a = x >= 30 && x < 36 ? 120 : 255;
            rgba.insert(rgba.end(), {std::uint8_t(x * 5 * a / 255), std::uint8_t(y * 8 * a / 255),
                                     std::uint8_t((90 + x) * a / 255), std::uint8_t(a)});
        }
    const cg::Image picture = cg::Image::create(45, 30, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
    // The tree with a fresh layer showing the picture at `frame`, composited twice: the second time at rest, with
    // what the first composite learnt of the picture.
    const auto composite = [&](const cg::Rect& frame) {
        LayerPtr root = box({0, 0, 60, 40}, kWhite);
        root->addSublayer(box({0, 10, 60, 8}, kRed));
        auto shown = Layer::create();
        shown->setContents(picture);
        shown->setFrame(frame);
        root->addSublayer(shown);
        (void)Compositor::renderImage(*root, 2);
        return Compositor::renderImage(*root, 2);
    };
    struct Case {
        cg::Rect frame;
        const char* what;
    } cases[] = {
        {{6, 5, 30, 20}, "the first layer"},
        {{6, 5, 30, 20}, "another in the same place"},
        {{9.5, 7, 30, 20}, "another moved by whole device pixels"},
        {{6.25, 5, 30, 20}, "another between device pixels"},
        {{6, 5.75, 30, 20}, "another between device pixels downwards"},
        {{6, 5, 36, 20}, "another wider"},
        {{6, 5, 36, 24}, "another at another size"},
        {{6, 5, 30, 20}, "another in the first place after those"},
    };
    for (const Case& c : cases) {
        const cg::Image got = composite(c.frame);
        cg::Image first;
        std::thread([&] { first = composite(c.frame); }).join();
        EXPECT_EQ(largestDifference(first, got), 0) << c.what;
    }
}

// What lies under a picture that covers all the clip leaves with opaque pixels is not drawn; where the picture is
// not opaque everywhere, or covers some pixels only in part, it is, so the clip's pixels come out as when the
// picture covers only part of the drawing.
TEST(CompositorTest, APictureCoveringTheClipHidesWhatIsUnderItOnlyWhereItIsOpaque)
{
    const auto picture = [](int w, int h, int clearAt) {
        std::vector<std::uint8_t> bgra;
        for (int i = 0; i < w * h; ++i) {
            const auto a = std::uint8_t(i == clearAt ? 128 : 255);
            bgra.insert(bgra.end(),
                        {std::uint8_t(a * (i % w) / w), std::uint8_t(a / 2), std::uint8_t(a * (i / w) / h), a});
        }
        return cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(bgra));
    };
    struct Case {
        cg::Rect frame;
        int clearAt;
        double cameFrom; // where it was shown last, to the left
        const char* what;
    } cases[] = {
        {{10, 6, 30, 20}, -1, 10, "opaque, on whole pixels, grown"},
        {{10, 6, 30, 20}, 7, 10, "with one translucent pixel"},
        {{10.3, 6, 30, 20}, -1, 10.05, "moving off whole pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tree = [&] {
            LayerPtr root = box({0, 0, 60, 40}, kWhite);
            root->addSublayer(box({4, 2, 30, 30}, cg::Color{0, 0, 1, 1}));
            root->addSublayer(box({20, 10, 30, 20}, cg::Color{1, 0, 0, 0.5}));
            auto cover = Layer::create();
            cover->setContents(picture(40, 25, c.clearAt));
            cover->setFrame({c.cameFrom, c.frame.minY(), c.frame.width(), c.frame.height()});
            root->addSublayer(cover);
            (void)Compositor::renderImage(*root, 2);
            cover->setFrame(c.frame);
            return root;
        };
        const cg::Image whole = Compositor::renderImage(*tree(), 2);
        // Only the picture's box drawn: it covers all of the clip.
        auto part = cg::BitmapContext::create(120, 80, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
        part->clipToRect({std::ceil(c.frame.minX() * 2) / 2, c.frame.minY(), std::floor(c.frame.width() * 2) / 2 - 0.5,
                          c.frame.height()});
        Compositor::renderInContext(*tree(), *part);
        const cg::Image drawn = cg::BitmapContext::takeImage(std::move(part));
        int worst = 0;
        for (int y = int(c.frame.minY() * 2); y < int(c.frame.maxY() * 2); ++y)
            for (int x = int(std::ceil(c.frame.minX() * 2));
                 x < int(std::ceil(c.frame.minX() * 2)) + int(c.frame.width() * 2) - 1; ++x)
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(int(drawn.row(y)[4 * x + k]) - int(whole.row(y)[4 * x + k])));
        EXPECT_EQ(worst, 0);
    }
}

TEST(CompositorTest, ABackgroundUnderAFirstSublayerPromisedOpaqueIsNotPainted)
{
    // The promise is trusted: a blue picture with a clear square, promised opaque over its superlayer's bounds,
    // shows what lies under the superlayer through the square; not promised, or off the device's pixels, the
    // superlayer's red background shows there.
    struct Case {
        const char* name;
        double x;
        bool promised;
        std::array<int, 4> hole; // blue, green, red, alpha
    };
    for (const Case& c :
         {Case{"promised", 10, true, {255, 255, 255, 255}}, Case{"not promised", 10, false, {0, 0, 255, 255}},
          Case{"off the pixels", 10.5, true, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.name);
        auto root = box({0, 0, 100, 80}, kWhite);
        auto holder = box({c.x, 10, 60, 40}, kRed);
        std::vector<std::uint8_t> pixels(60 * 40 * 4);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool clear = x >= 5 && x < 25 && y >= 5 && y < 25;
                const std::uint8_t v[4] = {0, 0, std::uint8_t(clear ? 0 : 255), std::uint8_t(clear ? 0 : 255)};
                std::copy(v, v + 4, &pixels[std::size_t(y * 60 + x) * 4]);
            }
        auto picture = Layer::create();
        picture->setFrame({0, 0, 60, 40});
        picture->setContents(cg::Image::create(60, 40, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels)));
        picture->setOpaque(c.promised);
        holder->addSublayer(picture);
        root->addSublayer(holder);
        const cg::Image shown = Compositor::renderImage(*root, 1);
        const std::uint8_t* p = shown.row(25) + 4 * 25;
        EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, c.hole)) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        const std::uint8_t* q = shown.row(45) + 4 * 60;
        EXPECT_TRUE(near({q[0], q[1], q[2], q[3]}, {255, 0, 0, 255})) << "blue where it shows";
    }
}

TEST(CompositorTest, AChangeInsideAMaskRefreshesTheRasterizedPictureAndTheBackingAboveIt)
{
    // A rasterized card under a holder, cut by a mask that has a sublayer of its own: each change inside the mask
    // shows in the card's kept picture and in a backing that presents the tree.
    struct Change {
        const char* what;
        std::function<void(ShapeLayer& mask, Layer& spot)> apply;
    };
    const Change changes[] = {
        {"the mask's own path",
         [](ShapeLayer& mask, Layer&) {
             cg::Path smaller;
             smaller.addEllipse({10, 10, 20, 20});
             mask.setPath(smaller);
         }},
        {"a sublayer of the mask",
         [](ShapeLayer&, Layer& spot) {
             spot.setPosition({6, 34});
         }},
        {"the mask's contents",
         [](ShapeLayer& mask, Layer&) {
             auto opaque = cg::BitmapContext::create(4, 4, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
             opaque->setFillColor({0, 0, 0, 1});
             opaque->fillRect({0, 0, 4, 4});
             mask.setContents(opaque->makeImage());
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        auto root = box({0, 0, 80, 60}, kWhite);
        auto holder = box({5, 5, 70, 50}, std::nullopt);
        auto card = box({10, 5, 40, 40}, kRed);
        card->addSublayer(box({20, 0, 20, 40}, kBlue));
        auto mask = ShapeLayer::create();
        mask->setFrame({0, 0, 40, 40});
        cg::Path circle;
        circle.addEllipse({0, 0, 40, 40});
        mask->setPath(circle);
        auto spot = box({30, 30, 8, 8}, kGreen);
        mask->addSublayer(spot);
        card->setMask(mask);
        card->setShouldRasterize(true);
        card->setRasterizationScale(2);
        holder->addSublayer(card);
        root->addSublayer(holder);
        Backing backing;
        (void)backing.update({{root, {0, 0}}}, 160, 120, 2); // the first picture is whole; its rectangles say nothing
        const cg::Image before = Compositor::renderImage(*root, 2);

        change.apply(*mask, *spot);
        (void)backing.update({{root, {0, 0}}}, 160, 120, 2); // the pixels are compared below
        const cg::Image kept = Compositor::renderImage(*root, 2);
        card->setShouldRasterize(false);
        const cg::Image direct = Compositor::renderImage(*root, 2);
        card->setShouldRasterize(true);
        const cg::Image fresh = Compositor::renderImage(*root, 2);
        EXPECT_NE(largestDifference(before, fresh), 0) << "the change shows";
        EXPECT_EQ(largestDifference(kept, fresh), 0) << "the kept picture was drawn again";
        EXPECT_LE(largestDifference(direct, fresh), 2);
        EXPECT_EQ(largestDifference(backing.image(), fresh), 0) << "the backing redrew the masked card";
    }
}

TEST(CompositorTest, ALayerLongerThanOneBitmapDrawsAtTheLargestScaleThatFits)
{
    // A laid-out page can be taller than the 32767 pixels one bitmap holds at the screen's scale.
    struct Drawer : LayerDelegate {
        bool implementsDrawLayer() const override { return true; }
        void drawLayer(Layer& layer, cg::BitmapContext& ctx) override
        {
            ctx.setFillColor(kGreen);
            ctx.fillRect({0, layer.bounds().height() - 100, 20, 100}); // the last 100 points
        }
    };
    auto drawer = std::make_shared<Drawer>();
    auto tall = Layer::create();
    tall->setFrame({0, 0, 20, 20000});
    tall->setDelegate(drawer);
    tall->setContentsScale(2);
    tall->setNeedsDisplay();
    tall->displayIfNeeded();
    ASSERT_TRUE(tall->contents());
    EXPECT_LE(tall->contents().height(), 32767);
    EXPECT_GE(tall->contents().height(), 32000);
    const cg::Image image = tall->contents().converted(cg::PixelFormat::RGBA8Premultiplied);
    const auto* bottom = image.row(image.height() - 2);
    EXPECT_EQ(bottom[3], 255) << "the end of the page is drawn";
    EXPECT_EQ(image.row(0)[3], 0);
}

namespace {

// A picture with every channel and the alpha varying across it.
cg::Image varied(int w, int h)
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int a = 90 + 165 * (x + y) / (w + h - 2);
            rgba.insert(rgba.end(), {std::uint8_t(a * x / (w - 1)), std::uint8_t(a * y / (h - 1)),
                                     std::uint8_t(a * (w - 1 - x) / (w - 1)), std::uint8_t(a)});
        }
    }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

} // namespace

// A translucent layer is faded as one group; drawn in one part it takes its opacity straight, which must look the
// same within a level. Each layer is drawn once by itself and once inside a translucent layer of the same place
// that holds it opaque, which is faded as a group.
TEST(CompositorTest, ATranslucentLayerLooksAsFadedAsOneGroup)
{
    const cg::Image picture = varied(8, 6);
    const auto backed = [](cg::Color c) { return [c] { return box({}, c); }; };
    const auto pictured = [&](ContentsGravity gravity = ContentsGravity::Resize) {
        return [&picture, gravity] {
            auto layer = Layer::create();
            layer->setContents(picture);
            layer->setContentsGravity(gravity);
            return layer;
        };
    };
    const auto shaped = [](bool fill, bool stroke) {
        return [fill, stroke] {
            auto shape = ShapeLayer::create();
            cg::Path star;
            star.moveTo(4, 4), star.lineTo(30, 20), star.lineTo(2, 22), star.lineTo(28, 3);
            star.closeSubpath();
            shape->setPath(star);
            shape->setFillColor(fill ? std::optional(kBlue) : std::nullopt);
            shape->setStrokeColor(stroke ? std::optional(cg::Color{1, 0.5, 0, 1}) : std::nullopt);
            shape->setLineWidth(3);
            return std::static_pointer_cast<Layer>(shape);
        };
    };
    const auto with = [](std::function<LayerPtr()> make, std::function<void(Layer&)> change) {
        return [make, change] {
            LayerPtr layer = make();
            change(*layer);
            return layer;
        };
    };
    const auto border = [](Layer& l) {
        l.setBorderWidth(3);
        l.setBorderColor({0, 0.8, 0.2, 1});
    };
    const cg::AffineTransform turned = cg::AffineTransform::rotation(0.3),
                              grown =
                                  cg::AffineTransform::scale(1.37, 0.81).concat(cg::AffineTransform::rotation(-1.1));
    struct Case {
        const char* what;
        std::function<LayerPtr()> make;
        cg::AffineTransform transform;
    } cases[] = {
        // One part each: straight.
        {"a background", backed({1, 0, 0, 1}), {}},
        {"a translucent background, turned", backed({0.2, 0.6, 1, 0.7}), turned},
        {"a rounded background, cut to its corners", with(backed(kGreen), [](Layer& l) { l.setCornerRadius(7); }), {}},
        {"contents stretched", pictured(), {}},
        {"contents stretched and turned", pictured(), turned},
        {"contents grown and turned", pictured(), grown},
        {"contents at their size, centred", pictured(ContentsGravity::Center), {}},
        {"contents filling rounded bounds",
         with(pictured(ContentsGravity::ResizeAspectFill),
              [](Layer& l) {
                  l.setCornerRadius(6);
                  l.setMasksToBounds(true);
              }),
         turned},
        {"a border alone", with([] { return Layer::create(); }, border), turned},
        {"a shape's fill", shaped(true, false), turned},
        {"a shape's stroke over itself", shaped(false, true), {}},
        {"a hidden sublayer",
         with(backed(kRed),
              [](Layer& l) {
                  auto hidden = box({2, 2, 10, 10}, kBlue);
                  hidden->setHidden(true);
                  l.addSublayer(hidden);
              }),
         {}},
        // Parts that meet: a group.
        {"a background and its border", with(backed(kRed), border), turned},
        {"a background under contents", with(pictured(), [](Layer& l) { l.setBackgroundColor(kYellow); }), {}},
        {"a shape's fill and stroke", shaped(true, true), grown},
        {"contents stretched about their centre",
         with(pictured(),
              [](Layer& l) {
                  l.setContentsCenter({0.25, 0.25, 0.5, 0.5});
              }),
         turned},
        {"a background cut by a mask",
         with(backed(kRed),
              [](Layer& l) {
                  auto disc = ShapeLayer::create();
                  disc->setFrame({0, 0, 30, 24});
                  cg::Path circle;
                  circle.addEllipse({0, 0, 30, 24});
                  disc->setPath(circle);
                  l.setMask(disc);
              }),
         {}},
        {"a sublayer over the background",
         with(backed(kRed),
              [](Layer& l) {
                  l.addSublayer(box({2, 2, 20, 10}, kBlue));
              }),
         {}},
        {"a shadow under the background",
         with(backed(kBlue),
              [](Layer& l) {
                  l.setShadowOpacity(1);
                  l.setShadowRadius(2);
                  l.setShadowOffset({3, 3});
              }),
         {}},
        {"a gradient, drawn as it is composited",
         [] {
             auto gradient = GradientLayer::create();
             gradient->setColors({kRed, cg::Color{0, 0, 1, 0.5}});
             return std::static_pointer_cast<Layer>(gradient);
         },
         {}},
        {"a rasterized card",
         with(backed(kRed),
              [](Layer& l) {
                  l.addSublayer(box({2, 2, 20, 10}, kBlue));
                  l.setShouldRasterize(true);
                  l.setRasterizationScale(2);
              }),
         turned},
    };
    const cg::Rect frame{13.3, 9.6, 33, 25};
    for (double scale : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            // Over stripes of colour, where a wrong fade shows.
            const auto backdrop = [] {
                auto root = box({0, 0, 60, 45}, kWhite);
                root->addSublayer(box({0, 0, 60, 15}, cg::Color{0.9, 0.1, 0.4, 1}));
                root->addSublayer(box({20, 0, 15, 45}, cg::Color{0.1, 0.3, 0.2, 0.6}));
                return root;
            };
            auto straight = backdrop();
            LayerPtr layer = c.make();
            layer->setFrame(frame);
            layer->setAffineTransform(c.transform);
            layer->setOpacity(0.55);
            straight->addSublayer(layer);

            auto grouped = backdrop();
            auto fader = Layer::create();
            fader->setFrame(frame);
            fader->setAffineTransform(c.transform);
            fader->setOpacity(0.55);
            LayerPtr held = c.make();
            held->setFrame({0, 0, frame.width(), frame.height()});
            fader->addSublayer(held);
            grouped->addSublayer(fader);

            const cg::Image drawn = Compositor::renderImage(*straight, scale);
            // A group rounds a partly covered pixel once more than a straight fade: along turned edges, a few
            // pixels differ by two levels.
            const Difference d = compared(drawn, Compositor::renderImage(*grouped, scale));
            EXPECT_LE(d.largest, 2);
            EXPECT_LE(d.beyondOne * 200, d.pixels) << d.beyondOne << " pixels differ by two";
            if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"); dir && scale == 2) {
                std::string name = c.what;
                std::replace(name.begin(), name.end(), ' ', '_');
                cg::writeImageFile(drawn, std::string(dir) + "/ca_translucent_" + name + ".png", cg::ImageType::PNG);
            }
        }
    }
}

// A backing's redraw fades a translucent layer's group over the pixels the layer covers only: all that its subtree
// draws, beyond its bounds too, still shows as a whole composite draws it.
TEST(CompositorTest, ATranslucentGroupRedrawnByABackingKeepsAllItsSubtreeDraws)
{
    auto root = box({0, 0, 200, 150}, kWhite);
    auto other = box({10, 10, 30, 30}, kGreen);
    root->addSublayer(other);
    auto card = box({50, 40, 60, 50}, kBlue);
    card->setOpacity(0.6);
    card->setBorderWidth(2);
    card->setBorderColor(kYellow);
    // Past the card's bounds: a sublayer with a shadow blurred from its drawing, one of its own past that one's
    // frame, contents placed by their gravity and a stroke.
    auto beyond = box({40, -20, 40, 30}, kRed);
    auto further = box({30, 25, 30, 20}, kGreen);
    beyond->addSublayer(further);
    beyond->setShadowOpacity(0.8);
    beyond->setShadowRadius(4);
    beyond->setShadowOffset({3, 4});
    card->addSublayer(beyond);
    auto pictured = Layer::create();
    pictured->setFrame({-30, 30, 20, 20});
    pictured->setContents(varied(60, 12));
    pictured->setContentsGravity(ContentsGravity::Center);
    card->addSublayer(pictured);
    auto stroked = ShapeLayer::create();
    stroked->setFrame({0, 0, 10, 10});
    cg::Path line;
    line.moveTo(50, 45), line.lineTo(100, 80);
    stroked->setPath(line);
    stroked->setFillColor(std::nullopt);
    stroked->setStrokeColor(kRed);
    stroked->setLineWidth(4);
    card->addSublayer(stroked);
    root->addSublayer(card);

    Backing backing;
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {{"the first frame", [] {}},
                 {"a layer moves over part of the card",
                  [&] {
                      other->setPosition({60, 50});
                  }},
                 {"the card fades further", [&] { card->setOpacity(0.35); }},
                 {"a layer deep in the card moves",
                  [&] {
                      further->setPosition({70, 60});
                  }},
                 {"the card moves", [&] {
                      card->setPosition({90, 70});
                  }}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        (void)backing.update({{root, {0, 0}}}, 400, 300, 2); // the pixels are compared below
        EXPECT_EQ(largestDifference(backing.image(), Compositor::renderImage(*root, 2)), 0);
    }
}

namespace {

// A card turned in perspective, as the clipboard's cover flow shows one: a shadow of its outline, a picture, a
// sublayer drawn at compositing time that counts its drawings, and a darkening scrim over it all.
struct TurnedCard {
    LayerPtr root = box({0, 0, 320, 220}, cg::Color{0.3, 0.3, 0.32, 1});
    LayerPtr card = box({90, 50, 140, 110}, kWhite);
    LayerPtr picture = box({10, 10, 120, 90}, kBlue);
    std::shared_ptr<CountedDrawing> counted = CountedDrawing::create();
    LayerPtr scrim = box({0, 0, 140, 110}, cg::Color{0, 0, 0, 1});

    // Drawn whole, as cairo composes the layer's group over its shadow: a mask opaque over all the card draws
    // changes none of its pixels, and keeps no flat picture for it.
    enum class Keeping { Kept, DrawnWhole };
    TurnedCard(double angle, double scrimOpacity, Keeping keeping = Keeping::Kept)
    {
        if (keeping == Keeping::DrawnWhole)
            card->setMask(box({-30, -30, 200, 170}, kWhite));
        cg::Path outline;
        outline.addRect({0, 0, 140, 110});
        card->setShadowPath(outline);
        card->setShadowOpacity(0.3);
        card->setShadowRadius(4);
        counted->setFrame({30, 20, 16, 16});
        card->addSublayer(picture);
        card->addSublayer(counted);
        card->addSublayer(scrim);
        root->addSublayer(card);
        turn(angle, scrimOpacity);
    }
    void turn(double angle, double scrimOpacity)
    {
        Transform3D perspective;
        perspective.m34 = -1.0 / 650;
        card->setTransform(perspective.rotate(angle, 0, 1, 0));
        scrim->setOpacity(scrimOpacity);
    }
    cg::Image render() { return Compositor::renderImage(*root, 2); }
};

bool samePixels(const cg::Image& a, const cg::Image& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

// A turned layer keeps its flat picture while it only turns, is laid out again in the same place and its last
// sublayer fades, and draws what a tree drawn afresh draws; a change under it is drawn at once. So for a card
// opaque under the scrim, and for one that shows its shadow through.
TEST(CompositorTest, TurnedLayerKeepsItsPictureWhileOnlyItsScrimFades)
{
    for (const cg::Color& cardColor : {kWhite, cg::Color{0.9, 0.8, 1, 0.55}}) {
        SCOPED_TRACE(cardColor.alpha);
        TurnedCard shown(0.50, 0.2);
        shown.card->setBackgroundColor(cardColor);
        (void)shown.render(); // the first frame: drawn whole
        EXPECT_EQ(shown.counted->drawings, 1);
        for (auto [angle, opacity] : {std::pair{0.52, 0.45}, std::pair{0.51, 0.7}, std::pair{0.51, 0.0}}) {
            SCOPED_TRACE(opacity);
            shown.turn(angle, opacity);
            // Laid out again, as a collection view lays out its cells on each step: the same frames and shadow.
            shown.card->setBounds(shown.card->bounds());
            shown.card->setPosition(shown.card->position());
            shown.picture->setFrame(shown.picture->frame());
            shown.card->setShadowPath(shown.card->shadowPath());
            const cg::Image kept = shown.render();
            EXPECT_EQ(shown.counted->drawings, 1) << "only the scrim is drawn again";
            TurnedCard whole(angle, opacity, TurnedCard::Keeping::DrawnWhole);
            whole.card->setBackgroundColor(cardColor);
            EXPECT_TRUE(samePixels(kept, whole.render()));
        }
        // A change that leaves the card's picture translucent.
        const cg::Color changedColor{0, 0.8, 0.2, 0.5};
        shown.picture->setBackgroundColor(changedColor);
        const cg::Image changed = shown.render();
        EXPECT_EQ(shown.counted->drawings, 2);
        TurnedCard whole(0.51, 0.0, TurnedCard::Keeping::DrawnWhole);
        whole.card->setBackgroundColor(cardColor);
        whole.picture->setBackgroundColor(changedColor);
        EXPECT_TRUE(samePixels(changed, whole.render()));
    }
}

// A turned card whose scrims are pictures, as the cover flow's are: the one upright, the other turned by half a
// turn, each faded through every kind of opacity (none as cairo counts it, the least it paints, the most short of
// opaque, opaque) and drawn again while only the fade moves, comes out as the card drawn whole by cairo does, over
// an opaque card and over one that shows its shadow through.
TEST(CompositorTest, TurnedLayerFadesItsPictureScrimsAsCairoDrawsThem)
{
    // A ramp of darkening, with colour in it so that each channel's rounding shows.
    std::vector<std::uint8_t> ramp;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const int a = x * 255 / 31, v = a * (y + 1) / 17;
            ramp.insert(ramp.end(), {std::uint8_t(v), std::uint8_t(v / 2), std::uint8_t(a / 3), std::uint8_t(a)});
        }
    const cg::Image picture = cg::Image::create(32, 16, cg::PixelFormat::RGBA8Premultiplied, std::move(ramp));
    const auto withPictureScrim = [&](TurnedCard& card, bool halfTurned, const cg::Rect& frame) {
        card.scrim->setFrame(frame);
        card.scrim->setBackgroundColor(std::nullopt);
        card.scrim->setContents(picture);
        if (halfTurned)
            card.scrim->setAffineTransform(cg::AffineTransform::rotation(std::numbers::pi));
    };
    // On whole pixels of the flat picture at any quarter density, and between them.
    const cg::Rect frames[] = {{3, 4, 136, 104}, {2.9, 4.1, 136.3, 103.7}};
    for (const cg::Color& cardColor : {kWhite, cg::Color{0.9, 0.8, 1, 0.55}})
        for (bool halfTurned : {false, true})
            for (const cg::Rect& frame : frames) {
                SCOPED_TRACE(std::string(halfTurned ? "half turned" : "upright") + ", card alpha " +
                             std::to_string(cardColor.alpha) + ", at x " + std::to_string(frame.minX()));
                TurnedCard shown(0.5, 0.3);
                shown.card->setBackgroundColor(cardColor);
                withPictureScrim(shown, halfTurned, frame);
                (void)shown.render(); // the first frame: drawn whole
                for (double opacity : {0.3, 0.0038, 0.0039, 0.45, 0.9960, 0.9961, 1.0, 0.7}) {
                    SCOPED_TRACE(opacity);
                    shown.turn(0.52, opacity);
                    // Twice: the half-turned picture's samples are kept once the same draw comes again.
                    (void)shown.render();
                    const cg::Image kept = shown.render();
                    EXPECT_EQ(shown.counted->drawings, 1) << "only the scrim is drawn again";
                    TurnedCard whole(0.52, opacity, TurnedCard::Keeping::DrawnWhole);
                    whole.card->setBackgroundColor(cardColor);
                    withPictureScrim(whole, halfTurned, frame);
                    EXPECT_TRUE(samePixels(kept, whole.render()));
                }
            }
}

namespace {

// Premultiplied noise with every alpha, so that each sample and each edge shows.
cg::Image noisePicture(int width, int height, unsigned seed)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        seed = seed * 1103515245 + 12345;
        const int a = int(seed >> 24), r = int((seed >> 16) & 0xff) * a / 255, g = int((seed >> 8) & 0xff) * a / 255;
        pixels.insert(pixels.end(),
                      {std::uint8_t(r), std::uint8_t(g), std::uint8_t((r + g) / 2 * a / 255), std::uint8_t(a)});
    }
    return cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
}

// A card as the cover flow draws one: a box of `alpha` casting its shadow along its outline, with a noise picture
// inset by 8 (`seed`'s).
LayerPtr coverCard(const cg::Rect& frame, double alpha, unsigned seed)
{
    LayerPtr card = box(frame, cg::Color{0.9, 0.85, 0.8, alpha});
    cg::Path outline;
    outline.addRect({0, 0, frame.width(), frame.height()});
    card->setShadowPath(outline);
    card->setShadowOpacity(0.3);
    card->setShadowRadius(4);
    LayerPtr picture = box({8, 8, frame.width() - 16, frame.height() - 16}, std::nullopt);
    picture->setContents(noisePicture(40, 30, seed));
    card->addSublayer(picture);
    return card;
}

// Turned by `angle` about its vertical axis, in the cover flow's perspective.
void turnLikeACoverCard(Layer& card, double angle)
{
    Transform3D perspective;
    perspective.m34 = -1.0 / 650;
    card.setTransform(perspective.rotate(angle, 0, 1, 0));
}

} // namespace

// Contents shown through a flipped device space, drawn again and again in the same place as a card's scrim is
// while it fades, come out as cairo draws the picture there each time: at once, from the samples kept once the
// same draw comes twice, and again at once after a move. Turned otherwise, or clipped between pixels, they are
// drawn as cairo draws them and keep nothing.
TEST(CompositorTest, FlippedContentsDrawnAgainInPlaceComeOutAsCairoDrawsThem)
{
    struct Case {
        const char* what;
        cg::AffineTransform turn;
        double scale;
        cg::Rect frame;
        int pictureWidth, pictureHeight;
        cg::Rect holder;
        bool clipped, kept;
    } cases[] = {
        {"half a turn, enlarged",
         cg::AffineTransform::rotation(std::numbers::pi),
         2,
         {7.3, 5.6, 41, 29},
         13,
         9,
         {2, 3, 56, 40},
         false,
         true},
        {"half a turn, at a quarter step",
         cg::AffineTransform::rotation(std::numbers::pi),
         1.75,
         {6, 4.25, 44.5, 31},
         64,
         64,
         {2, 3, 56, 40},
         false,
         true},
        {"mirrored across", {-1, 0, 0, 1, 0, 0}, 2, {5.1, 6, 40, 30}, 17, 23, {2, 3, 56, 40}, false, true},
        {"mirrored upside down, made smaller",
         {1, 0, 0, -1, 0, 0},
         0.6,
         {3, 2.7, 50, 36},
         150,
         120,
         {2, 3, 56, 40},
         false,
         true},
        {"half a turn, cut by a clip of whole pixels",
         cg::AffineTransform::rotation(std::numbers::pi),
         2,
         {30.7, 21.1, 44, 30},
         31,
         29,
         {2, 3, 56, 40},
         true,
         true},
        {"half a turn, clipped between pixels",
         cg::AffineTransform::rotation(std::numbers::pi),
         1.25,
         {8.7, 9.1, 44, 30},
         31,
         29,
         {2, 3, 56, 40},
         true,
         false},
        {"turned otherwise",
         cg::AffineTransform::rotation(4.51988),
         3.25,
         {4.43817, 18.0792, 43.5643, 34.0372},
         54,
         52,
         {3.10756, 5.5869, 45.6004, 32.854},
         false,
         false},
    };
    const cg::Color background{0.2, 0.5, 0.7, 0.6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = box({0, 0, 64, 48}, background);
        auto holder = Layer::create();
        holder->setFrame(c.holder);
        holder->setMasksToBounds(c.clipped);
        root->addSublayer(holder);
        auto flipped = Layer::create();
        const cg::Image picture = noisePicture(c.pictureWidth, c.pictureHeight, unsigned(c.pictureWidth));
        flipped->setContents(picture);
        flipped->setFrame(c.frame);
        flipped->setAffineTransform(c.turn);
        holder->addSublayer(flipped);
        const auto drawnAsCairoDrawsIt = [&](double opacity) {
            auto ctx = cg::BitmapContext::create(int(std::ceil(64 * c.scale)), int(std::ceil(48 * c.scale)),
                                                 cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, c.scale);
            ctx->translateCTM(0, 0);
            cg::Path whole;
            whole.addRect(root->bounds());
            ctx->setFillColor(background);
            ctx->fill(whole);
            ctx->concatCTM(holder->transformToSuperlayer());
            if (c.clipped) {
                cg::Path inside;
                inside.addRect(holder->bounds());
                ctx->beginPath();
                ctx->addPath(inside);
                ctx->clip();
            }
            ctx->concatCTM(flipped->transformToSuperlayer());
            ctx->setAlpha(opacity);
            ctx->setInterpolationQuality(cg::InterpolationQuality::Medium);
            ctx->drawImage(picture, flipped->bounds());
            return ctx->makeImage();
        };
        // Fading in place, then moved by a fraction of a point, then fading there.
        const std::pair<double, double> frames[] = {{0.3, 0},    {0.8, 0},   {1.0, 0},  {0.55, 0},
                                                    {0.55, 0.4}, {0.2, 0.4}, {0.9, 0.4}};
        for (auto [opacity, shift] : frames) {
            SCOPED_TRACE(testing::Message() << "opacity " << opacity << ", moved " << shift);
            flipped->setOpacity(opacity);
            flipped->setPosition({c.frame.minX() + c.frame.width() / 2 + shift, c.frame.minY() + c.frame.height() / 2});
            EXPECT_TRUE(samePixels(Compositor::renderImage(*root, c.scale), drawnAsCairoDrawsIt(opacity)));
        }
        EXPECT_EQ(bool(flipped->sampledPixels().pixels), c.kept);
    }
}

// Turned cards over one another, as the cover flow stacks them: a card is warped and composited only where no card
// drawn later paints over it opaquely, and the picture is what drawing them one after another gives. So beside a
// taller card and under a shorter one, wholly under one, under a translucent one (which hides nothing), and in a
// strip that clips them.
TEST(CompositorTest, TurnedLayersUnderOpaqueOnesComeOutAsDrawnOneAfterAnother)
{
    struct Card {
        cg::Rect frame;
        double angle, alpha;
    };
    struct Case {
        const char* what;
        std::vector<Card> cards;
        bool clipped = false;
        int steps = 1;
    };
    const Case cases[] = {
        {"beside a taller card",
         {{{20, 40, 140, 110}, 0.9, 1}, {{240, 40, 140, 110}, -0.9, 1}, {{125, 10, 150, 175}, 0.05, 1}},
         false,
         12},
        {"under a shorter card", {{{30, 20, 140, 150}, 0.7, 1}, {{110, 60, 150, 70}, -0.1, 1}}},
        {"wholly under a card", {{{150, 70, 70, 50}, 0.3, 1}, {{110, 20, 150, 150}, 0.02, 1}}},
        {"under a translucent card", {{{30, 40, 140, 110}, 0.7, 1}, {{110, 10, 150, 175}, -0.1, 0.6}}},
        {"in a strip that clips them", {{{20, 20, 140, 150}, 0.8, 1}, {{120, 10, 150, 175}, 0.05, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerPtr root = box({0, 0, 400, 200}, cg::Color{0.3, 0.3, 0.32, 1});
        LayerPtr strip = box(c.clipped ? cg::Rect{0, 40, 400, 120} : cg::Rect{0, 0, 400, 200}, std::nullopt);
        strip->setMasksToBounds(c.clipped);
        root->addSublayer(strip);
        std::vector<LayerPtr> cards;
        for (std::size_t i = 0; i < c.cards.size(); ++i) {
            const Card& spec = c.cards[i];
            cg::Rect frame = spec.frame;
            frame.origin.y -= strip->frame().minY();
            LayerPtr card = coverCard(frame, spec.alpha, unsigned(i) + 3);
            card->addSublayer(box({0, 0, frame.width(), frame.height()}, cg::Color{0, 0, 0, 0.35}));
            turnLikeACoverCard(*card, spec.angle);
            strip->addSublayer(card);
            cards.push_back(card);
        }
        const auto showOnly = [&](std::optional<std::size_t> shown) {
            for (std::size_t i = 0; i < cards.size(); ++i)
                cards[i]->setHidden(i != shown);
        };
        // Moved along between pixels, as a scroll moves them, so that the parts' edges cut the cards' anywhere.
        for (int step = 0; step < c.steps; ++step) {
            SCOPED_TRACE(step);
            for (const LayerPtr& card : cards) {
                card->setPosition({card->position().x + 1.37, card->position().y});
                card->setHidden(false);
            }
            // The first frame draws the cards' flat pictures; from the next on, what each paints is known before it
            // is drawn.
            (void)Compositor::renderImage(*root, 2);
            const cg::Image together = Compositor::renderImage(*root, 2);

            auto apart = cg::BitmapContext::create(together.width(), together.height(),
                                                   cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
            showOnly(std::nullopt);
            Compositor::renderInContext(*root, *apart);
            for (std::size_t i = 0; i < cards.size(); ++i) {
                showOnly(i);
                apart->saveGState();
                apart->translateCTM(strip->frame().minX(), strip->frame().minY());
                Compositor::renderInContext(*strip, *apart);
                apart->restoreGState();
            }
            EXPECT_TRUE(samePixels(together, apart->makeImage()));
        }
    }
}

// A turned card's pixels that it paints opaque are warped straight onto the target once its flat picture is kept.
// On the frame that draws a card's flat picture afresh nothing is known yet of what it paints, and all of it is
// composited through its quadrilateral as cairo paints it: the next frame must come out the same. So for a card
// turned a little and far, one partly off the target, a stack whose later cards hide parts of the earlier ones,
// cards drawn through a translucent layer's group, and cards in a strip whose clip cuts them.
TEST(CompositorTest, TurnedLayersPaintingOpaqueComeOutAsOnTheFrameThatDrawsThemAfresh)
{
    struct Card {
        cg::Rect frame;
        double angle;
    };
    struct Case {
        const char* what;
        std::vector<Card> cards;
        double stripOpacity = 1;
        bool clipped = false;
    };
    const Case cases[] = {
        {"turned a little", {{{110, 30, 160, 130}, 0.04}}},
        {"turned far", {{{110, 30, 160, 130}, 1.2}}},
        {"partly off the target", {{{-60, 20, 160, 150}, -0.7}}},
        {"a stack", {{{20, 40, 140, 110}, 0.9}, {{240, 40, 140, 110}, -0.9}, {{125, 10, 150, 175}, 0.05}}},
        {"through a group", {{{30, 40, 140, 110}, 0.7}, {{150, 30, 150, 140}, -0.2}}, 0.8},
        {"in a strip that clips them", {{{20, 20, 140, 150}, 0.8}, {{120, 10, 150, 175}, 0.05}}, 1, true},
    };
    std::vector<std::uint8_t> shade;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            shade.insert(shade.end(), {0, 0, 0, std::uint8_t(x * 7)});
    const cg::Image scrim = cg::Image::create(32, 16, cg::PixelFormat::RGBA8Premultiplied, std::move(shade));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerPtr root = box({0, 0, 400, 200}, cg::Color{0.3, 0.3, 0.32, 1});
        LayerPtr strip = box(c.clipped ? cg::Rect{0, 40, 400, 120} : cg::Rect{0, 0, 400, 200}, std::nullopt);
        strip->setOpacity(c.stripOpacity);
        strip->setMasksToBounds(c.clipped);
        root->addSublayer(strip);
        std::vector<LayerPtr> cards;
        for (std::size_t i = 0; i < c.cards.size(); ++i) {
            const Card& spec = c.cards[i];
            cg::Rect frame = spec.frame;
            frame.origin.y -= strip->frame().minY();
            LayerPtr card = coverCard(frame, 1, unsigned(i) + 5);
            // A scrim that draws nothing but its picture, as the cover flow's do.
            LayerPtr shading = Layer::create();
            shading->setFrame({0, 0, frame.width(), frame.height()});
            shading->setContents(scrim);
            shading->setOpacity(0.45);
            card->addSublayer(shading);
            turnLikeACoverCard(*card, spec.angle);
            strip->addSublayer(card);
            cards.push_back(card);
        }
        // Moved along between pixels, so that the edges of what each card paints opaque fall anywhere.
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(step);
            for (const LayerPtr& card : cards) {
                card->setPosition({card->position().x + 1.37, card->position().y + 0.29});
                card->setNeedsDisplay();
            }
            const cg::Image afresh = Compositor::renderImage(*root, 2);
            EXPECT_TRUE(samePixels(Compositor::renderImage(*root, 2), afresh));
        }
    }
}

// A picture whose root paints an opaque background over all of it starts from that background instead of from clear
// pixels: it comes out as the same tree drawn into a cleared context. So for colours that cairo rounds, a root
// whose size leaves a column between pixels, a rounded one, a translucent one, and one whose first sublayer is
// promised opaque but has a hole (its background is then not painted, and the hole stays clear).
TEST(CompositorTest, APictureStartedFromItsRootsBackgroundComesOutAsDrawnOverClearPixels)
{
    struct Case {
        const char* what;
        cg::Rect bounds;
        cg::Color color;
        double radius = 0;
        bool promisedCover = false;
    };
    const Case cases[] = {
        {"grey", {0, 0, 100, 80}, {0.3, 0.3, 0.32, 1}},
        {"rounded by cairo", {0, 0, 100, 80}, {0.1234, 0.50196, 0.9961, 1}},
        {"a column between pixels", {0, 0, 100.25, 80}, {0.7, 0.2, 0.1, 1}},
        {"rounded corners", {0, 0, 100, 80}, {0.7, 0.2, 0.1, 1}, 12},
        {"translucent", {0, 0, 100, 80}, {0.7, 0.2, 0.1, 0.6}},
        {"under a first sublayer promised opaque", {0, 0, 100, 80}, {0.7, 0.2, 0.1, 1}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = box(c.bounds, c.color);
        root->setCornerRadius(c.radius);
        if (c.promisedCover) {
            auto cover = Layer::create();
            cover->setFrame(c.bounds);
            cover->setContents(noisePicture(100, 80, 11));
            cover->setOpaque(true);
            root->addSublayer(cover);
        }
        root->addSublayer(box({10.5, 7.25, 50, 40}, cg::Color{0.2, 0.9, 0.4, 0.45}));
        auto picture = Layer::create();
        picture->setFrame({30, 20, 40, 30});
        picture->setContents(noisePicture(40, 30, 7));
        root->addSublayer(picture);
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(scale);
            const cg::Image started = Compositor::renderImage(*root, scale);
            auto cleared = cg::BitmapContext::create(started.width(), started.height(),
                                                     cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
            Compositor::renderInContext(*root, *cleared);
            EXPECT_TRUE(samePixels(started, cleared->makeImage()));
        }
    }
}
