#include "platform/graphics/BitmapContext.h"

#include "platform/graphics/Path.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace cg;
using cgtest::makeImage;

namespace {

using Rgba = std::vector<int>;

// Premultiplied R, G, B, A of the pixel at column x, row y counted from the top of memory.
Rgba px(const Image& image, int x, int y)
{
    Image rgba = image.converted(PixelFormat::RGBA8Premultiplied);
    const std::uint8_t* p = rgba.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

Rgba px(BitmapContext& ctx, int x, int y)
{
    return px(ctx.makeImage(), x, y);
}

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
const Rgba kClear{0, 0, 0, 0}, kRedPx{255, 0, 0, 255}, kBluePx{0, 0, 255, 255};

void near(const Rgba& got, const Rgba& want, int tolerance, const std::string& what)
{
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

} // namespace

TEST(BitmapContext, OriginDecidesWhereYZeroIs)
{
    auto bottomLeft = BitmapContext::create(4, 4);
    bottomLeft->setFillColor(kRed);
    bottomLeft->fillRect(Rect(0, 0, 4, 1));
    EXPECT_EQ(px(*bottomLeft, 0, 3), kRedPx); // the last row in memory is the bottom
    EXPECT_EQ(px(*bottomLeft, 0, 0), kClear);

    auto topLeft = BitmapContext::create(4, 4, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    topLeft->setFillColor(kRed);
    topLeft->fillRect(Rect(0, 0, 4, 1));
    EXPECT_EQ(px(*topLeft, 0, 0), kRedPx);
    EXPECT_EQ(px(*topLeft, 0, 3), kClear);

    // Scale 2: one unit of user space is two pixels, and the image keeps the scale.
    auto retina = BitmapContext::create(4, 4, PixelFormat::RGBA8Premultiplied, Origin::TopLeft, 2);
    retina->setFillColor(kBlue);
    retina->fillRect(Rect(0, 0, 1, 1));
    Image image = retina->makeImage();
    EXPECT_EQ(image.format(), PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(image.size(), (Size{2, 2}));
    EXPECT_EQ(px(image, 1, 1), kBluePx);
    EXPECT_EQ(px(image, 2, 2), kClear);
}

TEST(BitmapContext, ImagesComeOutUprightInEitherOriginAndOrientation)
{
    // A 2 x 1 picture: red on the left, blue on the right, stored in various orientations.
    struct Case {
        ImageOrientation orientation;
        int w, h;
        std::initializer_list<int> bytes; // RGBA rows of the stored pixels
    };
    const Case cases[] = {
        {ImageOrientation::Up, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}},
        {ImageOrientation::Down, 2, 1, {0, 0, 255, 255, 255, 0, 0, 255}},
        {ImageOrientation::UpMirrored, 2, 1, {0, 0, 255, 255, 255, 0, 0, 255}},
        // Stored 1 x 2: turned a quarter to the right, the first row is the right-hand side of the picture.
        {ImageOrientation::Right, 1, 2, {0, 0, 255, 255, 255, 0, 0, 255}},
        {ImageOrientation::Left, 1, 2, {255, 0, 0, 255, 0, 0, 255, 255}},
        {ImageOrientation::LeftMirrored, 1, 2, {255, 0, 0, 255, 0, 0, 255, 255}},
    };
    for (Origin origin : {Origin::BottomLeft, Origin::TopLeft}) {
        for (const auto& c : cases) {
            Image image = makeImage(c.w, c.h, PixelFormat::RGBA8Premultiplied, c.bytes).withScale(1, c.orientation);
            ASSERT_EQ(image.size(), (Size{2, 1}));
            auto ctx = BitmapContext::create(4, 4, PixelFormat::BGRA8Premultiplied, origin);
            ctx->setInterpolationQuality(InterpolationQuality::None);
            ctx->drawImage(image, Rect(0, 0, 4, 4));
            std::string what = "orientation " + std::to_string(int(c.orientation));
            EXPECT_EQ(px(*ctx, 0, 0), kRedPx) << what;
            EXPECT_EQ(px(*ctx, 3, 3), kBluePx) << what;
        }
    }
    // A picture with a top and a bottom: the top row lands in the first memory row in both origins.
    Image topRed = makeImage(1, 2, PixelFormat::RGBA8Premultiplied, {255, 0, 0, 255, 0, 0, 255, 255});
    for (Origin origin : {Origin::BottomLeft, Origin::TopLeft}) {
        auto ctx = BitmapContext::create(2, 4, PixelFormat::BGRA8Premultiplied, origin);
        ctx->setInterpolationQuality(InterpolationQuality::None);
        ctx->drawImage(topRed, Rect(0, 0, 2, 4));
        EXPECT_EQ(px(*ctx, 0, 0), kRedPx);
        EXPECT_EQ(px(*ctx, 1, 3), kBluePx);
    }
    // Flipping the platform's context by hand turns the picture over, as it does there.
    auto flipped = BitmapContext::create(2, 4);
    flipped->setInterpolationQuality(InterpolationQuality::None);
    flipped->translateCTM(0, 4);
    flipped->scaleCTM(1, -1);
    flipped->drawImage(topRed, Rect(0, 0, 2, 4));
    EXPECT_EQ(px(*flipped, 0, 0), kBluePx);
    EXPECT_EQ(px(*flipped, 0, 3), kRedPx);
}

TEST(BitmapContext, ATiledImageRepeatsUprightFromTheRectanglesStartInEitherOrigin)
{
    // A 3 x 2 picture of six greys, tiled over 7 x 5 from (1, 1) of a 9 x 7 context: each tile upright, the first
    // at the rectangle's top left where y grows down and at its bottom left where y grows up (tiles laid from
    // minY), the last ones cut at the rectangle's edges.
    const std::vector<int> greys = {10, 50, 90, 130, 170, 210};
    const Image picture = makeImage(3, 2, PixelFormat::Gray8, {10, 50, 90, 130, 170, 210});
    const int width = 9, height = 7, left = 1, top = 1, across = 7, down = 5;
    for (Origin origin : {Origin::TopLeft, Origin::BottomLeft}) {
        SCOPED_TRACE(origin == Origin::TopLeft ? "top left" : "bottom left");
        auto ctx = BitmapContext::create(width, height, PixelFormat::BGRA8Premultiplied, origin);
        ctx->drawTiledImage(picture, Rect(left, top, across, down));
        const Image shown = ctx->makeImage();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Memory row y is user row y from the top, or height - 1 - y from the bottom.
                const int userRow = origin == Origin::TopLeft ? y : height - 1 - y;
                const bool inside = x >= left && x < left + across && userRow >= top && userRow < top + down;
                if (!inside) {
                    EXPECT_EQ(px(shown, x, y), kClear) << x << "," << y;
                    continue;
                }
                const int column = (x - left) % 3;
                const int fromStart = userRow - top, tileRow = fromStart % 2;
                // Where y grows up, a tile's first picture row is its upper one, the higher user row.
                const int row = origin == Origin::TopLeft ? tileRow : 1 - tileRow;
                const int grey = greys[std::size_t(row * 3 + column)];
                EXPECT_EQ(px(shown, x, y), (Rgba{grey, grey, grey, 255})) << x << "," << y;
            }
        }
    }
}

TEST(BitmapContext, ImagesScaleWithTheirInterpolation)
{
    Image pair = makeImage(2, 1, PixelFormat::Gray8, {0, 255});
    auto nearest = BitmapContext::create(8, 1);
    nearest->setInterpolationQuality(InterpolationQuality::None);
    nearest->drawImage(pair, Rect(0, 0, 8, 1));
    EXPECT_EQ(px(*nearest, 3, 0)[0], 0);
    EXPECT_EQ(px(*nearest, 4, 0)[0], 255);
    auto smooth = BitmapContext::create(8, 1);
    smooth->setInterpolationQuality(InterpolationQuality::High);
    smooth->drawImage(pair, Rect(0, 0, 8, 1));
    int middle = px(*smooth, 3, 0)[0];
    EXPECT_GT(middle, 20);
    EXPECT_LT(middle, 235);
    EXPECT_EQ(px(*smooth, 0, 0)[3], 255); // the edges stay opaque

    // Halving a checkerboard averages it.
    Image checker =
        makeImage(4, 4, PixelFormat::Gray8, {0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0});
    auto half = BitmapContext::create(2, 2);
    half->drawImage(checker, Rect(0, 0, 2, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_NEAR(px(*half, x, y)[0], 128, 20);

    // Alpha and clip apply to images, and the rectangle bounds them.
    auto ctx = BitmapContext::create(4, 1);
    ctx->setAlpha(0.5);
    ctx->clipToRect(Rect(0, 0, 3, 1));
    ctx->drawImage(makeImage(1, 1, PixelFormat::RGB8, {255, 255, 255}), Rect(1, 0, 3, 1));
    EXPECT_EQ(px(*ctx, 0, 0), kClear);
    near(px(*ctx, 1, 0), {128, 128, 128, 128}, 1, "inside");
    EXPECT_EQ(px(*ctx, 3, 0), kClear);
}

TEST(BitmapContext, FillRulesAndPathShapes)
{
    Path rings;
    rings.addRect(Rect(0, 0, 10, 10));
    rings.addRect(Rect(3, 3, 4, 4)); // same direction: a hole only for even-odd
    auto winding = BitmapContext::create(10, 10);
    winding->fill(rings);
    EXPECT_EQ(px(*winding, 5, 5)[3], 255);
    auto evenOdd = BitmapContext::create(10, 10);
    evenOdd->fill(rings, FillRule::EvenOdd);
    EXPECT_EQ(px(*evenOdd, 5, 5)[3], 0);
    EXPECT_EQ(px(*evenOdd, 1, 1)[3], 255);

    // A half circle above the centre counter-clockwise (y up), below it clockwise.
    for (bool clockwise : {false, true}) {
        Path half;
        half.moveTo(10, 10);
        half.addArc(10, 10, 8, 0, std::numbers::pi, clockwise);
        half.closeSubpath();
        auto ctx = BitmapContext::create(20, 20);
        ctx->fill(half);
        int above = px(*ctx, 10, 5)[3], below = px(*ctx, 10, 15)[3]; // memory rows: 5 is above the centre
        EXPECT_EQ(above, clockwise ? 0 : 255);
        EXPECT_EQ(below, clockwise ? 255 : 0);
    }

    Path ellipse;
    ellipse.addEllipse(Rect(0, 0, 20, 10));
    EXPECT_EQ(ellipse.boundingBox(), Rect(0, 0, 20, 10));
    auto ctx = BitmapContext::create(20, 10);
    ctx->fill(ellipse);
    EXPECT_EQ(px(*ctx, 10, 5)[3], 255);
    EXPECT_EQ(px(*ctx, 0, 0)[3], 0);
    EXPECT_EQ(px(*ctx, 1, 5)[3], 255);

    Path rounded;
    rounded.addRoundedRect(Rect(0, 0, 20, 20), 6, 6);
    auto r = BitmapContext::create(20, 20);
    r->fill(rounded);
    EXPECT_EQ(px(*r, 0, 0)[3], 0);
    EXPECT_EQ(px(*r, 10, 0)[3], 255);
    EXPECT_EQ(px(*r, 0, 10)[3], 255);

    // A quadratic curve bulges towards its control point, halfway.
    Path quad;
    quad.moveTo(0, 0);
    quad.quadCurveTo(10, 20, 20, 0);
    quad.closeSubpath();
    auto q = BitmapContext::create(20, 20, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    q->fill(quad);
    EXPECT_EQ(px(*q, 10, 8)[3], 255);
    EXPECT_EQ(px(*q, 10, 12)[3], 0);

    Path moved = quad.transformed(AffineTransform::translation(5, 1));
    EXPECT_EQ(moved.boundingBox(), Rect(5, 1, 20, 20));
    EXPECT_EQ(moved.currentPoint(), (Point{5, 1}));
}

TEST(BitmapContext, StrokesHonourWidthCapsAndDashes)
{
    struct Case {
        LineCap cap;
        int alphaBeyondEnd; // two pixels past the end of the line
    };
    for (const Case& c : {Case{LineCap::Butt, 0}, Case{LineCap::Square, 255}, Case{LineCap::Round, 255}}) {
        auto ctx = BitmapContext::create(20, 20, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
        ctx->setLineWidth(8);
        ctx->setLineCap(c.cap);
        Path line;
        line.moveTo(5, 10);
        line.lineTo(15, 10);
        ctx->stroke(line);
        EXPECT_EQ(px(*ctx, 10, 7)[3], 255); // inside the width
        EXPECT_EQ(px(*ctx, 10, 15)[3], 0);  // beyond it
        EXPECT_EQ(px(*ctx, 16, 10)[3], c.alphaBeyondEnd) << int(c.cap);
    }

    // A right-angled corner: a miter join fills the outer corner square, a bevel cuts it, a round one rounds it.
    for (LineJoin join : {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round}) {
        auto ctx = BitmapContext::create(20, 20, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
        ctx->setLineWidth(8);
        ctx->setLineJoin(join);
        Path corner;
        corner.moveTo(10, 20);
        corner.lineTo(10, 10);
        corner.lineTo(20, 10);
        ctx->stroke(corner);
        EXPECT_EQ(px(*ctx, 6, 6)[3], join == LineJoin::Miter ? 255 : 0) << int(join);
        int nearCorner = px(*ctx, 7, 7)[3]; // outside the bevel, mostly inside the round join
        if (join == LineJoin::Round) {
            EXPECT_GT(nearCorner, 180);
        } else {
            EXPECT_EQ(nearCorner, join == LineJoin::Miter ? 255 : 0) << int(join);
        }
    }

    auto dashed = BitmapContext::create(20, 4, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    dashed->setLineWidth(2);
    dashed->setLineDash(0, {4, 4});
    dashed->strokeRect(Rect(-1, 1, 30, 10)); // its top edge runs along y = 1
    EXPECT_EQ(px(*dashed, 1, 1)[3], 255);
    EXPECT_EQ(px(*dashed, 5, 1)[3], 0);
    EXPECT_EQ(px(*dashed, 9, 1)[3], 255);
    // Dashes that cannot be drawn turn dashing off rather than breaking the context.
    dashed->setLineDash(0, {0, 0});
    dashed->strokeRect(Rect(-1, 1, 30, 10));
    EXPECT_EQ(px(*dashed, 5, 1)[3], 255);

    // Line width is in user space at the time of the stroke.
    auto scaled = BitmapContext::create(20, 20, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
    scaled->scaleCTM(2, 2);
    scaled->setLineWidth(2);
    scaled->stroke([] {
        Path p;
        p.moveTo(0, 5);
        p.lineTo(10, 5);
        return p;
    }());
    EXPECT_EQ(px(*scaled, 5, 8)[3], 255);
    EXPECT_EQ(px(*scaled, 5, 12)[3], 0);
}

TEST(BitmapContext, ClipAndStatesNest)
{
    auto ctx = BitmapContext::create(10, 10);
    ctx->setFillColor(kRed);
    ctx->saveGState();
    ctx->clipToRect(Rect(0, 0, 5, 10));
    ctx->setFillColor(kBlue);
    ctx->setAlpha(0.5);
    ctx->translateCTM(1, 0);
    ctx->fillRect(Rect(-1, 0, 10, 10));
    EXPECT_EQ(ctx->ctm(), AffineTransform::translation(1, 0));
    ctx->restoreGState();
    ctx->restoreGState(); // unbalanced: ignored
    EXPECT_EQ(ctx->ctm(), AffineTransform::identity());
    EXPECT_EQ(ctx->alpha(), 1);
    near(px(*ctx, 2, 2), {0, 0, 128, 128}, 1, "clipped half");
    EXPECT_EQ(px(*ctx, 7, 2), kClear);
    ctx->fillRect(Rect(5, 0, 5, 10)); // red again, no clip
    EXPECT_EQ(px(*ctx, 7, 2), kRedPx);

    // Transforms compose as the platform's: the newest one applies first.
    auto t = BitmapContext::create(10, 10);
    t->translateCTM(4, 0);
    t->scaleCTM(2, 1);
    EXPECT_EQ(t->ctm(), (AffineTransform{2, 0, 0, 1, 4, 0}));
    t->rotateCTM(std::numbers::pi / 2);
    Point p = t->ctm().apply({1, 0});
    EXPECT_NEAR(p.x, 4, 1e-9);
    EXPECT_NEAR(p.y, 1, 1e-9);
    t->concatCTM(AffineTransform::translation(1, 0));
    p = t->ctm().apply({0, 0});
    EXPECT_NEAR(p.x, 4, 1e-9);
    EXPECT_NEAR(p.y, 1, 1e-9);
}

TEST(BitmapContext, BlendModesChangeOnlyWhatTheShapeCovers)
{
    struct Case {
        BlendMode mode;
        Color source;
        Rgba inside; // over a destination of opaque (255, 128, 0)
    };
    const Case cases[] = {
        {BlendMode::Normal, {0, 0, 1, 0.5}, {128, 64, 128, 255}},
        {BlendMode::Multiply, {0.5, 0.5, 0.5, 1}, {128, 64, 0, 255}},
        {BlendMode::Clear, {0, 0, 1, 1}, {0, 0, 0, 0}},
        {BlendMode::Copy, {0, 0, 1, 0.5}, {0, 0, 128, 128}},
        {BlendMode::DestinationOut, {0, 0, 0, 0.5}, {128, 64, 0, 128}},
        // The erase of the vector renderer: existing pixels scaled by the source's alpha.
        {BlendMode::DestinationIn, {0, 0, 0, 0.25}, {64, 32, 0, 64}},
        {BlendMode::SourceIn, {0, 0, 1, 1}, {0, 0, 255, 255}},
        {BlendMode::SourceOut, {0, 0, 1, 1}, {0, 0, 0, 0}},
        {BlendMode::DestinationAtop, {0, 0, 1, 0.5}, {128, 64, 0, 128}},
        {BlendMode::DestinationOver, {0, 0, 1, 1}, {255, 128, 0, 255}},
        {BlendMode::PlusLighter, {0, 0, 1, 1}, {255, 128, 255, 255}},
    };
    const Rgba dst{255, 128, 0, 255};
    for (const auto& c : cases) {
        for (bool stroke : {false, true}) {
            std::string what = "mode " + std::to_string(int(c.mode)) + (stroke ? " stroke" : " fill");
            auto ctx = BitmapContext::create(20, 10, PixelFormat::BGRA8Premultiplied, Origin::TopLeft);
            ctx->setFillColor({1, 128 / 255.0, 0, 1});
            ctx->fillRect(Rect(0, 0, 20, 10));
            ctx->setBlendMode(c.mode);
            ctx->setFillColor(c.source);
            ctx->setStrokeColor(c.source);
            if (stroke) {
                ctx->setLineWidth(4);
                Path line;
                line.moveTo(0, 5);
                line.lineTo(10, 5);
                ctx->stroke(line);
            } else {
                ctx->fillRect(Rect(0, 0, 10, 10));
            }
            near(px(*ctx, 5, 5), c.inside, 2, what + " inside");
            EXPECT_EQ(px(*ctx, 15, 5), dst) << what << " outside";
            if (stroke) {
                EXPECT_EQ(px(*ctx, 5, 0), dst) << what << " beside the stroke";
            }
        }
    }
    // Clearing a rectangle ignores the blend mode.
    auto ctx = BitmapContext::create(4, 4);
    ctx->fillRect(Rect(0, 0, 4, 4));
    ctx->setBlendMode(BlendMode::DestinationOver);
    ctx->clearRect(Rect(0, 0, 2, 4));
    EXPECT_EQ(px(*ctx, 0, 0), kClear);
    EXPECT_EQ(px(*ctx, 3, 0)[3], 255);
}

TEST(BitmapContext, TransparencyLayersCompositeAsOne)
{
    auto draw = [](bool layer) {
        auto ctx = BitmapContext::create(30, 10);
        ctx->setAlpha(0.5);
        if (layer)
            ctx->beginTransparencyLayer();
        ctx->setFillColor(kRed);
        ctx->fillRect(Rect(0, 0, 20, 10));
        ctx->fillRect(Rect(10, 0, 20, 10));
        if (layer) {
            ctx->saveGState(); // left open: the end of the layer unwinds it
            ctx->endTransparencyLayer();
            EXPECT_EQ(ctx->alpha(), 0.5);
        }
        return ctx->makeImage();
    };
    Image plain = draw(false), layered = draw(true);
    EXPECT_GT(px(plain, 15, 5)[3], px(plain, 5, 5)[3]); // overlapping halves build up
    EXPECT_EQ(px(layered, 15, 5), px(layered, 5, 5));   // the layer is composited once
    near(px(layered, 5, 5), {128, 0, 0, 128}, 1, "layer");
    auto ctx = BitmapContext::create(2, 2);
    ctx->endTransparencyLayer(); // without a layer: nothing happens
    ctx->fillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(px(*ctx, 0, 0)[3], 255);
}

TEST(BitmapContext, DrawsIntoTheCallersRows)
{
    // RGBA rows with padding; their contents are the backdrop.
    std::vector<std::uint8_t> rows(2 * 12, 0);
    rows[0] = 10, rows[1] = 20, rows[2] = 30, rows[3] = 255;
    rows[8] = 99;
    {
        auto ctx = BitmapContext::create(rows.data(), 2, 2, 12, PixelFormat::RGBA8Premultiplied, Origin::TopLeft);
        EXPECT_EQ(px(*ctx, 0, 0), (Rgba{10, 20, 30, 255}));
        ctx->setFillColor(kRed);
        ctx->fillRect(Rect(1, 0, 1, 2));
        ctx->flush();
        EXPECT_EQ(std::vector<int>(rows.begin() + 4, rows.begin() + 8), kRedPx);
        ctx->fillRect(Rect(0, 1, 1, 1));
    }
    EXPECT_EQ(std::vector<int>(rows.begin() + 12, rows.begin() + 16), kRedPx); // written back at the end
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 4), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(rows[8], 99); // padding stays as it was

    std::vector<std::uint8_t> bgra(16, 0);
    auto direct = BitmapContext::create(bgra.data(), 2, 2, 8, PixelFormat::BGRA8Premultiplied);
    direct->setFillColor(kRed);
    direct->fillRect(Rect(0, 0, 2, 2));
    direct->flush();
    EXPECT_EQ(std::vector<int>(bgra.begin(), bgra.begin() + 4), (Rgba{0, 0, 255, 255}));

    EXPECT_THROW(BitmapContext::create(4, 4, PixelFormat::RGB8), std::invalid_argument);
    EXPECT_THROW(BitmapContext::create(0, 4), ImageError);
    EXPECT_THROW(BitmapContext::create(bgra.data(), 4, 2, 8, PixelFormat::BGRA8Premultiplied), std::invalid_argument);
}

// Grey contexts keep coverage: unpadded caller rows come back written, without antialiasing the edges are whole
// pixels, and the winding rule fills where two subpaths of one direction overlap.
TEST(BitmapContext, GreyContextsFillWholePixelsIntoUnpaddedRows)
{
    std::vector<std::uint8_t> rows(5 * 3, 0);
    rows[14] = 9; // kept: the context starts from the caller's rows
    {
        auto ctx = BitmapContext::create(rows.data(), 5, 3, 5, PixelFormat::Gray8, Origin::TopLeft);
        ctx->setShouldAntialias(false);
        ctx->setFillColor({1, 1, 1, 1});
        Path path;
        path.addRect(Rect(0.4, 0, 2.2, 1)); // covers the centres of columns 0, 1 and 2
        path.addRect(Rect(1.2, 0, 3.8, 2)); // same direction: the overlap stays filled
        ctx->fill(path, FillRule::Winding);
    }
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 0, 0, 0, 0, 9}));

    auto own = BitmapContext::create(3, 2, PixelFormat::Gray8);
    own->setFillColor({1, 1, 1, 1});
    own->fillRect(Rect(0, 0, 1, 1)); // bottom-left origin: the last row
    Image image = own->makeImage();
    ASSERT_EQ(image.format(), PixelFormat::Gray8);
    EXPECT_EQ(std::vector<std::uint8_t>(image.data(), image.data() + image.byteCount()),
              (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 0}));
}

TEST(BitmapContext, ASingularTransformDrawsNothingAndDoesNotBreakTheContext)
{
    auto ctx = BitmapContext::create(4, 4);
    ctx->saveGState();
    ctx->scaleCTM(0, 1);
    ctx->fillRect(Rect(0, 0, 4, 4));
    ctx->drawImage(makeImage(1, 1, PixelFormat::Gray8, {255}), Rect(0, 0, 4, 4));
    ctx->concatCTM({1, 0, 0, 1, NAN, 0});
    EXPECT_EQ(px(*ctx, 1, 1), kClear);
    ctx->restoreGState();
    ctx->setFillColor(kRed);
    ctx->fillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(px(*ctx, 1, 1), kRedPx);
}

namespace {

// A tile whose every pixel differs, opaque: (R, G, B) = (30 x, 40 y, 200).
Image numberedTile(int w, int h)
{
    std::vector<std::uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.insert(v.end(), {std::uint8_t(30 * x), std::uint8_t(40 * y), 200, 255});
    return Image::create(w, h, PixelFormat::RGBA8Premultiplied, std::move(v));
}

int floorMod(int a, int m)
{
    return ((a % m) + m) % m;
}

} // namespace

// The pattern fill against a model of the grid: the tile's top-left pixel at the phase of the initial user space
// (upright in either origin, whatever the transform at fill time), repeated both ways, only inside the shape and
// under the alpha; a null tile fills nothing, and a colour or a restore ends the pattern.
TEST(BitmapContext, APatternFillRepeatsTheTileFromThePhase)
{
    const int W = 40, H = 30, w = 7, h = 5;
    const Rect shape{4, 3, 29, 21};
    for (Origin origin : {Origin::TopLeft, Origin::BottomLeft}) {
        SCOPED_TRACE(origin == Origin::TopLeft ? "top-left" : "bottom-left");
        auto ctx = BitmapContext::create(W, H, PixelFormat::RGBA8Premultiplied, origin);
        ctx->setPatternPhase({3, -2});
        ctx->setFillPattern(numberedTile(w, h));
        ctx->translateCTM(2, 1); // the grid stays put; the shape moves
        ctx->fillRect({shape.minX() - 2, shape.minY() - 1, shape.width(), shape.height()});
        const Image out = ctx->makeImage();
        int wrong = 0;
        for (int row = 0; row < H; ++row) {
            // The row's user y, and the tile row that shows there: the tile's top at the phase's edge of the cell.
            const int y = origin == Origin::TopLeft ? row : H - 1 - row;
            const int tileRow = origin == Origin::TopLeft ? floorMod(y + 2, h) : h - 1 - floorMod(y + 2, h);
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= shape.minX() && x < shape.maxX() && y >= shape.minY() && y < shape.maxY();
                const Rgba want = inside ? Rgba{30 * floorMod(x - 3, w), 40 * tileRow, 200, 255} : kClear;
                if (px(out, x, row) != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel " << x << "," << row;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    auto ctx = BitmapContext::create(8, 8, PixelFormat::RGBA8Premultiplied, Origin::TopLeft);
    ctx->setAlpha(0.5);
    ctx->setFillPattern(numberedTile(2, 2));
    ctx->fillRect({0, 0, 8, 8});
    near(px(*ctx, 3, 1), {15, 20, 100, 128}, 1, "under half alpha");
    ctx->setAlpha(1);
    ctx->saveGState();
    ctx->setFillPattern(Image());
    ctx->fillRect({0, 0, 8, 8});
    near(px(*ctx, 3, 1), {15, 20, 100, 128}, 1, "a null tile fills nothing");
    ctx->restoreGState();
    ctx->fillRect({0, 0, 4, 4});
    EXPECT_EQ(px(*ctx, 3, 1), (Rgba{30, 40, 200, 255})) << "the restore brings the pattern back";
    ctx->setFillColor(kBlue);
    ctx->fillRect({0, 0, 4, 4});
    EXPECT_EQ(px(*ctx, 3, 1), kBluePx) << "a colour ends the pattern";
}
