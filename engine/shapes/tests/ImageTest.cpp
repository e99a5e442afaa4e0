/*
 * Checks image providers from file to pixels to drawing. Most tests write small pictures into a
 * temporary directory, load them through Image and compare the bytes that asRGBA hands out, which
 * are straight, not premultiplied. Others cover providers without pixels, files that cannot be
 * decoded and the transform for each stored orientation. The drawing test uses fake GPU objects
 * that append every call to one log, so the order of calls is compared as a list of strings.
 */
#include "engine/base/images/AppleImageUtils.h"
#include "engine/base/Fault.h"
#include "engine/shapes/AppleImageProvider.h"
#include "engine/shapes/AppleImageProviderDrawing.h"
#include "engine/shapes/PlaceholderImageProvider.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

using namespace shapes;
namespace fs = std::filesystem;

namespace {

// Owns a fresh directory for the length of one test and removes it with its contents at the end. A
// failed removal is ignored and does not fail the test.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the unique name over the six X characters in place, so the pattern has to
        // be a modifiable string, not a literal.
        std::string pattern = (fs::temp_directory_path() / "shapes-image-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { (void)ns::testing::removeTree(path_); }
    std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

// Tells which visitProvider overload a provider picks, and so what kind of data it offers: no
// data, PDF or raster.
struct Kinds : ImageProvider::DataVisitor {
    std::string seen;
    void visitProvider(ImageProvider&) override { seen = "plain"; }
    void visitProvider(ImageProvider&, const ImageProvider::PDFData&) override { seen = "pdf"; }
    void visitProvider(ImageProvider&, const ImageProvider::RasterData&) override { seen = "raster"; }
};

// Straight RGBA pixels as a premultiplied platform image.
cg::Image premultiplied(int w, int h, const std::vector<std::uint8_t>& straight)
{
    // Each colour byte becomes (c * a + 127) / 255, which rounds to nearest; 255 at alpha 128
    // gives 32767 / 255 = 128. The alpha byte is copied as it is.
    std::vector<std::uint8_t> p(straight);
    for (std::size_t i = 0; i < p.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            p[i + k] = std::uint8_t((straight[i + k] * straight[i + 3] + 127) / 255);
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, p);
}

std::vector<std::uint8_t> rgbaOf(const Image& image)
{
    // Four bytes per pixel, filled beforehand with 0xAB so that pixels the provider leaves
    // unwritten stand out in the comparison.
    std::vector<std::uint8_t> out(std::size_t(image.width() * image.height() * 4), 0xAB);
    image.provider()->asRGBA(out.data(), std::size_t(image.width()), std::size_t(image.height()));
    return out;
}

void expectNear(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, int tolerance)
{
    // The sizes must match before the loop indexes both vectors. A failed ASSERT leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(int(got[i]), int(want[i]), tolerance) << "byte " << i;
}

} // namespace

TEST(Image, PlaceholderHasASizeAndNoPixels)
{
    const Image image = PlaceholderImageProvider::create("/image.aqua", 1024, 768);
    ASSERT_NE(image.provider(), nullptr);
    EXPECT_EQ(image.width(), 1024.0f);
    EXPECT_EQ(image.height(), 768.0f);
    EXPECT_EQ(image.provider()->url(), "/image.aqua");
    EXPECT_EQ(image.provider()->localPath(), "");
    // 2 * 2 pixels of 4 bytes, all set to 7. A placeholder has nothing to draw, so the buffer must
    // come back untouched.
    std::vector<std::uint8_t> buffer(16, 7);
    image.provider()->asRGBA(buffer.data(), 2, 2);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 7));
    Kinds kinds;
    image.provider()->visit(kinds);
    EXPECT_EQ(kinds.seen, "plain");

    const Image next = PlaceholderImageProvider::create("", 1, 1);
    // Uids count up by one per provider, so this holds only if no other provider is created
    // between the two.
    EXPECT_EQ(next.provider()->uid(), image.provider()->uid() + 1);
    EXPECT_EQ(Image().provider(), nullptr);
}

TEST(Image, PixelsComeOutStraight)
{
    // Transparent black and a half-transparent grey, as the platform holds them (premultiplied).
    auto pixels = std::make_shared<const cg::Image>(
        cg::Image::create(2, 1, cg::PixelFormat::RGBA8Premultiplied, {0, 0, 0, 0, 64, 64, 64, 128}));
    const Image image(new AppleImageProvider(pixels, "/tmp/a.png", ""));
    // Straightening divides by alpha: 64 * 255 / 128 = 127.5, and the expected 127 shows that it
    // rounds down. The pixel with alpha 0 has to stay all zero, as there is nothing to divide by.
    EXPECT_EQ(rgbaOf(image), (std::vector<std::uint8_t>{0, 0, 0, 0, 127, 127, 127, 128}));
    EXPECT_EQ(image.provider()->url(), "/tmp/a.png");
    Kinds kinds;
    image.provider()->visit(kinds);
    EXPECT_EQ(kinds.seen, "raster");
    // The provider hands back the very image it was given, compared here by pointer and not by
    // content.
    EXPECT_EQ(dynamic_cast<AppleImageProvider&>(*image.provider()).createCGImage(), pixels);
}

