/*
 * Checks image encoding and decoding against libpng, libjpeg, libtiff and giflib, so that a
 * mistake made the same way in our writer and our reader cannot cancel itself out. In one
 * direction, pixels from a generated picture go through encodeImage or writeImageFile and a
 * library helper reads the result; in the other, a library helper builds the bytes and decodeImage
 * or its file and frame variants read them. Later tests take valid files, cut them short or patch
 * the sizes in their headers, and expect ImageError. The tests share no mutable state: pictures
 * are computed from fixed formulas and seeds, and tests that touch the disk make their own
 * TempDir.
 */
#include "platform/graphics/ImageIO.h"

#include "TestSupport.h"
#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

using namespace cg;
using cgtest::makeImage;
using cgtest::pixelBytes;
using cgtest::TempDir;

namespace {

// --- Peers: the reference libraries read what we write and write what we read. ---

struct PngPeerImage {
    // After libpngRead the two fields describe different things: info.format is the layout stored
    // in the file, while pixels is in the layout the caller asked for.
    png_image info{};
    std::vector<std::uint8_t> pixels;
};

// Uses libpng's two-step simplified reader: the first call parses the header into info, the second
// converts the pixels to the requested format. The checks are EXPECT and not ASSERT because
// gtest's ASSERT macros return without a value and so cannot be used in a function that returns
// one.
PngPeerImage libpngRead(const std::vector<std::uint8_t>& bytes, png_uint_32 format)
{
    PngPeerImage out;
    // libpng compares this field before doing anything else and refuses the structure if it is not
    // set.
    out.info.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&out.info, bytes.data(), bytes.size())) << out.info.message;
    // The header's format must be saved here, because the same field is about to carry the request
    // to the second call.
    png_uint_32 fileFormat = out.info.format;
    out.info.format = format;
    // PNG_IMAGE_SIZE works from info.format, so it has to follow the assignment above: a 2 x 1
    // image asked for as RGBA needs 8 bytes, whatever the file stores.
    out.pixels.resize(PNG_IMAGE_SIZE(out.info));
    EXPECT_TRUE(png_image_finish_read(&out.info, nullptr, out.pixels.data(), 0, nullptr)) << out.info.message;
    out.info.format = fileFormat; // report what the file holds
    return out;
}

// Encodes in two calls with the same arguments: with a null buffer libpng just reports the size it
// needs, then it fills a buffer of that size. For the linear formats the bytes in pixels are read
// as 16-bit samples in the machine's byte order.
std::vector<std::uint8_t> libpngWrite(int w, int h, png_uint_32 format, const std::vector<std::uint8_t>& pixels)
{
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = png_uint_32(w);
    info.height = png_uint_32(h);
    info.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&info, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&info, out.data(), &size, 0, pixels.data(), 0, nullptr)) << info.message;
    // The second call stores the count it really wrote in size, so the buffer is trimmed to it.
    out.resize(size);
    return out;
}

struct JpegPeerImage {
    int width = 0, height = 0, components = 0;
    // The colour space stored in the file, not the one libjpeg converts to for output; together
    // with the Adobe flag it shows how CMYK was written.
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool adobe = false;
    std::vector<std::uint8_t> pixels;
};

// Decodes with libjpeg's default output settings, so YCbCr files come out as RGB and CMYK samples
// come out as stored, without undoing Adobe's inversion. The standard error manager ends the
// process on a fatal error, so this is for files that are expected to be valid.
JpegPeerImage libjpegRead(const std::vector<std::uint8_t>& bytes)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err;
    // The error manager must be in place before the create call, which already reports its own
    // failures through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    JpegPeerImage out;
    // Colour space and Adobe marker are known once the header is read; the output sizes below are
    // final after jpeg_start_decompress.
    out.space = cinfo.jpeg_color_space;
    out.adobe = cinfo.saw_Adobe_marker;
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width), out.height = int(cinfo.output_height);
    out.components = cinfo.output_components;
    out.pixels.resize(std::size_t(out.width) * out.height * out.components);
    // jpeg_read_scanlines advances output_scanline itself, so it serves as both loop counter and
    // row index. For a 16-pixel RGB row, scanline 2 starts at byte 2 * 16 * 3 = 96.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + std::size_t(cinfo.output_scanline) * out.width * out.components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// A JPEG of w x h RGB pixels from libjpeg, with an optional EXIF orientation.
std::vector<std::uint8_t> libjpegWrite(int w, int h, const std::vector<std::uint8_t>& rgb, int exifOrientation = 0)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null pointer and a zero size, jpeg_mem_dest allocates the buffer and replaces it as
    // it grows. The caller owns the final buffer, which is why it is released with free below.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    // Size and input colour space come before jpeg_set_defaults, which picks the file's colour
    // space and sampling from in_color_space.
    cinfo.image_width = JDIMENSION(w), cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3, cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality 100 brings the quantiser steps down to 1, so a flat colour survives within a level
    // or two and the tests can use tight tolerances.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // An orientation of 0 writes no EXIF marker at all, which lets the callers cover files without
    // one. Otherwise the single entry is tag 0x0112 of type 3 (a 16-bit value) with count 1; the
    // value fills the first two of its four bytes, so orientation 6 is stored as 0, 6, 0, 0.
    if (exifOrientation) {
        // Exif header, big-endian TIFF header, one IFD holding the orientation tag.
        const std::uint8_t exif[] = {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
                                     8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, std::uint8_t(exifOrientation),
                                     0,   0,   0,   0,    0,    0};
        // libjpeg accepts extra markers between jpeg_start_compress and the first scanline, so
        // this cannot move after the loop or before the start call.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + std::size_t(cinfo.next_scanline) * w * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final pointer and length in mem and size, so
    // the copy below has to come after it.
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

// Returns void so that ASSERT_TRUE can be used. A failed open ends this helper alone; the calling
// test records the failure and carries on.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A gradient with some alpha, so that every channel carries distinct values.
Image testPattern(int w, int h, PixelFormat format)
{
    // Built as premultiplied RGBA first and converted at the end, so that the different formats
    // derive from the same picture.
    Image image = Image::create(w, h, PixelFormat::RGBA8Premultiplied);
    // The pointer runs on from one row to the next, which relies on a freshly created image having
    // no padding between its rows.
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            // Alpha stays between 128 and 255, and the colours are scaled by it, so none exceeds
            // its alpha. At x = 1, y = 1 alpha is 255 - 8 = 247 and red is 37 * 247 / 255 = 35,
            // giving {35, 51, 21, 247}.
            int a = 255 - (x * 7 + y) % 128;
            p[0] = std::uint8_t(x * 37 % 256 * a / 255), p[1] = std::uint8_t(y * 53 % 256 * a / 255);
            p[2] = std::uint8_t((x + y) * 11 % 256 * a / 255), p[3] = std::uint8_t(a);
        }
    return image.converted(format);
}

