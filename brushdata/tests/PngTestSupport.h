/*
 * Makes PNG fixtures in memory and takes them apart again. A Spec describes the image, makeRows
 * fills packed rows for it, and write encodes those rows through libpng; the same Spec has to go
 * to both, since it fixes the row layout. readBGRA decodes a file with libpng into the reference
 * pixels. chunksOf and assemble work below that, on the chunk list, so that a test can edit chunks
 * and still get matching lengths and checksums.
 */
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Fixtures written by libpng and the reference read by libpng, so the decoder is checked against an
// independent reader.
namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

// The defaults give a single 8-bit RGBA pixel. A negative key means no key, and for keyRGB the
// first entry alone decides that. A palette image needs paletteSize above zero, because makeRows
// reduces samples modulo it.
struct Spec {
    std::uint32_t width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    bool interlaced = false;
    int filter = PNG_ALL_FILTERS;
    int paletteSize = 0; // palette entries (colour type 3)
    Bytes paletteAlpha;  // "tRNS" for a palette
    int keyGrey = -1;    // "tRNS" grey key
    int keyRGB[3] = {-1, -1, -1};
    // In libpng's fixed-point form, the gamma times 100000, so 45455 stands for 1/2.2.
    int gamma = 0; // "gAMA" value, 0 for none
    std::uint32_t seed = 1;
};

inline int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    default:
        return 1;
    }
}

// Packed rows of noisy samples; palette indexes stay inside the palette, and some samples hit the key.
inline std::vector<Bytes> makeRows(const Spec& s)
{
    std::uint32_t state = s.seed * 2654435761u + 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        // The low bits of a generator modulo a power of two repeat after short periods, so they
        // are dropped before samples are masked out.
        return state >> 8;
    };
    const std::size_t samples = std::size_t(s.width) * channelsOf(s.colorType);
    // Rounds up to whole bytes: five 2-bit samples take 10 bits, and (10 + 7) / 8 gives 2 bytes.
    const std::size_t rowBytes = (samples * s.depth + 7) / 8;
    std::vector<Bytes> rows(s.height, Bytes(rowBytes, 0));
    const std::uint32_t maxSample = (1u << s.depth) - 1;
    for (auto& row : rows) {
        for (std::size_t i = 0; i < samples; ++i) {
            std::uint32_t v = next() & maxSample;
            if (s.colorType == PNG_COLOR_TYPE_PALETTE)
                v %= std::uint32_t(s.paletteSize);
            if (s.depth == 16) {
                // PNG stores 16-bit samples with the high byte first.
                row[2 * i] = std::uint8_t(v >> 8);
                row[2 * i + 1] = std::uint8_t(v);
            } else if (s.depth == 8) {
                row[i] = std::uint8_t(v);
            } else {
                const std::size_t bit = i * s.depth;
                // The leftmost sample takes the highest bits. At depth 2, sample 1 starts at bit 2
                // and shifts by 8 - 2 - 2 = 4, while sample 3 shifts by 0. The OR relies on the
                // rows starting out zeroed.
                row[bit / 8] |= std::uint8_t(v << (8 - s.depth - bit % 8));
            }
        }
        // Every third pixel takes the colour key, so keys are exercised.
        if (s.keyRGB[0] >= 0 && s.depth == 8) {
            // Writes three bytes per pixel, which fits only the RGB colour type. At other depths
            // the key still goes into the file, but no pixel is forced to match it.
            for (std::size_t x = 0; x < s.width; x += 3) {
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = std::uint8_t(s.keyRGB[c]);
            }
        }
        if (s.keyGrey >= 0 && s.depth == 8) {
            for (std::size_t x = 0; x < s.width; x += 3)
                row[x] = std::uint8_t(s.keyGrey);
        }
    }
    return rows;
}

