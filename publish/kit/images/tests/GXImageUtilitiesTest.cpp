// The kit's image utilities against python3's PIL on the same source (the eight orientations, the resize and
// crop boxes, grey), the writers read back by PIL and ExifTool, and what the files look like after a failure.
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/images/GXImageUtilities.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using ns::testing::run;
using ns::testing::shellQuoted;
using ui::testing::maxDifference;
using ui::testing::pixel;
using ui::testing::writeTestPng;

namespace {

// Four corner colours over a gradient, so a turn or a mirror shows in every corner.
cg::Image corners(int w, int h)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(255 * x / w), p[1] = std::uint8_t(255 * y / h), p[2] = 128, p[3] = 255;
            const bool left = x < 20, top = y < 20, right = x >= w - 20, bottom = y >= h - 20;
            if (left && top)
                p[0] = 255, p[1] = 0, p[2] = 0; // red
            if (right && top)
                p[0] = 0, p[1] = 255, p[2] = 0; // green
            if (left && bottom)
                p[0] = 0, p[1] = 0, p[2] = 255; // blue
            if (right && bottom)
                p[0] = 255, p[1] = 255, p[2] = 255; // white
        }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

class GXImageUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/gx-image-utilities-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override
    {
        (void)ns::testing::removeTree(dir); // a temp folder left behind harms no later test
    }
    // Runs a PIL script with `dir` as its working folder; its output, or a failure.
    std::string pil(const std::string& script)
    {
        std::ofstream(dir + "/script.py") << "from PIL import Image\nimport sys\n" << script;
        int status = -1;
        const std::string out =
            run("cd " + shellQuoted(dir) + " && " + ns::testing::python3() + " script.py 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    cg::Image read(const std::string& name) { return cg::decodeImageFile(dir + "/" + name); }

    ui::testing::ApplicationScope scope;
    std::string dir;
};

TEST_F(GXImageUtilitiesTest, TheEightOrientationsTurnAsPILTransposesThem)
{
    const cg::Image source = corners(300, 200);
    cg::writeImageFile(source, dir + "/source.png", cg::ImageType::PNG);
    pil(R"(
src = Image.open('source.png').convert('RGBA')
T = Image.Transpose
ops = {1: [T.ROTATE_180], 2: [T.ROTATE_90], 3: [T.ROTATE_270], 4: [T.FLIP_LEFT_RIGHT],
       5: [T.FLIP_TOP_BOTTOM], 6: [T.TRANSPOSE], 7: [T.TRANSVERSE]}
for k, steps in ops.items():
    out = src
    for s in steps:
        out = out.transpose(s)
    out.save('turned%d.png' % k)
)");
    for (int o = 1; o <= 7; ++o) {
        SCOPED_TRACE(o);
        const auto orientation = cg::ImageOrientation(o);
        const cg::Image expected = read("turned" + std::to_string(o) + ".png");
        const cg::Image rotated = GXImageUtilities::rotateToOrientation(orientation, source);
        EXPECT_LE(maxDifference(rotated, expected), 1) << "rotateToOrientation";
        // The same bitmap flagged with the orientation, made upright, shows the same turn.
        const cg::Image flagged = source.withScale(1, orientation);
        const cg::Image fixed = GXImageUtilities::fixOrientation(flagged);
        EXPECT_LE(maxDifference(fixed, expected), 1) << "fixOrientation";
        EXPECT_EQ(fixed.orientation(), cg::ImageOrientation::Up);
        writeTestPng(rotated, "kit_utilities_rotated_" + std::to_string(o));
    }

    // Orientation 2 of 300 x 200: 200 x 300, each corner where a quarter turn to the left puts it.
    const cg::Image left = GXImageUtilities::rotateToOrientation(cg::ImageOrientation::Left, source);
    ASSERT_EQ(left.width(), 200);
    ASSERT_EQ(left.height(), 300);
    EXPECT_EQ(pixel(left, 5, 5), (std::array<int, 4>{0, 255, 0, 255}));       // green
    EXPECT_EQ(pixel(left, 194, 5), (std::array<int, 4>{255, 255, 255, 255})); // white
    EXPECT_EQ(pixel(left, 5, 294), (std::array<int, 4>{255, 0, 0, 255}));     // red
    EXPECT_EQ(pixel(left, 194, 294), (std::array<int, 4>{0, 0, 255, 255}));   // blue

    // Upright is the very same image.
    const cg::Image same = GXImageUtilities::fixOrientation(source);
    EXPECT_EQ(same.data(), source.data());
    EXPECT_EQ(GXImageUtilities::rotateToOrientation(cg::ImageOrientation::Up, source).data(), source.data());
}

TEST_F(GXImageUtilitiesTest, ResizeAndCropBoxesMatchPIL)
{
    const cg::Image source = corners(400, 200);
    cg::writeImageFile(source, dir + "/wide.png", cg::ImageType::PNG);
    pil(R"(
src = Image.open('wide.png').convert('RGBA')
half = src.resize((200, 100), Image.Resampling.BILINEAR)
half.crop((50, 0, 150, 100)).save('cropped.png')
)");
    const cg::Image cut = GXImageUtilities::resizeAndCropFromCenterImage(source, {100, 100});
    ASSERT_EQ(cut.width(), 100);
    ASSERT_EQ(cut.height(), 100);
    // Filters differ a little between the two libraries; a box off by one column would differ by far more.
    EXPECT_LE(maxDifference(cut, read("cropped.png")), 12);

    struct Case {
        long mode;
        int width, height;
    };
    for (const Case c : {Case{1, 100, 50}, Case{2, 200, 100}}) {
        SCOPED_TRACE(c.mode);
        const cg::Image resized = GXImageUtilities::resizeImage(source, c.mode, {100, 100});
        EXPECT_EQ(resized.width(), c.width);
        EXPECT_EQ(resized.height(), c.height);
    }
    try {
        (void)GXImageUtilities::resizeImage(source, 3, {100, 100});
        ADD_FAILURE() << "mode 3 raised nothing";
    } catch (const ns::InvalidArgumentException& raised) {
        EXPECT_STREQ(raised.reason().c_str(), "Unsupported content mode: 3");
    }
}

TEST_F(GXImageUtilitiesTest, CropImageCutsInPixelsOfTheUprightImageAndKeepsItsScale)
{
    const cg::Image pixels = corners(200, 200);
    const cg::Image retina = pixels.withScale(2, cg::ImageOrientation::Up);
    const cg::Image cut = GXImageUtilities::cropImage(retina, {10, 10, 50, 50});
    ASSERT_EQ(cut.width(), 100);
    ASSERT_EQ(cut.height(), 100);
    EXPECT_EQ(cut.scale(), 2);
    for (auto [x, y] : {std::pair{0, 0}, {99, 99}, {37, 80}})
        EXPECT_EQ(pixel(cut, x, y), pixel(pixels, x + 20, y + 20));

    // Not upright: the upright copy has scale 1 and the rectangle is taken as it is.
    const cg::Image turned = pixels.withScale(2, cg::ImageOrientation::Down);
    const cg::Image cutTurned = GXImageUtilities::cropImage(turned, {10, 10, 50, 50});
    EXPECT_EQ(cutTurned.width(), 50);
    EXPECT_EQ(cutTurned.scale(), 1);
}

TEST_F(GXImageUtilitiesTest, AlphaBordersMaskAndGrey)
{
    // A JPEG written by PIL has no alpha; the copy with alpha has the same colours.
    pil("Image.new('RGB', (40, 30), (200, 100, 50)).save('flat.jpg', quality=95)\n");
    const cg::Image jpeg = read("flat.jpg");
    EXPECT_FALSE(GXImageUtilities::imageHasAlpha(jpeg));
    const cg::Image withAlpha = GXImageUtilities::imageWithAlpha(jpeg);
    EXPECT_TRUE(GXImageUtilities::imageHasAlpha(withAlpha));
    EXPECT_LE(maxDifference(withAlpha, jpeg), 1);
    EXPECT_EQ(GXImageUtilities::imageWithAlpha(withAlpha).data(), withAlpha.data()) << "with alpha already";

    // Borders: 0 keeps the size; 4 adds a fully transparent frame and keeps the picture inside.
    const cg::Image source = corners(60, 40);
    const cg::Image none = GXImageUtilities::transparentBorderImage(source, 0);
    EXPECT_EQ(none.width(), 60);
    EXPECT_EQ(none.height(), 40);
    const cg::Image framed = GXImageUtilities::transparentBorderImage(source, 4);
    ASSERT_EQ(framed.width(), 68);
    ASSERT_EQ(framed.height(), 48);
    for (int x = 0; x < 68; ++x)
        for (int y : {0, 3, 44, 47})
            ASSERT_EQ(pixel(framed, x, y)[3], 0) << x << "," << y;
    for (int y = 0; y < 48; ++y)
        for (int x : {0, 3, 64, 67})
            ASSERT_EQ(pixel(framed, x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(pixel(framed, 4, 4), pixel(source, 0, 0));
    EXPECT_EQ(pixel(framed, 63, 43), pixel(source, 59, 39));
    writeTestPng(framed, "kit_utilities_border_4");

    // Masked with a colour: the shape's grey burnt by red, nothing outside it.
    std::vector<std::uint8_t> rgba(20 * 20 * 4, 0);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            std::fill_n(&rgba[(y * 20 + x) * 4], 3, std::uint8_t(128)), rgba[(y * 20 + x) * 4 + 3] = 255;
    const cg::Image shape = cg::Image::create(20, 20, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
    const cg::Image tinted = GXImageUtilities::image(shape, cg::Color{1, 0, 0, 1});
    const auto inside = pixel(tinted, 10, 10);
    EXPECT_NEAR(inside[0], 128, 2);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(pixel(tinted, 1, 1)[3], 0) << "nothing outside the shape";
    writeTestPng(tinted, "kit_utilities_masked_red");
    // A shape to its edges is burnt to its edges, the first row and the last column too.
    const cg::Image whole = GXImageUtilities::image(
        cg::Image::create(6, 4, cg::PixelFormat::RGBA8Premultiplied, std::vector<std::uint8_t>(6 * 4 * 4, 128)),
        cg::Color{1, 0, 0, 1});
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 3}, std::pair{5, 3}})
        EXPECT_EQ(pixel(whole, x, y), pixel(whole, 2, 2)) << x << "," << y;

    // Grey in 8 bits without alpha, as PIL's "L".
    cg::writeImageFile(source, dir + "/grey-source.png", cg::ImageType::PNG);
    pil("Image.open('grey-source.png').convert('RGB').convert('L').save('grey.png')\n");
    const cg::Image grey = GXImageUtilities::convertToGreyscale(source);
    EXPECT_EQ(grey.format(), cg::PixelFormat::Gray8);
    EXPECT_LE(maxDifference(grey, read("grey.png")), 1);
    writeTestPng(grey, "kit_utilities_grey");

    const cg::Image mask = GXImageUtilities::newBorderMask(3, {10, 8});
    EXPECT_EQ(mask.format(), cg::PixelFormat::Gray8);
    EXPECT_EQ(mask.row(2)[5], 0);
    EXPECT_EQ(mask.row(3)[3], 255);
    EXPECT_EQ(mask.row(4)[7], 0);
}

TEST_F(GXImageUtilitiesTest, TheWritersFilesReadBackInPILAndExifTool)
{
    const cg::Image source = corners(120, 80);
    ASSERT_FALSE(GXImageUtilities::writePNG(source, dir + "/out.png"));
    ASSERT_FALSE(GXImageUtilities::writeJPEG(source, dir + "/out.jpg"));
    const std::string seen = pil(R"(
for name in ('out.png', 'out.jpg'):
    im = Image.open(name)
    print(name, im.format, im.size[0], im.size[1], im.convert('RGB').getpixel((5, 5)), im.convert('RGB').getpixel((114, 74)))
)");
    EXPECT_NE(seen.find("out.png PNG 120 80 (255, 0, 0) (255, 255, 255)"), std::string::npos) << seen;
    EXPECT_NE(seen.find("out.jpg JPEG 120 80"), std::string::npos) << seen;
    // Inside the flat corners the JPEG keeps the colours; its edges blur, as JPEG does.
    const cg::Image jpeg = read("out.jpg");
    for (auto [x, y] : {std::pair{8, 8}, {111, 8}, {8, 71}, {111, 71}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel(jpeg, x, y)[c], pixel(source, x, y)[c], 12) << x << "," << y;
    for (const char* name : {"out.png", "out.jpg"}) {
        const std::string exif = run("exiftool -s3 -ImageWidth -ImageHeight " + shellQuoted(dir + "/" + name));
        EXPECT_EQ(exif, "120\n80\n") << name;
    }
}

TEST_F(GXImageUtilitiesTest, AFailedWriteLeavesNothingAndAnExistingFileIsReplacedWhole)
{
    const cg::Image source = corners(30, 20);
    // A missing folder.
    const auto missing = GXImageUtilities::writePNG(source, dir + "/nowhere/out.png");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(std::filesystem::exists(dir + "/nowhere"));

    // A read-only target keeps its bytes, and nothing is left beside it.
    const std::string locked = dir + "/locked.jpg";
    std::ofstream(locked) << "old bytes";
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_TRUE(GXImageUtilities::writeJPEG(source, locked));
    std::ifstream kept(locked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old bytes");

    // A longer file is replaced by exactly the new picture.
    const std::string target = dir + "/replaced.png";
    std::ofstream(target) << std::string(100000, 'x');
    ASSERT_FALSE(GXImageUtilities::writePNG(source, target));
    const auto written = cg::readFileBytes(target);
    EXPECT_EQ(written, cg::encodeImage(source, cg::ImageType::PNG));
    EXPECT_EQ(maxDifference(read("replaced.png"), source), 0);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"locked.jpg", "replaced.png"})) << "no temporary left";
}

} // namespace