// The filter type byte of each row of a PNG, read from its inflated image data.
std::vector<int> pngRowFilters(const std::vector<std::uint8_t>& file, std::size_t rowBytes)
{
    // Image data may be split over several IDAT chunks that together form one zlib stream, so
    // their contents are joined before inflating.
    std::vector<std::uint8_t> compressed;
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, the data
    // and a 4-byte checksum, hence 12 bytes on top of the length; the loop stops when not even an
    // empty chunk would fit.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = std::size_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    // 16 MiB bounds the inflated size of a picture given to this helper; uncompress reports an
    // error if the data needs more. It replaces size with the real length, which ends the loop
    // below.
    std::vector<std::uint8_t> raw(16 << 20);
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, compressed.data(), compressed.size()), Z_OK);
    std::vector<int> filters;
    // Each inflated row is one filter byte followed by rowBytes of samples. A 9 x 7 RGB picture
    // has 27 bytes per row, so the filters sit at 0, 28, 56 and so on, seven in all.
    for (std::size_t at = 0; at < size; at += rowBytes + 1)
        filters.push_back(raw[at]);
    return filters;
}

// Pictures of the kinds a page's rendition and the panels' images hold, each with its own mix of best filters.
Image pictureOf(const std::string& kind, int w, int h, PixelFormat format, std::size_t padding = 0)
{
    // Padding widens the stride beyond the pixels of a row, so an encoder that assumed packed rows
    // would read the wrong bytes. The padding itself stays zero.
    const int bpp = bytesPerPixel(format);
    const std::size_t stride = std::size_t(w) * bpp + padding;
    std::vector<std::uint8_t> pixels(stride * h);
    // A fixed seed makes each picture identical from run to run. The generator advances with every
    // call, so the pixel order of the loops is part of the picture.
    std::uint32_t seed = 12345;
    // The top 16 bits are used because the low bits of such a generator repeat after short
    // periods.
    auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[y * stride + std::size_t(x) * bpp];
            // One pixel in R, G, B, A order, or C, M, Y, K, or grey in the first element. Starting
            // at 255 means that a kind which sets few channels leaves the rest full, including
            // alpha.
            std::uint8_t v[4] = {255, 255, 255, 255};
            if (kind == "noise") {
                // Alpha is random here as well; the clamp further down turns the result into a
                // legal premultiplied pixel.
                for (auto& c : v)
                    c = std::uint8_t(random());
            } else if (kind == "grain") {
                // Film grain over grey: the average of the left and upper neighbours predicts it best.
                for (auto& c : v)
                    c = std::uint8_t(120 + random() % 24);
                v[3] = 255;
            } else if (kind == "dither") {
                // A fine ordered pattern, where Paeth's predictor meets its ties.
                for (int c = 0; c < 4; ++c)
                    v[c] = std::uint8_t(((x * (3 + c) + y * 5) % 7) * 3 + ((x / 4 + y / 3) % 2) * 9);
                v[3] = 255;
            } else if (kind == "paeth ties") {
                // Rows where Paeth's predictor meets a tie between the upper and the upper-left neighbour (2a + b
                // = 3c) and Paeth wins only by breaking it towards the upper one, as the standard does.
                static constexpr std::uint8_t upper[] = {2, 6, 3, 0}, lower[] = {0, 6, 5, 5};
                // Take x = 1 on an odd row: left is 0, upper 6, upper-left 2. The estimate 0 + 6 -
                // 2 = 4 is 2 away from both 6 and 2; choosing the upper one predicts the actual 6
                // exactly, while the upper-left one would leave a difference of 4.
                v[0] = (y % 2 ? lower : upper)[x % 4];
            } else if (kind == "ramps") {
                // Red climbs along the row with a little noise, green climbs down the columns and
                // blue along both, so neighbouring rows favour different predictors. Alpha stays
                // between 216 and 255.
                v[0] = std::uint8_t(x * 3 + random() % 3), v[1] = std::uint8_t(y * 5), v[2] = std::uint8_t(x + y);
                v[3] = std::uint8_t(255 - (x / 7 + y / 5) % 40);
            } else if (kind == "strokes") {
                // Anti-aliased blue waves over white, as pen strokes on a page.
                double cover = 0;
                for (int k = 0; k < 6; ++k) {
                    // Six wavy lines spread over the height. Coverage is 1 within 1.5 rows of a
                    // centre and falls to 0 at 2.5 rows, so a pixel 2 rows away is half covered.
                    // Taking the maximum keeps crossing strokes from adding up beyond full cover.
                    const double centre = 20 + k * h / 6.0 + 8 * std::sin(x * 0.05 + k);
                    cover = std::max(cover, std::clamp(2.5 - std::abs(y - centre), 0.0, 1.0));
                }
                // Blends from paper to pen and rounds to nearest: red at half cover is 255 - 114.5
                // + 0.5 = 141.
                const auto ink = [&](int paper, int pen) { return std::uint8_t(paper + (pen - paper) * cover + 0.5); };
                v[0] = ink(255, 26), v[1] = ink(255, 51), v[2] = ink(255, 153);
            } else if (kind == "stripes") {
                // Bars three pixels wide. Every 37th row gets noise in its second channel, which
                // does not reach Gray8 pictures because just the first element is copied for them.
                v[0] = v[1] = v[2] = std::uint8_t((x / 3) % 2 ? 40 : 220);
                if (y % 37 == 0)
                    v[1] = std::uint8_t(random());
            }
            // Premultiplied colour may not exceed its alpha: a random 200 over an alpha of 90
            // becomes 90. Without this the encoder would be fed pixels that no straight colour
            // corresponds to.
            if (hasAlpha(format))
                for (int c = 0; c < 3; ++c)
                    v[c] = std::uint8_t(std::min<int>(v[c], v[3]));
            // The channels were computed in RGBA order, so swapping red and blue here gives the
            // same picture in the BGRA layout.
            if (format == PixelFormat::BGRA8Premultiplied)
                std::swap(v[0], v[2]);
            std::memcpy(p, v, std::size_t(bpp));
        }
    return Image::create(w, h, format, std::move(pixels), stride);
}
} // namespace