inline void appendTo(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the one given to png_set_write_fn; libpng delivers the file in pieces, so
    // each call appends.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to be passed, because with a null flush function libpng falls back to one that treats the
// output pointer as a FILE.
inline void flushNothing(png_structp) {}

inline Bytes write(const Spec& s, const std::vector<Bytes>& rows)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The structs are released first, and
    // the exception is then thrown from here rather than out of a libpng callback.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, appendTo, flushNothing);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, s.filter);
    std::vector<png_color> palette;
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Gives distinguishable colours, each channel wrapping modulo 256: entry 10 has red 375 -
        // 256 = 119, green 927 - 768 = 159 and blue 125.
        for (int i = 0; i < s.paletteSize; ++i)
            palette.push_back({png_byte(i * 37 + 5), png_byte(i * 91 + 17), png_byte(255 - i * 13)});
        png_set_PLTE(png, info, palette.data(), s.paletteSize);
        if (!s.paletteAlpha.empty())
            png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
    }
    png_color_16 key{};
    if (s.keyGrey >= 0) {
        key.gray = png_uint_16(s.keyGrey);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (s.keyRGB[0] >= 0) {
        key.red = png_uint_16(s.keyRGB[0]);
        key.green = png_uint_16(s.keyRGB[1]);
        key.blue = png_uint_16(s.keyRGB[2]);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (s.gamma)
        png_set_gAMA_fixed(png, info, s.gamma);
    // Writes the header and the chunks set so far, so palette, transparency and gamma must be in
    // place before it.
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    // Takes full-size rows even for an interlaced file and runs the Adam7 passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Read position within a buffer that it does not own; the bytes must outlive the decoding.
struct Reader {
    const Bytes* bytes;
    std::size_t at = 0;
};

inline void readFrom(png_structp png, png_bytep data, png_size_t length)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return but jumps to the setjmp in readBGRA, so the copy below is not
    // reached for a short file.
    if (r->at + length > r->bytes->size())
        png_error(png, "short");
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
}

// libpng's read as 8-bit blue, green, red, alpha, 4 × width bytes a row, transparent pixels all zero.
inline Bytes readBGRA(const Bytes& file, std::uint32_t* width = nullptr, std::uint32_t* height = nullptr)
{
    Reader reader{&file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng could not read the fixture");
    }
    png_set_read_fn(png, &reader, readFrom);
    png_read_info(png, info);
    // These requests bring the colour types to one layout: 16-bit samples keep their high byte,
    // palettes and small grey depths widen to 8 bits, "tRNS" becomes alpha, and images still
    // without alpha get 0xFF. They must come before png_read_update_info, which applies them to
    // the row format. Gamma is not requested, so "gAMA" leaves the samples as they are.
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    pixels.assign(std::size_t(w) * h * 4, 0);
    std::vector<png_bytep> pointers;
    // The row pointers lead into pixels, which must not be resized until the image is read.
    for (std::uint32_t y = 0; y < h; ++y)
        pointers.push_back(pixels.data() + std::size_t(y) * w * 4);
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    // A fully transparent pixel may still carry a colour in the file; clearing it keeps that
    // hidden colour out of comparisons.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 3] == 0)
            std::memset(&pixels[i], 0, 4);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}

// Length and checksum are not kept, since assemble derives both from these fields.
struct Chunk {
    std::string type;
    Bytes data;
};

inline std::uint32_t be32(const std::uint8_t* p)
{
    // Each byte is widened first, as a plain byte would promote to int and a top byte of 128 or
    // more would not fit after the shift.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline std::vector<Chunk> chunksOf(const Bytes& file)
{
    std::vector<Chunk> chunks;
    // Starts behind the 8-byte signature. A chunk needs at least 12 bytes for length, type and
    // checksum, so a shorter tail is dropped. A first chunk with 13 data bytes puts the next one
    // at 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = be32(&file[at]);
        chunks.push_back({std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                          Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

inline void putBE32(Bytes& out, std::uint32_t v)
{
    // Highest byte first, the reverse of be32: 258 becomes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

inline Bytes assemble(const std::vector<Chunk>& chunks)
{
    Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const Chunk& c : chunks) {
        putBE32(out, std::uint32_t(c.data.size()));
        const std::size_t typeAt = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        // The checksum covers type and data but not the length, hence the start at typeAt. That is
        // an index because out may reallocate as it grows, and the 4 requires a type of exactly
        // four characters.
        putBE32(out, std::uint32_t(::crc32(0, &out[typeAt], unsigned(4 + c.data.size()))));
    }
    return out;
}

} // namespace pngtest
