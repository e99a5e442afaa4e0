/*
 * Fills textures from generated PNG bytes, then checks the planes they keep and the pixels
 * WriteDataTo puts out. Each test merges the definitions into a cache first and fetches the
 * textures by GUID, so mode and bounds are known before pixels arrive. The first test covers
 * colour, alpha and refused input, the second a grey image against bounds that fit it and bounds
 * that exceed it.
 */
#include "brushdata/ResolverCache.h"
#include "brushdata/Texture.h"

#include "PngTestSupport.h"

#include <gtest/gtest.h>

namespace {

using brushdata::ResolverCache;
using pngtest::Bytes;

// Returns the encoded file and hands the raw rows back through `rows`, replacing those of an
// earlier call, so a test can compare planes with the exact source bytes.
Bytes rgbaPNG(std::uint32_t w, std::uint32_t h, std::vector<Bytes>& rows)
{
    pngtest::Spec s;
    s.width = w, s.height = h, s.colorType = PNG_COLOR_TYPE_RGB_ALPHA, s.seed = 21;
    rows = pngtest::makeRows(s);
    // Byte 3 of a row is the first pixel's alpha. It is changed before the write so that file and
    // rows agree.
    rows[0][3] = 0; // one fully transparent pixel with colour in it
    return pngtest::write(s, rows);
}

TEST(TextureFillTest, PNGBytesFillThePlanesAndWriteBackAsBlueGreenRedAlpha)
{
    ResolverCache cache;
    cache.mergeThumbnailDataJSON(R"({"GUID": "TH", "ColorMode": "rgba"})", false);
    cache.mergeSampleDataJSON(
        R"({"GUID": "T", "ColorMode": "rgba", "Channels": 3, "Bounds": {"xmin": 0, "ymin": 0, "xmax": 5, "ymax": 2}})",
        false);
    auto thumbnail = cache.GetThumbnailTextureByGUID("TH");
    auto texture = cache.GetBrushTextureByGUID("T");
    std::vector<Bytes> rows;
    const Bytes small = rgbaPNG(3, 2, rows);
    ASSERT_TRUE(thumbnail->SetFromPNGData(small.data(), small.size()));
    // 3 * 2 pixels in four planes of one byte each.
    EXPECT_EQ(thumbnail->DataSize(), 24u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Pixel i lies in row i / 3 at byte 4 * (i % 3): i = 4 gives row 1, byte 4.
        const std::uint8_t* px = &rows[i / 3][4 * (i % 3)];
        // Where alpha is 0 the colour planes must read 0, whatever colour the file has there.
        const bool clear = px[3] == 0;
        EXPECT_EQ(thumbnail->plane(0)[i], clear ? 0 : px[0]);
        EXPECT_EQ(thumbnail->plane(1)[i], clear ? 0 : px[1]);
        EXPECT_EQ(thumbnail->plane(2)[i], clear ? 0 : px[2]);
        // Alpha is kept under plane number 55, not next to the colours in 0 to 2.
        EXPECT_EQ(thumbnail->plane(55)[i], px[3]);
    }
    // Refusals leave the planes as they were.
    const Bytes garbage = {1, 2, 3};
    EXPECT_FALSE(thumbnail->SetFromPNGData(garbage.data(), garbage.size()));
    // These bytes were accepted above, so the refusal here and in the next call comes from the
    // plane arguments.
    EXPECT_FALSE(thumbnail->setRGBAFromPNG(small.data(), small.size(), 0, 1, 2, 58));
    EXPECT_FALSE(thumbnail->setChannelFromPNG(small.data(), small.size(), 58));
    EXPECT_EQ(thumbnail->DataSize(), 24u);

    // Exactly five pixels a row, the rest of each destination row untouched.
    const Bytes wide = rgbaPNG(5, 2, rows);
    ASSERT_TRUE(texture->SetFromPNGData(wide.data(), wide.size()));
    // Two rows of 32 bytes, filled with a marker. Five pixels take 20 bytes of a row, so the last
    // 12 must still hold 0xEE.
    Bytes out(2 * 32, 0xEE);
    texture->WriteDataTo(out.data(), 32);
    const Bytes reference = pngtest::readBGRA(wide);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(Bytes(out.begin() + 32 * y, out.begin() + 32 * y + 20),
                  Bytes(reference.begin() + 20 * y, reference.begin() + 20 * y + 20));
        EXPECT_EQ(Bytes(out.begin() + 32 * y + 20, out.begin() + 32 * y + 32), Bytes(12, 0xEE));
    }
}

TEST(TextureFillTest, GreyFillsOnePlaneAndShortPlanesWriteNothing)
{
    ResolverCache cache;
    cache.mergeSampleDataJSON(
        R"({"GUID": "G", "ColorMode": "gray", "Channels": 0, "Bounds": {"xmin": 0, "ymin": 0, "xmax": 4, "ymax": 3}})",
        false);
    cache.mergeSampleDataJSON(
        R"({"GUID": "B", "ColorMode": "gray", "Channels": 0, "Bounds": {"xmin": 0, "ymin": 0, "xmax": 9, "ymax": 9}})",
        false);
    pngtest::Spec s;
    s.width = 4, s.height = 3, s.colorType = PNG_COLOR_TYPE_GRAY, s.depth = 8;
    const std::vector<Bytes> rows = pngtest::makeRows(s);
    const Bytes png = pngtest::write(s, rows);
    for (const char* guid : {"G", "B"}) {
        auto texture = cache.GetBrushTextureByGUID(guid);
        ASSERT_TRUE(texture->SetFromPNGData(png.data(), png.size()));
        // 4 * 3 grey bytes for both textures: the size follows the image, even for "B", whose
        // bounds are 9 by 9.
        EXPECT_EQ(texture->DataSize(), 12u);
        // With 12 bytes stored and plane 0 empty, the grey samples are held under another plane
        // number.
        EXPECT_TRUE(texture->plane(0).empty());
        // 81 is 9 * 9, room for the larger bounds, so a write of the whole of "B" would show in
        // the marker bytes.
        Bytes out(81, 0xEE);
        // A stride equal to the width packs the rows, so for "G" byte i is row i / 4, column i %
        // 4.
        texture->WriteDataTo(out.data(), texture->Width());
        if (std::string(guid) == "G") {
            for (std::size_t i = 0; i < 12; ++i)
                EXPECT_EQ(out[i], rows[i / 4][i % 4]);
        } else {
            EXPECT_EQ(out, Bytes(81, 0xEE)) << "bounds past the image's plane write nothing";
        }
    }
}

} // namespace
