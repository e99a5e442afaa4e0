#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/graphics/ImageHeader.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/fuzz/ImageHeaderFuzzCheck.h"
#include "platform/graphics/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using cg::ImagePixelSize;
using Bytes = std::vector<std::uint8_t>;

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::optional<ImagePixelSize> sizeOf(const Bytes& bytes)
{
    return cg::imagePixelSizeFromHeader(bytes.data(), bytes.size());
}

Bytes encoded(int width, int height, cg::ImageType type)
{
    return cg::encodeImage(cg::Image::create(width, height, cg::PixelFormat::RGB8), type);
}

} // namespace

// Our encoders' files and ImageMagick's (progressive and Exif JPEGs, both TIFF byte orders, a 16-bit PNG, a GIF):
// the header gives the size the decoders (libjpeg, libpng, libtiff, giflib) find.
TEST(ImageHeader, AgreesWithTheDecodersOnOursAndImageMagicksFiles)
{
    std::vector<std::string> paths;
    for (const char* folder : {"/platform/graphics/fuzz/images", "/platform/graphics/fuzz/headers"})
        for (const auto& entry : std::filesystem::directory_iterator(std::string(PELLOC_SOURCE_DIR) + folder))
            paths.push_back(entry.path().string());
    ASSERT_GE(paths.size(), 20u);
    for (const std::string& path : paths) {
        const Bytes bytes = fileBytes(path);
        const cg::Image decoded = cg::decodeImage(bytes);
        const ImagePixelSize expected{std::uint32_t(decoded.width()), std::uint32_t(decoded.height())};
        EXPECT_EQ(sizeOf(bytes), expected) << path;
        EXPECT_EQ(cg::imagePixelSizeOfFile(path), expected) << path;
    }
}

// A JPEG whose scan is cut off after its frame header still has a size: nothing past the header is read.
TEST(ImageHeader, ReadsAJPEGOnlyUpToItsFrameHeader)
{
    const Bytes jpeg = encoded(300, 120, cg::ImageType::JPEG);
    std::size_t sof = 0;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_GT(sof, 0u);
    const Bytes cut(jpeg.begin(), jpeg.begin() + long(sof + 9));
    EXPECT_EQ(sizeOf(cut), (ImagePixelSize{300, 120}));
    EXPECT_THROW((void)cg::decodeImage(cut), cg::ImageError) << "the decoder needs the scan the header does not";
    // One byte shorter loses the width.
    EXPECT_EQ(sizeOf(Bytes(cut.begin(), cut.end() - 1)), std::nullopt);
}

// Headers that lie or stop short give no size, never a read past the data.
TEST(ImageHeader, RefusesBrokenHeaders)
{
    Bytes png = encoded(5, 9, cg::ImageType::PNG);
    Bytes zeroWidth = png;
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    Bytes badChunkLength = png;
    badChunkLength[11] = 12;
    Bytes hugeWidth = png;
    hugeWidth[16] = 0x80;
    Bytes tiff = encoded(6, 4, cg::ImageType::TIFF);
    Bytes tiffPastEnd = tiff;
    tiffPastEnd[4] = tiffPastEnd[5] = tiffPastEnd[6] = 0x7F; // a directory offset far beyond the file
    Bytes tiffNoWidth = tiff;
    const std::uint32_t directory = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::uint32_t(tiff[7]) << 24;
    ASSERT_EQ(tiff[0], 'I');
    for (std::size_t e = 0; e < std::size_t(tiff[directory] | tiff[directory + 1] << 8); ++e) {
        std::uint8_t* tag = &tiffNoWidth[directory + 2 + e * 12];
        if ((tag[0] | tag[1] << 8) == 256)
            tag[0] = 0x2F; // another tag
    }
    const Bytes jpegScanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 0xFF, 0xD9};
    const Bytes jpegShortLength = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0, 0, 17, 8, 0, 9, 0, 9};
    const Bytes jpegTinyFrame = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x04, 8, 0, 9, 0, 9};
    const Bytes gifZero = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 4, 0};
    const Bytes notAnImage = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::pair<const char*, const Bytes*> cases[] = {
        {"png zero width", &zeroWidth},
        {"png IHDR length", &badChunkLength},
        {"png width over 2^31", &hugeWidth},
        {"tiff offset", &tiffPastEnd},
        {"tiff without width", &tiffNoWidth},
        {"jpeg scan first", &jpegScanFirst},
        {"jpeg frame too short", &jpegTinyFrame},
        {"gif zero", &gifZero},
        {"bmp", &notAnImage},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(sizeOf(*bytes), std::nullopt) << name;
    EXPECT_EQ(sizeOf(tiff), (ImagePixelSize{6, 4}));
    // A segment length below its own two bytes is stepped over, as the decoder does.
    EXPECT_EQ(sizeOf(jpegShortLength), (ImagePixelSize{9, 9}));
    // Every prefix of every format: none, or the full file's size once the header is in.
    for (const Bytes* whole : {&png, &tiff}) {
        const auto full = sizeOf(*whole);
        for (std::size_t n = 0; n < whole->size(); ++n) {
            const auto prefix = cg::imagePixelSizeFromHeader(whole->data(), n);
            EXPECT_TRUE(!prefix || prefix == full) << n;
        }
    }
    EXPECT_EQ(cg::imagePixelSizeFromHeader(nullptr, 10), std::nullopt);
}

TEST(ImageHeader, FilesThatCannotBeReadHaveNoSize)
{
    cgtest::TempDir dir;
    EXPECT_EQ(cg::imagePixelSizeOfFile(dir.file("missing.jpg")), std::nullopt);
    EXPECT_EQ(cg::imagePixelSizeOfFile(dir.path()), std::nullopt) << "a folder";
    std::ofstream(dir.file("empty.png")).close();
    EXPECT_EQ(cg::imagePixelSizeOfFile(dir.file("empty.png")), std::nullopt);
}

TEST(ImageHeaderFuzz, MutatedSeedsGiveASizeOrNone)
{
    std::vector<std::string> corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/platform/graphics/fuzz/images");
    for (const std::string& seed : ns::testing::readCorpus(PELLOC_SOURCE_DIR "/platform/graphics/fuzz/headers"))
        corpus.push_back(seed);
    static const char interesting[] = "\x00\xff\x7f\x80\x01IHDR\xd8\xc0\xc2\xda\xe1II*\0MM\0*GIF89a";
    std::minstd_rand0 random(186);
    for (int i = 0; i < 3000; ++i) {
        const std::string input = ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                           std::string_view(interesting, sizeof interesting - 1));
        cg::fuzz::checkHeaderReader(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}