TEST(Image, DecodesPngAndJpegFilesTopRowFirst)
{
    TempDir dir;
    // PNG: colours, alpha 0, 255 and a half alpha whose components survive premultiplication exactly.
    const int w = 4, h = 3;
    std::vector<std::uint8_t> straight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Column 3 is half transparent, the first pixel of the last row is fully transparent
            // and the rest are opaque.
            const std::uint8_t a = x == 3 ? 128 : (y == 2 && x == 0 ? 0 : 255);
            const bool extreme = a != 255;
            // In opaque pixels red grows with x and green with y, so swapped rows, columns or
            // channels would be noticed. The half-transparent ones use only 0 and 255: 255 at
            // alpha 128 is stored as 128, and 128 * 255 / 128 is 255 again.
            straight.insert(straight.end(), {std::uint8_t(extreme ? 255 : 60 * x), std::uint8_t(extreme ? 0 : 90 * y),
                                             std::uint8_t(extreme ? 255 : 17 + 40 * (x + y)), a});
        }
    // Premultiplying by alpha 0 wipes the colour, so such a pixel can only come back as four
    // zeros.
    std::vector<std::uint8_t> expected = straight;
    for (std::size_t i = 0; i < expected.size(); i += 4)
        if (expected[i + 3] == 0)
            expected[i] = expected[i + 1] = expected[i + 2] = 0;
    cg::writeImageFile(premultiplied(w, h, straight), dir.file("a.png"), cg::ImageType::PNG);
    const Image png = Image::createFromFile(dir.file("a.png"), "http://example.com/a.png");
    EXPECT_EQ(png.width(), float(w));
    EXPECT_EQ(png.height(), float(h));
    EXPECT_EQ(png.provider()->url(), "http://example.com/a.png");
    EXPECT_EQ(png.provider()->localPath(), dir.file("a.png"));
    expectNear(rgbaOf(png), expected, 1);

    // JPEG: opaque grey blocks on the codec's 8-pixel grid, the top half darker than the bottom.
    const int jw = 16, jh = 16;
    std::vector<std::uint8_t> greys;
    for (int y = 0; y < jh; ++y)
        for (int x = 0; x < jw; ++x) {
            // JPEG transforms blocks of 8 by 8 pixels, and a block of one flat grey keeps almost
            // nothing but its mean. With that and the top quality the values survive within 1,
            // though the format is lossy.
            const std::uint8_t v = std::uint8_t(y < 8 ? (x < 8 ? 30 : 90) : (x < 8 ? 160 : 230));
            greys.insert(greys.end(), {v, v, v, 255});
        }
    cg::ImageWriteOptions best;
    best.jpegQuality = 1.0;
    cg::writeImageFile(premultiplied(jw, jh, greys), dir.file("b.jpg"), cg::ImageType::JPEG, best);
    expectNear(rgbaOf(Image::createFromFile(dir.file("b.jpg"), "")), greys, 1);
}

TEST(Image, UnreadableFilesAreBadImageFiles)
{
    TempDir dir;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything tries to load it.
    std::ofstream(dir.file("junk.png")) << "not an image at all";
    // Opening the stream is enough to create a file of zero bytes.
    std::ofstream(dir.file("empty.jpg"));
    for (const std::string& path :
         {dir.file("missing.png"), dir.file("junk.png"), dir.file("empty.jpg"), std::string()}) {
        SCOPED_TRACE(path);
        try {
            Image::createFromFile(path, "");
            // Reached only if loading did not throw; the catch below then checks the code of the
            // fault, which EXPECT_THROW could not do.
            FAIL() << "no fault";
        } catch (const base::Fault& fault) {
            EXPECT_EQ(fault.code(), BaseFault::BadImageFile);
        }
    }
    // A provider cannot be made without pixels either: the constructor itself throws.
    EXPECT_THROW(AppleImageProvider(nullptr, "", ""), base::Fault);
}