TEST(ImageIO, PngIsReadBackByLibpng)
{
    // Premultiplied pixels are written straight: half-transparent grey 64/128 is 127 or 128 in the file.
    Image rgba = makeImage(2, 1, PixelFormat::RGBA8Premultiplied, {64, 64, 64, 128, 0, 0, 0, 0});
    PngPeerImage peer = libpngRead(encodeImage(rgba, ImageType::PNG), PNG_FORMAT_RGBA);
    EXPECT_EQ(peer.info.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(peer.pixels[c], 127.5, 0.5);
    // Alpha is stored unchanged; division by alpha applies to the colours alone. The fully
    // transparent pixel checked next has nothing to divide by and must stay all zero.
    EXPECT_EQ(peer.pixels[3], 128);
    EXPECT_EQ(std::vector<int>(peer.pixels.begin() + 4, peer.pixels.end()), (std::vector<int>{0, 0, 0, 0}));

    // Blue comes first in memory, so the bytes 30, 20, 10 must reach the file as red 10, green 20,
    // blue 30.
    Image bgra = makeImage(1, 1, PixelFormat::BGRA8Premultiplied, {30, 20, 10, 255});
    EXPECT_EQ(libpngRead(encodeImage(bgra, ImageType::PNG), PNG_FORMAT_RGBA).pixels,
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
    // Only opaque pixels are already straight: 200 at alpha 254 is 201.
    Image nearlyOpaque = makeImage(2, 1, PixelFormat::RGBA8Premultiplied, {200, 100, 0, 254, 200, 100, 0, 255});
    // 200 * 255 / 254 is 200.8 and rounds to 201, while 100 * 255 / 254 is 100.4 and stays 100.
    // The opaque neighbour shows that a shortcut for alpha 255 must not be applied to alpha 254.
    EXPECT_EQ(libpngRead(encodeImage(nearlyOpaque, ImageType::PNG), PNG_FORMAT_RGBA).pixels,
              (std::vector<std::uint8_t>{201, 100, 0, 254, 200, 100, 0, 255}));
    EXPECT_EQ(libpngRead(encodeImage(nearlyOpaque.converted(PixelFormat::BGRA8Premultiplied), ImageType::PNG),
                         PNG_FORMAT_RGBA)
                  .pixels,
              (std::vector<std::uint8_t>{201, 100, 0, 254, 200, 100, 0, 255}));

    Image gray = makeImage(3, 1, PixelFormat::Gray8, {0, 100, 255});
    PngPeerImage grayPeer = libpngRead(encodeImage(gray, ImageType::PNG), PNG_FORMAT_GRAY);
    // PNG_FORMAT_GRAY has no flag bits set, so comparing the whole value also proves that no
    // colour or alpha channel was written.
    EXPECT_EQ(grayPeer.info.format, PNG_FORMAT_GRAY);
    EXPECT_EQ(grayPeer.pixels, (std::vector<std::uint8_t>{0, 100, 255}));

    Image rgb = makeImage(1, 1, PixelFormat::RGB8, {1, 2, 3});
    PngPeerImage rgbPeer = libpngRead(encodeImage(rgb, ImageType::PNG), PNG_FORMAT_RGB);
    EXPECT_EQ(rgbPeer.info.format, PNG_FORMAT_RGB);
    EXPECT_EQ(rgbPeer.pixels, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(ImageIO, PngFromLibpngDecodes)
{
    struct Case {
        png_uint_32 format;
        // For the linear format this holds two 16-bit samples, so four bytes; the extremes 0 and
        // 0xFFFF read the same in either byte order.
        std::vector<std::uint8_t> pixels; // two pixels in the peer's format
        PixelFormat expectedFormat;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {PNG_FORMAT_GRAY, {0, 200}, PixelFormat::Gray8, {0, 200}},
        {PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, PixelFormat::RGB8, {1, 2, 3, 4, 5, 6}},
        // Gray with alpha and straight RGBA come out premultiplied.
        {PNG_FORMAT_GA, {200, 255, 200, 0}, PixelFormat::RGBA8Premultiplied, {200, 200, 200, 255, 0, 0, 0, 0}},
        {PNG_FORMAT_RGBA,
         {255, 128, 0, 128, 10, 20, 30, 255},
         PixelFormat::RGBA8Premultiplied,
         {128, 64, 0, 128, 10, 20, 30, 255}},
        // Sixteen-bit samples keep their high byte (the peer writes linear values with a gamma curve, so only
        // the extremes are exact).
        {PNG_FORMAT_LINEAR_Y, {0, 0, 0xFF, 0xFF}, PixelFormat::Gray8, {0, 255}},
    };
    for (const auto& c : cases) {
        // In the RGBA case the green value 128 at alpha 128 becomes 128 * 128 / 255 = 64.25,
        // stored as 64. In the grey with alpha case the second pixel has alpha 0, so its 200
        // disappears.
        Image image = decodeImage(libpngWrite(2, 1, c.format, c.pixels));
        EXPECT_EQ(image.format(), c.expectedFormat) << c.format;
        EXPECT_EQ(pixelBytes(image), c.expected) << c.format;
    }
}

TEST(ImageIO, PngBytesAreLibpngsOwnEncoding)
{
    // Our file, read back by libpng and written again by libpng's own encoder, comes out byte for byte: the row
    // filters we choose ahead of libpng are the ones its adaptive choice makes, on every kind of picture. The fast
    // compression is libpng's encoder with no row filter at zlib's quickest level, with the same pixels.
    struct Case {
        const char* kind;
        int w, h;
        PixelFormat format;
        // Extra bytes after each row, passed on to pictureOf; the encoded file must not depend on
        // them.
        std::size_t padding;
    } cases[] = {
        {"strokes", 512, 384, PixelFormat::RGBA8Premultiplied, 0},
        {"strokes", 300, 200, PixelFormat::BGRA8Premultiplied, 0},
        {"ramps", 257, 129, PixelFormat::RGBA8Premultiplied, 0},
        {"ramps", 333, 150, PixelFormat::RGB8, 7},
        {"noise", 200, 150, PixelFormat::RGBA8Premultiplied, 0},
        {"grain", 180, 100, PixelFormat::RGBA8Premultiplied, 0},
        {"dither", 200, 120, PixelFormat::RGB8, 0},
        {"stripes", 701, 110, PixelFormat::Gray8, 3},
        {"paeth ties", 1024, 80, PixelFormat::Gray8, 0},
        {"stripes", 160, 120, PixelFormat::CMYK8, 0},
        {"ramps", 9, 7, PixelFormat::RGB8, 0},
        {"ramps", 1, 65536, PixelFormat::Gray8, 0},
        {"ramps", 30000, 1, PixelFormat::RGB8, 0},
    };
    // Collects the row filters used over the whole table, so that a change to the pictures cannot
    // quietly leave a filter without coverage.
    std::set<int> filtersSeen;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const Image picture = pictureOf(c.kind, c.w, c.h, c.format, c.padding);
        const std::vector<std::uint8_t> ours = encodeImage(picture, ImageType::PNG);
        const std::vector<std::uint8_t> fast =
            encodeImage(picture, ImageType::PNG, {.pngCompression = PNGCompression::Fast});
        const bool alpha = hasAlpha(c.format), gray = c.format == PixelFormat::Gray8;
        // The channel count in the file, not in memory: CMYK8 has no alpha and is not grey, so it
        // falls to 3 and is expected as RGB.
        const int channels = alpha ? 4 : gray ? 1 : 3;
        const int peerFormat = alpha ? PNG_FORMAT_RGBA : gray ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
        // The comparison starts from the pixels in our own file, already straight and converted to
        // RGB where needed. Rounding in those conversions therefore plays no part, and what is
        // compared is filtering and compression.
        const PngPeerImage peer = libpngRead(ours, peerFormat);
        const int colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
        // Comparing inside EXPECT_TRUE keeps a failure from printing parts of two long byte
        // arrays; SCOPED_TRACE names the picture instead.
        EXPECT_TRUE(ours == cg::testing::libpngEncode(c.w, c.h, colorType, channels, peer.pixels.data()));
        EXPECT_TRUE(fast == cg::testing::libpngEncode(c.w, c.h, colorType, channels, peer.pixels.data(), 1));
        EXPECT_TRUE(libpngRead(fast, peerFormat).pixels == peer.pixels);
        // Only the default encoding adds to the set, since the fast one uses no row filter. The
        // row size leaves out the filter byte, which pngRowFilters adds itself.
        for (int filter : pngRowFilters(ours, std::size_t(c.w) * channels))
            filtersSeen.insert(filter);
    }
    // The five PNG filter types: none, sub, up, average and Paeth.
    EXPECT_EQ(filtersSeen, (std::set<int>{0, 1, 2, 3, 4})) << "the pictures leave a filter untried";
}

TEST(ImageIO, TiffIsReadBackByLibtiff)
{
    struct Case {
        PixelFormat format;
        TIFFCompression compression;
        // The values libtiff should report for the file; extraSamples is how many channels come on
        // top of the colour ones, so 1 for RGB with alpha and 0 for CMYK, whose fourth channel is
        // an ink.
        std::uint16_t photometric, samples, compressionTag, extraSamples;
    };
    const Case cases[] = {
        {PixelFormat::Gray8, TIFFCompression::LZW, PHOTOMETRIC_MINISBLACK, 1, COMPRESSION_LZW, 0},
        {PixelFormat::RGB8, TIFFCompression::LZW, PHOTOMETRIC_RGB, 3, COMPRESSION_LZW, 0},
        {PixelFormat::CMYK8, TIFFCompression::LZW, PHOTOMETRIC_SEPARATED, 4, COMPRESSION_LZW, 0},
        {PixelFormat::CMYK8, TIFFCompression::None, PHOTOMETRIC_SEPARATED, 4, COMPRESSION_NONE, 0},
        {PixelFormat::RGBA8Premultiplied, TIFFCompression::LZW, PHOTOMETRIC_RGB, 4, COMPRESSION_LZW, 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        Image image = testPattern(37, 23, c.format);
        std::string path = dir.file("out.tiff");
        // The options are positional: the leading 0.9 is the JPEG quality, given here to reach the
        // TIFF compression behind it. The path is the same for each case, so a write replaces the
        // file before it.
        writeImageFile(image, path, ImageType::TIFF, {0.9, c.compression});

        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_TRUE(tif);
        std::uint32_t w = 0, h = 0;
        std::uint16_t photometric = 0, spp = 0, bps = 0, compression = 0, extraCount = 0, *extra = nullptr;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        // The defaulted getter fills in the standard's value when a tag is absent, so the checks
        // below hold for what a reader would assume and not for the presence of the tag.
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        // The array behind extra belongs to libtiff and lasts as long as the open file, so it is
        // read before TIFFClose and not freed.
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        EXPECT_EQ(w, 37u);
        EXPECT_EQ(h, 23u);
        EXPECT_EQ(photometric, c.photometric);
        EXPECT_EQ(spp, c.samples);
        EXPECT_EQ(bps, 8);
        EXPECT_EQ(compression, c.compressionTag);
        ASSERT_EQ(extraCount, c.extraSamples);
        if (extraCount) {
            // Associated alpha is TIFF's name for premultiplied colour. It is what allows the raw
            // rows to be compared with the image's memory without any conversion.
            EXPECT_EQ(extra[0], EXTRASAMPLE_ASSOCALPHA);
        }
        std::vector<std::uint8_t> row(TIFFScanlineSize(tif));
        // Fixes the row at 37 packed pixels, 148 bytes for four channels, so that the memcmp below
        // covers the pixels and none of the image's row padding.
        ASSERT_EQ(row.size(), std::size_t(37) * c.samples);
        for (std::uint32_t y = 0; y < h; ++y) {
            ASSERT_EQ(TIFFReadScanline(tif, row.data(), y, 0), 1);
            ASSERT_EQ(std::memcmp(row.data(), image.row(int(y)), row.size()), 0) << "row " << y;
        }
        TIFFClose(tif);

        // And we read our own files back to the same layout and bytes.
        Image back = decodeImageFile(path);
        EXPECT_EQ(back.format(), c.format);
        EXPECT_EQ(pixelBytes(back), pixelBytes(image));
    }
}

TEST(ImageIO, TiffFromLibtiffDecodes)
{
    TempDir dir;
    std::string path = dir.file("peer.tiff");
    // Min-is-white gray, a tiled 16-bit RGB image and straight alpha: the layouts we do not write ourselves.
    {
        // The three blocks write to the same path in turn. TIFFClose writes the directory and the
        // remaining data, so the decode in each block has to follow it.
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        std::uint8_t row[] = {0, 200};
        TIFFWriteScanline(tif, row, 0, 0);
        TIFFClose(tif);
        Image image = decodeImageFile(path);
        EXPECT_EQ(image.format(), PixelFormat::Gray8);
        // In min-is-white files 0 means white, so samples are inverted: 255 - 0 = 255 and 255 -
        // 200 = 55.
        EXPECT_EQ(pixelBytes(image), (std::vector<int>{255, 55}));
    }
    {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 20u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Tiles of 16 x 16 over a 20 x 20 image make a 2 x 2 grid that reaches to 32, so the right
        // and bottom tiles are mostly outside the picture and the decoder has to crop them.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
        // Counted in 16-bit samples, three for each pixel, since the planar setting above
        // interleaves the channels.
        std::vector<std::uint16_t> tile(16 * 16 * 3);
        for (std::uint32_t ty = 0; ty < 20; ty += 16)
            for (std::uint32_t tx = 0; tx < 20; tx += 16) {
                // Tiles in the left column have no red and those in the right column have full
                // red, so a misplaced tile shows up in the checks below.
                for (std::size_t i = 0; i < tile.size(); i += 3)
                    tile[i] = std::uint16_t(tx ? 0xFFFF : 0), tile[i + 1] = 0x8000, tile[i + 2] = 0;
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
        TIFFClose(tif);
        Image image = decodeImageFile(path);
        // This layout comes back as RGBA with full alpha, although the file has no alpha channel,
        // unlike the 8-bit RGB files in the test above.
        EXPECT_EQ(image.format(), PixelFormat::RGBA8Premultiplied);
        ASSERT_EQ(image.width(), 20);
        // Row 19 lies in the bottom tiles and column 19 in the right-hand ones, so the two checks
        // reach past the first tile in both directions. The 16-bit 0x8000 becomes 128.
        EXPECT_EQ(std::vector<int>(image.row(19), image.row(19) + 4), (std::vector<int>{0, 128, 0, 255}));
        EXPECT_EQ(std::vector<int>(image.row(0) + 19 * 4, image.row(0) + 20 * 4), (std::vector<int>{255, 128, 0, 255}));
    }
    {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        // Unassociated alpha means straight colour, so decoding has to premultiply: 255 becomes
        // 128 and 128 becomes 64 at alpha 128.
        std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        std::uint8_t row[] = {255, 128, 0, 128};
        TIFFWriteScanline(tif, row, 0, 0);
        TIFFClose(tif);
        EXPECT_EQ(pixelBytes(decodeImageFile(path)), (std::vector<int>{128, 64, 0, 128}));
    }
}

TEST(ImageIO, JpegIsReadBackByLibjpeg)
{
    // A smooth picture, so that chroma subsampling costs little.
    Image rgb = Image::create(16, 16, PixelFormat::RGB8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Rows are addressed through bytesPerRow because three-byte pixels may leave padding
            // at the end of a row.
            std::uint8_t* p = rgb.mutableData() + y * rgb.bytesPerRow() + x * 3;
            p[0] = std::uint8_t(x * 8), p[1] = std::uint8_t(y * 8), p[2] = 128;
        }
    JpegPeerImage peer = libjpegRead(encodeImage(rgb, ImageType::JPEG, {1.0}));
    // The size checks are fatal because the loop below indexes the peer's pixels by the length of
    // the expected ones.
    ASSERT_EQ(peer.width, 16);
    ASSERT_EQ(peer.components, 3);
    std::vector<int> expected = pixelBytes(rgb);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(peer.pixels[i], expected[i], 12) << i;

    // Alpha is dropped: premultiplied colour is the picture over black.
    Image clear = makeImage(1, 1, PixelFormat::RGBA8Premultiplied, {0, 0, 0, 0});
    JpegPeerImage black = libjpegRead(encodeImage(clear, ImageType::JPEG));
    EXPECT_EQ(black.components, 3);
    // Allows about two levels of compression error in each channel of what should be pure black.
    EXPECT_LE(black.pixels[0] + black.pixels[1] + black.pixels[2], 6);

    // CMYK keeps four components, stored inverted as Adobe's files are.
    Image cmyk = makeImage(1, 1, PixelFormat::CMYK8, {0, 255, 40, 10});
    JpegPeerImage ink = libjpegRead(encodeImage(cmyk, ImageType::JPEG, {1.0}));
    EXPECT_EQ(ink.space, JCS_CMYK);
    EXPECT_TRUE(ink.adobe);
    // Inverted storage turns cyan 0 into 255 and magenta 255 into 0. libjpeg hands the samples
    // over as stored, so the inversion is visible here.
    EXPECT_NEAR(ink.pixels[0], 255, 3);
    EXPECT_NEAR(ink.pixels[1], 0, 3);
    // Our decoder has to undo the inversion, so the same inks return to within the loss of
    // compression.
    Image back = decodeImage(encodeImage(cmyk, ImageType::JPEG, {1.0}));
    EXPECT_EQ(back.format(), PixelFormat::CMYK8);
    std::vector<int> inks = pixelBytes(back);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(inks[i], pixelBytes(cmyk)[i], 3);

    // A lower quality makes a smaller file.
    Image big = testPattern(64, 64, PixelFormat::RGB8);
    EXPECT_LT(encodeImage(big, ImageType::JPEG, {0.1}).size(), encodeImage(big, ImageType::JPEG, {1.0}).size());
}

// A progressive JPEG from libjpeg with one scan per coefficient band and bit plane: `planes` scans each.
std::vector<std::uint8_t> libjpegProgressive(int planes)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    // One 8 x 8 block keeps the picture tiny, so the work in decoding comes from the number of
    // scans and not from pixels.
    cinfo.image_width = cinfo.image_height = 8;
    cinfo.input_components = 3, cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // libjpeg keeps a pointer to this array and does not copy it, so the vector has to be complete
    // before data() is taken and must live until compression has finished.
    std::vector<jpeg_scan_info> scans;
    // The order matters to libjpeg: for each component, band 0 (the DC coefficient) comes before
    // the others, and bit planes go from high to low.
    for (int c = 0; c < 3; ++c)
        for (int band = 0; band < 64; ++band)
            for (int plane = planes - 1; plane >= 0; --plane) {
                // The first scan of a band has no predecessor and says so with 0; each later one
                // refines the plane above it. With two planes the pairs are (0, 1) and then (1,
                // 0).
                bool first = plane == planes - 1;
                scans.push_back({1, {c, 0, 0, 0}, band, band, first ? 0 : plane + 1, plane});
            }
    // Set after jpeg_set_defaults, which would clear the scan script again.
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    // A single row of 90s, passed in for all eight rows, which gives a flat grey picture.
    std::vector<std::uint8_t> rgb(8 * 3, 90);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

TEST(ImageIO, JpegKeepsTheOrientationWeWrite)
{
    Image stored = Image::create(8, 4, PixelFormat::RGB8);
    // The list mixes plain, half-turn, quarter-turn and mirrored orientations, so a writer or
    // reader that confuses left with right or loses the mirroring is caught.
    for (ImageOrientation o : {ImageOrientation::Up, ImageOrientation::Right, ImageOrientation::Left,
                               ImageOrientation::Down, ImageOrientation::RightMirrored}) {
        Image back = decodeImage(encodeImage(stored.withScale(1, o), ImageType::JPEG));
        EXPECT_EQ(back.orientation(), o) << int(o);
        EXPECT_EQ(back.width(), 8); // the pixels stay as stored
    }
}

// The two files place the decoder's limit somewhere between 384 and 1152 scans; the exact number
// is not fixed by this test.
TEST(ImageIO, JpegWithThousandsOfScansIsRefused)
{
    // 3 x 64 x 2 = 384 scans decode; 3 x 64 x 6 = 1152 scans are refused before they eat the time.
    Image ok = decodeImage(libjpegProgressive(2));
    // Byte 3 of a row is the red of its second pixel. Checking a value shows that the many scans
    // were really combined and not just tolerated.
    EXPECT_NEAR(ok.row(4)[3], 90, 3);
    EXPECT_THROW(decodeImage(libjpegProgressive(6)), ImageError);
}

TEST(ImageIO, JpegFromLibjpegKeepsItsExifOrientation)
{
    std::vector<std::uint8_t> rgb(8 * 4 * 3, 200);
    struct Case {
        // The raw EXIF value, where 0 makes libjpegWrite leave the marker out. Valid values run
        // from 1 to 8, so 9 stands for a damaged tag and must be read as upright.
        int exif;
        ImageOrientation orientation;
        // The size as displayed: a quarter turn makes 4 x 8 out of the stored 8 x 4. The width()
        // check below still sees the stored 8.
        Size size;
    };
    const Case cases[] = {{0, ImageOrientation::Up, {8, 4}},   {1, ImageOrientation::Up, {8, 4}},
                          {3, ImageOrientation::Down, {8, 4}}, {6, ImageOrientation::Right, {4, 8}},
                          {8, ImageOrientation::Left, {4, 8}}, {2, ImageOrientation::UpMirrored, {8, 4}},
                          {9, ImageOrientation::Up, {8, 4}}};
    for (const auto& c : cases) {
        Image image = decodeImage(libjpegWrite(8, 4, rgb, c.exif));
        EXPECT_EQ(image.format(), PixelFormat::RGB8);
        EXPECT_EQ(image.width(), 8);
        EXPECT_EQ(image.orientation(), c.orientation) << c.exif;
        EXPECT_EQ(image.size(), c.size) << c.exif;
        // Byte 4 is the green of the second pixel in a flat picture, so the tolerance covers
        // compression loss alone.
        EXPECT_NEAR(image.row(2)[4], 200, 2);
    }
}

namespace {

struct GifSink {
    std::vector<std::uint8_t> bytes;
};

// Output callback for giflib, which calls it repeatedly with pieces of the file. UserData is the
// sink given to EGifOpen, and returning n tells giflib that the whole piece was taken; a smaller
// number counts as a write error.
int gifWrite(GifFileType* gif, const GifByteType* data, int n)
{
    auto* sink = static_cast<GifSink*>(gif->UserData);
    sink->bytes.insert(sink->bytes.end(), data, data + n);
    return n;
}

// Attaches disposal, delay and transparency to a frame as a graphics control extension. The delay
// is in hundredths of a second, so 25 is read back as 0.25 seconds.
void addGcb(SavedImage* frame, int disposal, int transparent, int delay)
{
    // The structure takes the delay before the transparent index, the reverse of this function's
    // parameters.
    GraphicsControlBlock gcb{disposal, false, delay, transparent};
    GifByteType ext[4];
    std::size_t len = EGifGCBToExtension(&gcb, ext);
    // giflib copies the bytes into the frame's own block, so the local array may go out of scope.
    GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
}

// A 4 x 2 animation from giflib: a red frame, then a blue 2 x 1 patch with one transparent pixel, then a green
// pixel after the patch was disposed to the background.
std::vector<std::uint8_t> giflibAnimation()
{
    GifSink sink;
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, gifWrite, &error);
    EXPECT_TRUE(gif);
    // Frame pixels are indexes into this table: 0 red, 1 blue, 2 green, and 3 for the transparent
    // pixel. giflib requires the number of entries to be a power of two.
    GifColorType colors[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    // The background index points at red, yet the frame test expects disposed pixels to be fully
    // transparent, so the index must not be used as a fill colour.
    gif->SWidth = 4, gif->SHeight = 2, gif->SColorResolution = 8, gif->SBackGroundColor = 0;
    gif->SColorMap = GifMakeMapObject(4, colors);
    struct Frame {
        int left, top, w, h;
        // One palette index for each pixel of the frame, row by row, so its length has to be w *
        // h.
        std::vector<GifPixelType> pixels;
        int disposal, transparent, delay;
    };
    const Frame frames[] = {{0, 0, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 10},
                            {1, 1, 2, 1, {1, 3}, DISPOSE_BACKGROUND, 3, 25},
                            {3, 0, 1, 1, {2}, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 0}};
    for (const auto& f : frames) {
        // The pointer leads into gif's array of frames, which may move when the next frame is
        // added, so it is not kept beyond one turn of the loop.
        SavedImage* saved = GifMakeSavedImage(gif, nullptr);
        saved->ImageDesc = {f.left, f.top, f.w, f.h, false, nullptr};
        // Allocated with malloc because the cleanup below releases it with free.
        saved->RasterBits = static_cast<GifByteType*>(malloc(f.pixels.size()));
        std::memcpy(saved->RasterBits, f.pixels.data(), f.pixels.size());
        addGcb(saved, f.disposal, f.transparent, f.delay);
    }
    // EGifSpew closes the file but leaves the frames to us, and writes a copy of the screen colour map.
    SavedImage* images = gif->SavedImages;
    // Count and pointers are taken out now because EGifSpew frees gif itself.
    const int imageCount = gif->ImageCount;
    ColorMapObject* screenColors = gif->SColorMap;
    EXPECT_EQ(EGifSpew(gif), GIF_OK);
    for (int i = 0; i < imageCount; ++i) {
        free(images[i].RasterBits);
        GifFreeExtensions(&images[i].ExtensionBlockCount, &images[i].ExtensionBlocks);
    }
    free(images);
    GifFreeMapObject(screenColors);
    return sink.bytes;
}

} // namespace

TEST(ImageIO, GifFramesAreComposedWithTheirDisposal)
{
    std::vector<std::uint8_t> bytes = giflibAnimation();
    std::vector<ImageFrame> frames = decodeImageFrames(bytes);
    ASSERT_EQ(frames.size(), 3u);
    const std::vector<int> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, green = {0, 255, 0, 255},
                           clear = {0, 0, 0, 0};
    // Fetches the four bytes at (x, y), so it is valid for RGBA frames such as these.
    auto pixel = [](const Image& image, int x, int y) {
        return std::vector<int>(image.row(y) + x * 4, image.row(y) + x * 4 + 4);
    };
    EXPECT_EQ(pixel(frames[0].image, 2, 1), red);
    EXPECT_DOUBLE_EQ(frames[0].delay, 0.1);
    // The patch starts at (1, 1): its first pixel is blue there and its transparent second one
    // falls on (2, 1).
    EXPECT_EQ(pixel(frames[1].image, 1, 1), blue);
    EXPECT_EQ(pixel(frames[1].image, 2, 1), red); // the transparent index shows the frame below
    EXPECT_DOUBLE_EQ(frames[1].delay, 0.25);
    EXPECT_EQ(pixel(frames[2].image, 1, 1), clear); // the patch went back to the background
    // Lies outside the patch, so disposing it must leave the red of the first frame. Clearing the
    // whole canvas would fail here.
    EXPECT_EQ(pixel(frames[2].image, 0, 1), red);
    EXPECT_EQ(pixel(frames[2].image, 3, 0), green);

    Image first = decodeImage(bytes);
    EXPECT_EQ(first.format(), PixelFormat::RGBA8Premultiplied);
    // For an animation the single-image decoder returns the first composed frame.
    EXPECT_EQ(pixelBytes(first), pixelBytes(frames[0].image));
    // GIF can be read but not written.
    EXPECT_THROW(encodeImage(first, ImageType::GIF), ImageError);
}

TEST(ImageIO, DamagedAndHostileFilesAreErrors)
{
    Image pattern = testPattern(40, 30, PixelFormat::RGB8);
    std::vector<std::uint8_t> png = encodeImage(pattern, ImageType::PNG);
    std::vector<std::uint8_t> jpeg = encodeImage(pattern, ImageType::JPEG);
    std::vector<std::uint8_t> tiff = encodeImage(pattern, ImageType::TIFF, {0.9, TIFFCompression::LZW});
    std::vector<std::uint8_t> gif = giflibAnimation();
    // Takes its input by value, so the intact file stays available for the other cases.
    auto cut = [](std::vector<std::uint8_t> v, std::size_t keep) {
        v.resize(keep);
        return v;
    };

    // PNG header claiming 100000 x 100000 pixels, with a valid checksum.
    std::vector<std::uint8_t> hugePng = png;
    // 0x000186A0 is 100000, stored high byte first. Width sits at byte 16 and height at 20, after
    // the signature (8), the chunk length (4) and its type (4).
    const std::uint8_t side[] = {0, 1, 0x86, 0xA0};
    std::memcpy(&hugePng[16], side, 4);
    std::memcpy(&hugePng[20], side, 4);
    // The checksum covers the type and the 13 header bytes, 17 from byte 12 on, and is stored at
    // 29. With the old one the file could be refused for a bad checksum, and the size would go
    // untested.
    std::uint32_t crc = std::uint32_t(crc32(0, &hugePng[12], 17));
    const std::uint8_t crcBytes[] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                     std::uint8_t(crc)};
    std::memcpy(&hugePng[29], crcBytes, 4);

    // JPEG frame header claiming 65535 x 65535 pixels.
    std::vector<std::uint8_t> hugeJpeg = jpeg;
    // Looks for the baseline frame marker FF C0. Two length bytes and one precision byte follow
    // it, so height and width are the four bytes from i + 5; the loop bound keeps those inside the
    // file.
    for (std::size_t i = 2; i + 9 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            std::memset(&hugeJpeg[i + 5], 0xFF, 4);
            break;
        }

    // TIFF directory claiming 60000 x 60000 pixels (little-endian header, one IFD, no strips).
    std::vector<std::uint8_t> hugeTiff = {'I', 'I', 42, 0, 8,    0,    0,    0, 2, 0,    0x00, 0x01, 4,
                                          0,   1,   0,  0, 0,    0x60, 0xEA, 0, 0, 0x01, 0x01, 4,    0,
                                          1,   0,   0,  0, 0x60, 0xEA, 0,    0, 0, 0,    0,    0};

    std::vector<std::uint8_t> hugeGif = cut(gif, 13);
    // The first 13 bytes are the 6-byte signature and the 7-byte screen descriptor, which opens
    // with width and height, so this claims 65535 x 65535.
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;

    // Cuts follow the formats' fixed parts: 8 bytes for a PNG signature or a TIFF header, 13 for a
    // GIF's screen and 12 for PNG's empty end chunk. A file that lacks just that last chunk is
    // still expected to fail, although its pixels are complete.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png signature only", cut(png, 8)},
        {"png cut in its pixels", cut(png, png.size() / 2)},
        {"png without its end", cut(png, png.size() - 12)},
        {"png too large", hugePng},
        {"jpeg header only", cut(jpeg, 200)},
        {"jpeg cut in its pixels", cut(jpeg, jpeg.size() * 2 / 3)},
        {"jpeg too large", hugeJpeg},
        {"tiff header only", cut(tiff, 8)},
        {"tiff cut in its pixels", cut(tiff, tiff.size() / 2)},
        {"tiff too large", hugeTiff},
        {"gif screen only", cut(gif, 13)},
        {"gif cut in its first frame", cut(gif, 40)},
        {"gif too large", hugeGif},
    };
    for (const auto& c : cases)
        EXPECT_THROW(decodeImage(c.bytes), ImageError) << c.name;
}

// Differs from the test above in checking why a file is refused: the size must be weighed against
// the file's length, with its own message, and not found wanting after a failed decode.
TEST(ImageIO, HeadersClaimingMoreThanTheFileCanHoldAreRefusedBeforeDecoding)
{
    Image pattern = testPattern(40, 30, PixelFormat::RGB8);
    std::vector<std::uint8_t> png = encodeImage(pattern, ImageType::PNG);
    std::vector<std::uint8_t> jpeg = encodeImage(pattern, ImageType::JPEG);
    std::vector<std::uint8_t> gif = giflibAnimation();

    // 16384 x 16384: within the largest image, far beyond what these few bytes can fill.
    std::vector<std::uint8_t> bigPng = png;
    // 0x00004000 is 16384, high byte first. The checksum is recomputed as before, so that it is
    // not the reason for the refusal.
    const std::uint8_t side[] = {0, 0, 0x40, 0};
    std::memcpy(&bigPng[16], side, 4);
    std::memcpy(&bigPng[20], side, 4);
    const std::uint32_t crc = std::uint32_t(crc32(0, &bigPng[12], 17));
    const std::uint8_t crcBytes[] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                     std::uint8_t(crc)};
    std::memcpy(&bigPng[29], crcBytes, 4);
    std::vector<std::uint8_t> bigJpeg = jpeg;
    for (std::size_t i = 2; i + 9 < bigJpeg.size(); ++i)
        if (bigJpeg[i] == 0xFF && bigJpeg[i + 1] == 0xC0) {
            // Height and width as two big-endian 16-bit values, 0x4000 each.
            const std::uint8_t dims[] = {0x40, 0, 0x40, 0};
            std::memcpy(&bigJpeg[i + 5], dims, 4);
            break;
        }
    std::vector<std::uint8_t> bigGif = gif;
    // GIF stores the low byte first, so 16384 is 0x00 followed by 0x40.
    bigGif[6] = bigGif[8] = 0;
    bigGif[7] = bigGif[9] = 0x40;
    // Uncompressed TIFF, 16384 x 16384 grey, one strip that the file does not hold.
    std::vector<std::uint8_t> bigTiff = {'I',  'I',  42, 0, 8, 0, 0, 0,    4, 0,    0x00, 0x01,
                                         3,    0,    1,  0, 0, 0, 0, 0x40, 0, 0,             // width
                                         0x01, 0x01, 3,  0, 1, 0, 0, 0,    0, 0x40, 0,    0, // height
                                         0x06, 0x01, 3,  0, 1, 0, 0, 0,    1, 0,    0,    0, // black is zero
                                         0x11, 0x01, 4,  0, 1, 0, 0, 0,    8, 0,    0,    0, // strip offset
                                         0,    0,    0,  0};
    for (const auto& [name, bytes] : {std::pair<const char*, std::vector<std::uint8_t>>{"png", bigPng},
                                      {"jpeg", bigJpeg},
                                      {"gif", bigGif},
                                      {"tiff", bigTiff}}) {
        // Written out instead of using EXPECT_THROW because the message has to be examined; a file
        // that decodes would otherwise pass unnoticed, hence the explicit failure.
        try {
            decodeImage(bytes);
            ADD_FAILURE() << name << " decoded";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("too small for the image size it claims"), std::string::npos)
                << name << ": " << e.what();
        }
    }

    // Images that compress as well as any can still fit the check.
    const Image flat = Image::create(2048, 2048, PixelFormat::Gray8, std::vector<std::uint8_t>(2048 * 2048, 7));
    // The opposite risk: 2048 x 2048 equal pixels, about 4 million bytes, shrink to very little,
    // and a check that is too strict would refuse our own output.
    for (auto type : {ImageType::PNG, ImageType::JPEG, ImageType::TIFF}) {
        for (auto compression : {TIFFCompression::None, TIFFCompression::LZW}) {
            const Image back = decodeImage(encodeImage(flat, type, {0.9, compression}));
            EXPECT_EQ(back.width(), 2048) << int(type);
            // The compression setting concerns TIFF alone, so the other types leave after one
            // round.
            if (type != ImageType::TIFF)
                break;
        }
    }
}

TEST(ImageIO, FilesAreReplacedWholeOrNotAtAll)
{
    TempDir dir;
    std::string path = dir.file("image.png");
    Image one = makeImage(1, 1, PixelFormat::Gray8, {1});
    Image two = makeImage(1, 1, PixelFormat::Gray8, {2});
    writeImageFile(one, path, ImageType::PNG);
    // Writes over an existing file, which must succeed and leave the second image's pixel.
    writeImageFile(two, path, ImageType::PNG);
    EXPECT_EQ(pixelBytes(decodeImageFile(path)), (std::vector<int>{2}));
    // A failed write leaves neither a partial file nor a temporary one behind.
    EXPECT_THROW(writeImageFile(one, dir.file("missing/image.png"), ImageType::PNG), ImageError);
    EXPECT_THROW(writeImageFile(one, path, ImageType::GIF), ImageError);
    // The unsupported type was aimed at the existing path, so the old content has to be intact
    // after the failure.
    EXPECT_EQ(pixelBytes(decodeImageFile(path)), (std::vector<int>{2}));
    // Counts the directory's entries: image.png and nothing else. It has to run before the files
    // below are created, or they would be counted too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // A file far larger than any image is refused without being read (a sparse file: no disk is used).
    std::string huge = dir.file("huge.png");
    writeFile(huge, encodeImage(one, ImageType::PNG));
    // The file still begins with a valid PNG and is one byte over the limit, so its length is the
    // reason for the refusal.
    std::filesystem::resize_file(huge, kMaxImageFileBytes + 1);
    EXPECT_THROW(decodeImageFile(huge), ImageError);
    std::filesystem::remove(huge);
    EXPECT_THROW(decodeImageFile(""), ImageError);
    EXPECT_THROW(decodeImageFile(dir.file("absent.png")), ImageError);
    writeFile(dir.file("text.png"), {'n', 'o', 't'});
    EXPECT_THROW(decodeImageFile(dir.file("text.png")), ImageError);
    // A default-constructed image has no pixels to write, and the encoder reports that as an error
    // instead of producing an empty file.
    EXPECT_THROW(encodeImage(Image(), ImageType::PNG), ImageError);
}
