/*
 * Exercises SharedTexture and TextureLoader against a current GL context and compares exact pixel
 * values. The SharedTexture tests follow pixels from the GPU into a locked CPU copy and back, then
 * check the state after destruction. The loader tests write small image files into a temporary
 * folder, load them by path and sample the resulting textures. Expected colours are bytes in RGBA
 * order, except where a locked copy is read directly, which is BGRA. The failure test drops the
 * current context as its last step, since its other checks need GL.
 */
#include "platform/gl/GL.h"
#include "platform/gl/ImageFile.h"
#include "platform/gl/PixelReadback.h"
#include "platform/gl/SharedTexture.h"
#include "platform/gl/TextureLoader.h"

#include "GLTestSupport.h"

#include <GLES3/gl31.h> // texture level queries
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "platform/foundation/testing/RemoveTree.h"

namespace gles::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing to GLTest except a suite name of its own.
class SharedTextureTest : public GLTest {};

TEST_F(SharedTextureTest, CpuCopyIsBGRAReadBackAtALockAndUploadedOnlyWhenModified)
{
    auto texture = SharedTexture::create(3, 2);
    ASSERT_TRUE(texture);
    // As bytes this colour is 51, 102, 153, 204 (0.2 * 255 = 51), so the BGRA copy below must
    // begin with the blue 153.
    clearTexture(texture->textureId(), 0.2f, 0.4f, 0.6f, 0.8f);

    // The first lock reads the GPU's pixels back.
    size_t stride = 0;
    std::uint8_t* pixels = texture->lockPixels(stride);
    ASSERT_NE(pixels, nullptr);
    // Three pixels of four bytes with no padding. The single memcpy of 24 bytes below relies on
    // this to fill both rows.
    ASSERT_EQ(stride, 12u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((Pixel{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]}),
                  (Pixel{153, 102, 51, 204}));

    // Writes land in texture row order, channels converted from BGRA.
    const std::uint8_t bgra[24] = {3,  2,  1,  255, 6,  5,  4,  255, 9,  8,  7,  255,
                                   12, 11, 10, 128, 15, 14, 13, 128, 18, 17, 16, 0};
    std::memcpy(pixels, bgra, sizeof bgra);
    ASSERT_TRUE(texture->unlockPixels(true));
    std::vector<Pixel> rgba(6);
    // Reads the texture itself and not the locked copy, so a missing upload or swapped channels
    // would show here.
    ASSERT_TRUE(readTexturePixels(texture->textureId(), 3, 2, PixelOrder::RGBA, rgba.data(), 12));
    EXPECT_EQ(
        rgba,
        (std::vector<Pixel>{
            {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 128}, {13, 14, 15, 128}, {16, 17, 18, 0}}));

    // A lock after an unlock reads back what the upload left; an unmodified unlock uploads nothing, and the
    // copy goes with it, so the next lock sees the GPU's newer work.
    pixels = texture->lockPixels(stride);
    ASSERT_NE(pixels, nullptr);
    // With a stride of 12, byte 12 is the first pixel of the second row, still in BGRA order.
    EXPECT_EQ((Pixel{pixels[12], pixels[13], pixels[14], pixels[15]}), (Pixel{12, 11, 10, 128}));
    // A scribble that must be lost: the unlock below says nothing was modified, so the texture
    // keeps its red of 1.
    pixels[0] = 99;
    ASSERT_TRUE(texture->unlockPixels(false));
    ASSERT_TRUE(readTexturePixels(texture->textureId(), 3, 2, PixelOrder::RGBA, rgba.data(), 12));
    EXPECT_EQ(rgba[0], (Pixel{1, 2, 3, 255}));
    // Changes the texture while no lock is held. A stale copy would still hold 99 or the old blue
    // of 3 in its first byte, where a fresh read gives 0.
    clearTexture(texture->textureId(), 0, 0, 0, 0);
    pixels = texture->lockPixels(stride);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0);
    ASSERT_TRUE(texture->unlockPixels(false));

    // A destroyed texture still answers calls: its name is 0, a lock gives null and synchronize
    // reports failure.
    texture->destroy();
    EXPECT_EQ(texture->textureId(), 0u);
    EXPECT_EQ(texture->lockPixels(stride), nullptr);
    EXPECT_FALSE(texture->synchronize());
}

TEST_F(SharedTextureTest, EmptySizesAreRefused)
{
    // One case has a zero width and the other a negative height; both must come back empty.
    EXPECT_FALSE(SharedTexture::create(0, 4));
    EXPECT_FALSE(SharedTexture::create(4, -1));
}