TEST(Image, OrientationTransformsPutPicturesUpright)
{
    TempDir dir;
    const float W = 64, H = 48; // pixel size; quarter turns swap the point size
    struct Case {
        cg::ImageOrientation orientation;
        geom::Affinity<float> expected;
    };
    // The last two numbers are the shift that brings the turned picture back to the origin. Down
    // maps (x, y) to (64 - x, 48 - y), so the corner (0, 0) lands on (64, 48). The mirrored
    // orientations are expected to give the identity.
    const Case cases[] = {
        {cg::ImageOrientation::Up, {1, 0, 0, 1, 0, 0}},
        {cg::ImageOrientation::Down, {-1, 0, 0, -1, W, H}},
        {cg::ImageOrientation::Left, {0, -1, 1, 0, H, 0}},
        {cg::ImageOrientation::Right, {0, 1, -1, 0, 0, W}},
        {cg::ImageOrientation::UpMirrored, {1, 0, 0, 1, 0, 0}},
        {cg::ImageOrientation::DownMirrored, {1, 0, 0, 1, 0, 0}},
        {cg::ImageOrientation::LeftMirrored, {1, 0, 0, 1, 0, 0}},
        {cg::ImageOrientation::RightMirrored, {1, 0, 0, 1, 0, 0}},
    };
    // No pixel values are given, since only the size and the orientation matter here.
    const cg::Image pixels = cg::Image::create(int(W), int(H), cg::PixelFormat::RGB8);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const std::string path = dir.file("o" + std::to_string(int(c.orientation)) + ".jpg");
        // The orientation goes out with the file and is read back below, so the transform is
        // tested on what loading really yields. Each case has its own file name, made from its
        // number.
        cg::writeImageFile(pixels.withScale(1, c.orientation), path, cg::ImageType::JPEG);
        auto loaded = base::AppleImageUtils::imageWithContentsOfFile(path);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->orientation(), c.orientation);
        EXPECT_EQ(AppleImageProvider::orientationTransform(*loaded), c.expected);
        // The provider reports the stored pixels, not the turned size.
        const Image image = Image::createFromFile(path, "");
        EXPECT_EQ(image.width(), W);
        EXPECT_EQ(image.height(), H);
    }
}

namespace {

// Records what the provider's GPU drawing asks of a target.
struct FakeTexture {
    // Points into the log of the FakeTarget, as in the other fakes, so calls on different objects
    // end up in one sequence.
    std::vector<std::string>* log;
    void destroy() { log->push_back("destroy texture"); }
};
struct FakeContext {
    std::vector<std::string>* log;
    std::shared_ptr<FakeTexture> createTexture(const std::string& path, int flags)
    {
        // Path and flags go into the entry, which lets the test check both without a real texture.
        log->push_back("texture " + path + " " + std::to_string(flags));
        return std::make_shared<FakeTexture>(FakeTexture{log});
    }
};
// One type serves as both the blit and the blend program; the name at the start of each entry
// tells them apart.
struct FakeProgram {
    std::string name;
    std::vector<std::string>* log;
    void setBlitMatrix(const geom::Affinity<float>& m, bool opaque, bool erase)
    {
        // The word "flags" is added when opaque or erase is set, so an entry without it also
        // proves that both were false. Of the matrix only tx is logged, with the six decimals of
        // std::to_string.
        log->push_back(name + " matrix " + std::to_string(m.tx) + (opaque || erase ? " flags" : ""));
    }
    void setBlendMatrix(const geom::Affinity<float>& m) { log->push_back(name + " matrix " + std::to_string(m.tx)); }
    void setBlendAlpha(float a) { log->push_back(name + " alpha " + std::to_string(a)); }
    void draw(const geom::Box<float>& r, float orientation, FakeTexture&)
    {
        log->push_back(name + " draw " + std::to_string(int(r.xmin)) + " " + std::to_string(int(r.xmax)) + " " +
                       std::to_string(int(r.ymin)) + " " + std::to_string(int(r.ymax)) + " " +
                       std::to_string(int(orientation)));
    }
};
// Has no base class, so the drawing function can only be a template that finds these members by
// name; renaming one breaks the build. The parts point at this object's own log, and a copy would
// go on writing to the original's.
struct FakeTarget {
    std::vector<std::string> log;
    FakeContext context{&log};
    FakeProgram blit{"blit", &log}, blend{"blend", &log};
    FakeContext* renderContext() { return &context; }
    FakeProgram& blitProgram() { return blit; }
    FakeProgram& blendProgram() { return blend; }
    void useProgram(FakeProgram& p) { log.push_back("use " + p.name); }
};

} // namespace

TEST(Image, DrawsWithBlitAtFullOpacityAndBlendBelow)
{
    auto pixels = std::make_shared<const cg::Image>(cg::Image::create(64, 32, cg::PixelFormat::RGB8));
    const AppleImageProvider provider(pixels, "/pics/a.jpg", "");
    const geom::Affinity<float> m{1, 0, 0, 1, 5, 0};

    FakeTarget full;
    // The two opacities lie close together on either side of the limit: 0.9995 still counts as
    // opaque and takes the blit program, while 0.998 needs blend and its extra alpha call.
    drawAppleImageProvider(provider, full, m, 0.9995f);
    // Destroying the texture has to come last, after the draw that uses it. The box is the image
    // in pixels, 0 to 64 by 0 to 32.
    EXPECT_EQ(full.log, (std::vector<std::string>{"texture /pics/a.jpg 4", "use blit", "blit matrix 5.000000",
                                                  "blit draw 0 64 0 32 -1", "destroy texture"}));
    FakeTarget faded;
    drawAppleImageProvider(provider, faded, m, 0.998f);
    EXPECT_EQ(faded.log,
              (std::vector<std::string>{"texture /pics/a.jpg 4", "use blend", "blend matrix 5.000000",
                                        "blend alpha 0.998000", "blend draw 0 64 0 32 -1", "destroy texture"}));
}