// PNG files made with libpng's own writer.
class TextureLoaderTest : public GLTest {
protected:
    // The base fixture is set up first. mkdtemp replaces the X's in place, so the pattern has to
    // be a writable array and not a string literal.
    void SetUp() override
    {
        GLTest::SetUp();
        char pattern[] = "/tmp/pelloc-gl-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Undoes SetUp in reverse order. The result of the removal is ignored, so leftover files do
    // not fail a test.
    void TearDown() override
    {
        (void)ns::testing::removeTree(folder);
        GLTest::TearDown();
    }

    // Writes tightly packed 8-bit pixels: the row stride of 0 lets libpng work it out from the
    // width and format, so the vector must hold width * height * channels bytes. A failed write is
    // recorded as a test failure, but the path is returned all the same.
    std::string writePNG(const std::string& name, int width, int height, png_uint_32 format,
                         const std::vector<std::uint8_t>& pixels)
    {
        png_image image;
        // libpng's simple API expects the struct to be zeroed before the version and the other
        // fields are set.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = format;
        const std::string path = (folder / name).string();
        EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
        return path;
    }

    // A fresh folder for each test, so file names may repeat between tests.
    fs::path folder;
};

TEST_F(TextureLoaderTest, RGBAImagesSampleTheirRowsInOrderStraightOrPremultiplied)
{
    // Three rows of two pixels; the middle row is translucent.
    const std::vector<std::uint8_t> rows = {255, 0,   0,   255, 0,   255, 0,   255, //
                                            200, 100, 50,  128, 10,  20,  30,  0,   //
                                            0,   0,   255, 255, 255, 255, 255, 255};
    const std::string path = writePNG("rows.png", 2, 3, PNG_FORMAT_RGBA, rows);

    struct Case {
        bool premultiply;
        std::vector<Pixel> expected;
    };
    // Premultiplying scales colour by alpha / 255: 200 * 128 / 255 is about 100, and an alpha of 0
    // turns 10, 20, 30 into black. Straight loading must keep those hidden colours.
    const Case cases[] = {
        {false,
         {{255, 0, 0, 255},
          {0, 255, 0, 255},
          {200, 100, 50, 128},
          {10, 20, 30, 0},
          {0, 0, 255, 255},
          {255, 255, 255, 255}}},
        {true,
         {{255, 0, 0, 255},
          {0, 255, 0, 255},
          {100, 50, 25, 128},
          {0, 0, 0, 0},
          {0, 0, 255, 255},
          {255, 255, 255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiply ? "premultiplied" : "straight");
        std::string error;
        auto info = TextureLoader::textureWithContentsOfFile(path, {false, c.premultiply}, &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->width, 2);
        EXPECT_EQ(info->height, 3);
        EXPECT_EQ(info->format, static_cast<unsigned>(GL_RGBA));
        EXPECT_EQ(info->premultiplied, c.premultiply);
        EXPECT_EQ(sampleTexture(info->name, 2, 3), c.expected);
        // glDeleteTextures reads names through a pointer, hence the local copy. The test deletes
        // what it loaded.
        GLuint name = info->name;
        glDeleteTextures(1, &name);
    }
}

TEST_F(TextureLoaderTest, GreyImagesBecomeLuminanceUnlessTheyCarryAlpha)
{
    // Rows of three bytes: the upload must not assume rows padded to four.
    auto grey = TextureLoader::textureWithContentsOfFile(
        writePNG("grey.png", 3, 2, PNG_FORMAT_GRAY, {0, 90, 255, 30, 60, 120}), {false, true});
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->format, static_cast<unsigned>(GL_LUMINANCE));
    // Luminance samples as equal red, green and blue with full alpha. If rows were taken as padded
    // to four bytes, the second would start at 60 instead of 30.
    EXPECT_EQ(sampleTexture(grey->name, 3, 2), (std::vector<Pixel>{{0, 0, 0, 255},
                                                                   {90, 90, 90, 255},
                                                                   {255, 255, 255, 255},
                                                                   {30, 30, 30, 255},
                                                                   {60, 60, 60, 255},
                                                                   {120, 120, 120, 255}}));

    // Grey with alpha arrives as RGBA with the grey repeated, and premultiplied here: 200 * 128 /
    // 255 is about 100, while the opaque 90 stays as it is.
    auto greyAlpha = TextureLoader::textureWithContentsOfFile(
        writePNG("grey-alpha.png", 2, 1, PNG_FORMAT_GA, {200, 128, 90, 255}), {false, true});
    ASSERT_TRUE(greyAlpha);
    EXPECT_EQ(greyAlpha->format, static_cast<unsigned>(GL_RGBA));
    EXPECT_EQ(sampleTexture(greyAlpha->name, 2, 1), (std::vector<Pixel>{{100, 100, 100, 128}, {90, 90, 90, 255}}));

    GLuint names[] = {grey->name, greyAlpha->name};
    glDeleteTextures(2, names);
}

TEST_F(TextureLoaderTest, SixteenBitFilesWithoutGammaAreReadAsSRGB)
{
    // libpng's own simple writer always tags 16-bit files, so this one is written row by row.
    const std::string path = (folder / "deep.png").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 2, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // No gamma or sRGB chunk is set before the header goes out, which leaves the loader to choose
    // how to read the samples.
    png_write_info(png, info);
    // Two RGB pixels of 16-bit samples. Both bytes of a sample are equal, so 0x8080 comes down to
    // exactly 0x80 whether it is rounded or cut. Taken as linear light, it would come out
    // brighter.
    std::uint8_t row[12] = {0x80, 0x80, 0x40, 0x40, 0xff, 0xff, 0x00, 0x00, 0x20, 0x20, 0xc0, 0xc0};
    png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // libpng does not close the file. It has to be closed here so that buffered bytes reach the
    // disk before the loader opens the path.
    std::fclose(file);

    auto texture = TextureLoader::textureWithContentsOfFile(path, {});
    ASSERT_TRUE(texture);
    EXPECT_EQ(sampleTexture(texture->name, 2, 1), (std::vector<Pixel>{{0x80, 0x40, 0xff, 255}, {0, 0x20, 0xc0, 255}}));
    GLuint name = texture->name;
    glDeleteTextures(1, &name);
}

TEST_F(TextureLoaderTest, MipmapsRunDownToOneByOneAndEndTheLevelRange)
{
    std::vector<std::uint8_t> pixels;
    // One colour throughout, so averaging at any level gives that colour again and the smallest
    // level can be compared exactly.
    for (int i = 0; i < 8 * 2; ++i)
        pixels.insert(pixels.end(), {40, 80, 120, 255});
    const std::string path = writePNG("wide.png", 8, 2, PNG_FORMAT_RGBA, pixels);

    // The first flag asks for mipmaps, the second for premultiplied alpha.
    auto mipmapped = TextureLoader::textureWithContentsOfFile(path, {true, false});
    auto plain = TextureLoader::textureWithContentsOfFile(path, {false, false});
    ASSERT_TRUE(mipmapped && plain);

    GLint maxLevel = 0, minFilter = 0, width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, mipmapped->name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // Sizes halve and stop at 1: 8x2, 4x1, 2x1, 1x1. Level 3 is therefore the last one, and the
    // maximum level must say so.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(maxLevel, 3);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(sampleTexture(mipmapped->name, 1, 1, 3), (std::vector<Pixel>{{40, 80, 120, 255}}));

    glBindTexture(GL_TEXTURE_2D, plain->name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // GL's default minifying filter uses mipmaps, and a texture with a single level would then be
    // incomplete and not sample its image.
    EXPECT_EQ(minFilter, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLuint names[] = {mipmapped->name, plain->name};
    glDeleteTextures(2, names);
}

TEST_F(TextureLoaderTest, UnreadableFilesGiveNoTextureAndSayWhy)
{
    const std::string valid = writePNG("valid.png", 4, 4, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(64, 7));
    std::string bytes;
    {
        std::ifstream in(valid, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of its statement, so the contents are on disk before
    // the path is returned.
    auto writeFile = [&](const std::string& name, const std::string& contents) {
        std::ofstream(folder / name, std::ios::binary) << contents;
        return (folder / name).string();
    };
    // Each path fails at a different stage: no file, no PNG signature, a signature with the data
    // cut short, and a well-formed image that is too wide.
    const std::string paths[] = {
        (folder / "missing.png").string(),
        writeFile("text.png", "not an image at all"),
        writeFile("truncated.png", bytes.substr(0, bytes.size() / 2)),
        // Wider than any texture this GL takes: refused before its pixels are decoded.
        writePNG("huge.png", 16385, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(16385, 0)),
    };
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The huge case proves nothing unless 16385 is over the limit, so the test stops here on a GL
    // that allows it.
    ASSERT_LT(maxSize, 16385);

    GLint before = 0;
    // Takes a name as a marker before the failing loads. The comparison after the loop counts on
    // names being handed out in sequence: a texture left behind would push the next one further
    // on.
    glGenTextures(1, reinterpret_cast<GLuint*>(&before));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(TextureLoader::textureWithContentsOfFile(path, {}, &error));
        // The message must name the file, so that a caller can log it as it is.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // Nothing was left behind: the next name is the one after ours.
    GLuint next = 0;
    glGenTextures(1, &next);
    EXPECT_EQ(next, static_cast<GLuint>(before) + 1);

    // Done last, because the GL calls above need the context. The file is the valid one, so the
    // missing context is the sole reason to fail.
    Context::setCurrentContext(nullptr);
    std::string error;
    EXPECT_FALSE(TextureLoader::textureWithContentsOfFile(valid, {}, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace gles::test
