/*
 * Decodes a PNG held in memory into rows of 32-bit pixels and hands them out through a small C
 * interface. plume_png_init runs ReadHeader and then ReadImage; the order matters, because the
 * header sets the size, depth, colour type and interlacing from which the buffers are sized.
 * ReadImage walks the chunks with NextChunk, gathers the inflated data in one buffer, and only
 * then undoes the filters row by row and sends the samples to WritePixel. The position, the
 * current pass and its row sizes are members shared by these steps, so each call depends on the
 * one before it.
 */
#include "brushdata/PNG.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace plume {

namespace {

// Column step, first column, row step and first row of each pass; pass 0 is the whole image.
constexpr std::uint32_t xDiv[8] = {1, 8, 8, 4, 4, 2, 2, 1};
// Sample x of a pass lands in column x * xDiv + xAdd: in pass 2, samples 0 and 1 go to columns 4
// and 12.
constexpr std::uint32_t xAdd[8] = {0, 0, 4, 0, 2, 0, 1, 0};
constexpr std::uint32_t yDiv[8] = {1, 8, 8, 8, 4, 4, 2, 2};
constexpr std::uint32_t yAdd[8] = {0, 0, 0, 4, 0, 2, 0, 1};

// Packs four letters in the order be32 reads them from the file, so chunk types compare as plain
// integers.
constexpr std::uint32_t chunkType(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

std::uint32_t be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t be16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 8 | p[1];
}

// Entry n is the CRC state that byte n leaves after eight shifts, which lets crc32Of take a whole
// byte per step instead of a bit.
struct CrcTable {
    std::uint32_t entries[256];
    CrcTable()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};

// Built once, on first use, safely across threads.
const CrcTable& s_crc()
{
    static const CrcTable table;
    return table;
}

std::uint32_t crc32Of(const std::uint8_t* bytes, std::uint64_t count)
{
    const std::uint32_t* table = s_crc().entries;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint64_t i = 0; i < count; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A sample of 1, 2, 4 or 8 bits brought to 8 bits.
std::uint32_t scaleSample(std::uint32_t sample, std::uint32_t depth)
{
    switch (depth) {
    case 1:
        return sample ? 255 : 0;
    case 2:
        // 85 is 255 / 3 and 17 below is 255 / 15, so the top sample reaches exactly 255: a 2-bit 2
        // becomes 170, a 4-bit 9 becomes 153.
        return sample * 85;
    case 4:
        return sample * 17;
    default:
        return sample & 0xFF;
    }
}

std::uint32_t opaqueGrey(std::uint32_t g)
{
    return 0xFF000000u | g << 16 | g << 8 | g;
}

// Picks whichever of left (a), above (b) and corner (c) lies nearest to a + b - c. Ties go to a,
// then b; this order is part of the format, and another would restore different bytes. With a =
// 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c wins.
std::uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

} // namespace

// Zlib's stream and the buffer it fills, held together so that one reset frees both. It must stay
// at one address while in use, because zlib keeps a pointer back to its z_stream.
struct PNG::Inflate {
    z_stream stream{};
    bool started = false;
    std::unique_ptr<std::uint8_t[]> data;
    std::uint64_t size = 0;
    ~Inflate()
    {
        if (started)
            inflateEnd(&stream);
    }
};

PNG::PNG(const std::uint8_t* bytes, std::uint32_t count, bool premultiply)
    : input_(bytes), size_(count), premultiply_(premultiply)
{
    s_crc();
}

PNG::~PNG() = default;

// Checks a whole chunk before its data is used and leaves position_ on the first data byte. The
// caller must step over the data and the 4 CRC bytes before the next call.
std::int64_t PNG::NextChunk(std::uint32_t* type)
{
    if (!input_)
        return -1;
    // Every bound in 64 bits: a length near 2^31 must not wrap past the end of the input.
    const std::uint64_t p = position_;
    if (p + 4 >= size_)
        return -1;
    const std::uint32_t length = be32(input_ + p);
    if (length & 0x80000000u)
        return -1;
    if (p + 8 >= size_)
        return -1;
    *type = be32(input_ + p + 4);
    position_ = p + 8;
    // Data and CRC must fit with at least one byte to spare. A complete file loses nothing by
    // this, since only IEND stands at its end and IEND stops the reading anyway.
    if (std::uint64_t(length) + position_ + 4 >= size_)
        return -1;
    // The CRC covers the 4 type bytes and the data but not the length, hence the start at p + 4.
    if (crc32Of(input_ + p + 4, std::uint64_t(length) + 4) != be32(input_ + position_ + length))
        return -1;
    if (*type == chunkType("IEND"))
        return -1;
    return length;
}

bool PNG::ReadHeader()
{
    static const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!input_ || position_ + 8 >= size_ || std::memcmp(input_ + position_, signature, 8) != 0)
        return false;
    position_ += 8;
    std::uint32_t type = 0;
    // The reads up to h[12] below rest on this test of the length, which also catches the -1 of a
    // failed chunk.
    if (NextChunk(&type) != 13 || type != chunkType("IHDR"))
        return false;
    const std::uint8_t* h = input_ + position_;
    width_ = be32(h);
    height_ = be32(h + 4);
    depth_ = h[8];
    colorType_ = h[9];
    if (width_ == 0 || height_ == 0)
        return false;
    // Only the pairs of colour type and depth that PNG defines pass. Later code leans on this:
    // depths under 8 bits occur only with a single channel, and a palette index never has 16 bits.
    bool allowed = false;
    switch (colorType_) {
    case 0:
        allowed = depth_ == 1 || depth_ == 2 || depth_ == 4 || depth_ == 8 || depth_ == 16;
        break;
    case 3:
        allowed = depth_ == 1 || depth_ == 2 || depth_ == 4 || depth_ == 8;
        break;
    case 2:
    case 4:
    case 6:
        allowed = depth_ == 8 || depth_ == 16;
        break;
    }
    if (!allowed || h[10] != 0 || h[11] != 0 || h[12] > 1)
        return false;
    // The interlace flag doubles as the pass number: 0 selects the whole image, 1 the first of
    // seven passes.
    pass_ = h[12];
    position_ += 13 + 4;
    return true;
}

// Sets the row sizes for the pass in pass_, so it must run before decodePass for that same pass.
// Columns and rows are rounded up: at width 10, pass 1 has (10 + 8 - 0 - 1) / 8 = 2 columns, while
// at width 4, pass 2 has (4 + 8 - 4 - 1) / 8 = 0.
std::uint64_t PNG::GetSubImageSizes()
{
    pixelBytes_ = (depth_ + 7) / 8;
    const std::uint64_t columns = (std::uint64_t(width_) + xDiv[pass_] - xAdd[pass_] - 1) / xDiv[pass_];
    rowBytes_ = (depth_ * columns + 7) / 8;
    rows_ = (std::uint64_t(height_) + yDiv[pass_] - yAdd[pass_] - 1) / yDiv[pass_];
    const std::uint32_t channels = colorType_ == 6 ? 4 : colorType_ == 4 ? 2 : colorType_ == 2 ? 3 : 1;
    rowBytes_ *= channels;
    pixelBytes_ *= channels;
    // A pass without pixels has no filter bytes in the stream either, so it must count as 0 before
    // the filter byte is added to the row.
    if (rows_ == 0 || rowBytes_ == 0)
        return 0;
    rowBytes_ += 1;
    // Rows and row bytes each fit in 36 bits; their product may not fit in 64, so test before multiplying.
    if (rowBytes_ > kMaxBufferBytes || rows_ > kMaxBufferBytes / rowBytes_)
        return kMaxBufferBytes + 1;
    return rows_ * rowBytes_;
}

bool PNG::inflateChunk(const std::uint8_t* data, std::uint32_t length)
{
    Inflate& z = *inflate_;
    if (!z.started) {
        if (inflateInit(&z.stream) != Z_OK)
            return false;
        z.started = true;
    }
    // An empty chunk gives zlib nothing to do; it is not an error of the file.
    if (length == 0)
        return true;
    z.stream.next_in = const_cast<std::uint8_t*>(data);
    z.stream.avail_in = length;
    // total_out is what earlier chunks have written, so the output goes on right behind it.
    // avail_out is only the rest of the buffer, which stops a stream longer than the header
    // promises from running past the end.
    const std::uint64_t written = z.stream.total_out;
    z.stream.next_out = z.data.get() + written;
    z.stream.avail_out = static_cast<uInt>(z.size - written);
    const int result = inflate(&z.stream, Z_PARTIAL_FLUSH);
    return result == Z_OK || result == Z_STREAM_END;
}

// Decoding waits until the chunks are read, because the palette, the gamma table and the colour
// key must be known when WritePixel runs.
bool PNG::ReadImage()
{
    std::uint64_t total = 0;
    if (pass_ == 0) {
        total = GetSubImageSizes();
    } else {
        for (pass_ = 1; pass_ <= 7; ++pass_) {
            total += GetSubImageSizes();
            if (total > kMaxBufferBytes)
                break;
        }
        // Any nonzero value tells decodePasses that the picture is interlaced; it counts the
        // passes again itself.
        pass_ = 1;
    }
    // Rounded up to a multiple of 16: 5 pixels take 20 bytes, and (20 + 15) & ~15 gives 32.
    stride_ = (std::uint64_t(width_) * 4 + 15) & ~std::uint64_t(15);
    if (total > kMaxBufferBytes || stride_ > kMaxBufferBytes / height_)
        return false;

    inflate_ = std::make_unique<Inflate>();
    // Drops the stream and the tables on every return from here on, success included. The pixels
    // stay.
    struct Release {
        PNG* png;
        ~Release()
        {
            png->inflate_.reset();
            png->palette_.reset();
            png->gamma_.reset();
        }
    } release{this};
    Inflate& z = *inflate_;
    z.size = total;
    // Zeroed, so rows the stream never reaches read as filter 0 with zero samples instead of stray
    // memory.
    z.data.reset(new (std::nothrow) std::uint8_t[total]());
    if (!z.data)
        return false;

    bool sawData = false, sawPalette = false;
    std::uint32_t type = 0;
    // Chunks of other types are skipped. A bad CRC ends the loop just as IEND does, and what was
    // inflated by then is still decoded.
    for (std::int64_t length; (length = NextChunk(&type)) >= 0; position_ += std::uint64_t(length) + 4) {
        const std::uint8_t* data = input_ + position_;
        const std::uint32_t n = static_cast<std::uint32_t>(length);
        if (type == chunkType("IDAT")) {
            sawData = true;
            if (!inflateChunk(data, n))
                return false;
        } else if (type == chunkType("PLTE")) {
            if (!readPalette(data, n))
                return false;
            sawPalette = true;
        } else if (type == chunkType("gAMA")) {
            if (!readGamma(data, n))
                return false;
        } else if (type == chunkType("tRNS")) {
            if (!readTransparency(data, n))
                return false;
        }
    }
    // sawPalette is asked instead of palette_, because tRNS can create that table on its own.
    if (!sawData || (colorType_ == 3 && !sawPalette))
        return false;

    if (!pixels_) {
        pixels_.reset(new (std::nothrow) std::uint8_t[stride_ * height_]());
        if (!pixels_)
            return false;
    }
    decodePasses(z.data.get());
    return true;
}

// PLTE: up to 256 opaque colours, the rest of the table clear.
bool PNG::readPalette(const std::uint8_t* data, std::uint32_t n)
{
    if (n % 3 != 0 || n > 768)
        return false;
    if (!palette_)
        palette_.reset(new std::uint32_t[256]);
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint8_t* rgb = data + 3 * i;
        palette_[i] = i < n / 3 ? 0xFF000000u | std::uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2] : 0;
    }
    return true;
}

// gAMA: a table taking the file's gamma to the display's 2.2; where they are within 5 %, one that changes nothing.
bool PNG::readGamma(const std::uint8_t* data, std::uint32_t n)
{
    if (n != 4)
        return false;
    // The file stores gamma times 100000. For 100000 the exponent is 1 / 2.2, about 0.4545, which
    // lifts a sample of 64 to 136; for 45455 it comes so near to 1 that it is set to 1.
    const double gamma = be32(data) / 100000.0;
    double exponent = 1.0 / (gamma * 2.2);
    if (std::fabs(exponent - 1.0) < 0.05)
        exponent = 1.0;
    if (!gamma_)
        gamma_.reset(new std::uint8_t[256]);
    for (int i = 0; i < 256; ++i)
        gamma_[i] = static_cast<std::uint8_t>(255.0 * std::pow(i / 255.0, exponent));
    return true;
}

// tRNS: the transparent grey or colour of a picture without alpha, or the palette's alphas.
bool PNG::readTransparency(const std::uint8_t* data, std::uint32_t n)
{
    if (colorType_ == 0) {
        if (n != 2)
            return false;
        const std::uint32_t v = be16(data);
        // Brought to 8 bits in the same way as convertRow does it, so that WritePixel can compare
        // the two. The opaque alpha keeps the key nonzero even for black, since 0 stands for no
        // key.
        const std::uint32_t grey = depth_ == 16 ? v >> 8 : scaleSample(v & ((1u << depth_) - 1), depth_);
        colorKey_ = opaqueGrey(grey);
    } else if (colorType_ == 2) {
        if (n != 6)
            return false;
        const int o = depth_ == 16 ? 0 : 1;
        colorKey_ = 0xFF000000u | std::uint32_t(data[o]) << 16 | std::uint32_t(data[2 + o]) << 8 | data[4 + o];
    } else if (colorType_ == 3) {
        if (n > 256)
            return false;
        if (!palette_) {
            palette_.reset(new std::uint32_t[256]);
            std::fill_n(palette_.get(), 256, 0xFF000000u);
        }
        for (std::uint32_t i = 0; i < n; ++i)
            palette_[i] = (palette_[i] & 0x00FFFFFFu) | std::uint32_t(data[i]) << 24;
    }
    return true;
}

// The inflated rows decoded, in one pass or in the seven of an interlaced picture.
void PNG::decodePasses(std::uint8_t* inflated)
{
    if (pass_ == 0) {
        GetSubImageSizes();
        decodePass(inflated);
    } else {
        std::uint8_t* data = inflated;
        for (pass_ = 1; pass_ <= 7; ++pass_) {
            // The passes lie back to back in the inflated data, and each needs its own row sizes
            // before decodePass runs.
            const std::uint64_t bytes = GetSubImageSizes();
            if (bytes == 0)
                continue;
            decodePass(data);
            data += bytes;
        }
    }
}

// Undoes the filters in place, top row first and from left to right, because they add bytes
// already restored: the one a pixel earlier and those in the row above. Sums wrap modulo 256, so
// 250 + 10 gives 4.
void PNG::decodePass(std::uint8_t* data)
{
    const std::uint64_t count = rowBytes_ - 1;
    const std::uint32_t bpp = pixelBytes_;
    for (std::uint64_t i = 0; i < rows_; ++i) {
        std::uint8_t* row = data + i * rowBytes_;
        std::uint8_t* bytes = row + 1;
        // The first row of a pass counts as having zeros above it, even when another pass precedes
        // it in the buffer.
        const std::uint8_t* above = i > 0 ? bytes - rowBytes_ : nullptr;
        switch (row[0]) {
        case 1:
            for (std::uint64_t j = bpp; j < count; ++j)
                bytes[j] = std::uint8_t(bytes[j] + bytes[j - bpp]);
            break;
        case 2:
            if (above) {
                for (std::uint64_t j = 0; j < count; ++j)
                    bytes[j] = std::uint8_t(bytes[j] + above[j]);
            }
            break;
        case 3:
            for (std::uint64_t j = 0; j < count; ++j) {
                const unsigned left = j >= bpp ? bytes[j - bpp] : 0;
                const unsigned up = above ? above[j] : 0;
                bytes[j] = std::uint8_t(bytes[j] + ((left + up) >> 1));
            }
            break;
        case 4:
            for (std::uint64_t j = 0; j < count; ++j) {
                const int left = j >= bpp ? bytes[j - bpp] : 0;
                const int up = above ? above[j] : 0;
                const int corner = above && j >= bpp ? above[j - bpp] : 0;
                bytes[j] = std::uint8_t(bytes[j] + paeth(left, up, corner));
            }
            break;
        default:
            break; // none, or an unknown filter: the bytes stand as they are
        }
        convertRow(bytes, i);
    }
}

void PNG::convertRow(const std::uint8_t* p, std::uint64_t y)
{
    const std::uint64_t count = rowBytes_ - 1;
    const bool wide = depth_ == 16;
    switch (colorType_) {
    case 0:
    case 3:
        if (wide) {
            for (std::uint64_t x = 0; x < count / 2; ++x)
                WritePixel(opaqueGrey(p[2 * x]), x, y);
        } else {
            // Samples are packed from the high bits down: at depth 2 the byte 0xE4 yields 3, 2, 1,
            // 0. Padding bits are converted too: 10 pixels at depth 1 fill two bytes, which give
            // 16 samples, and WritePixel drops the last 6.
            const std::uint32_t perByte = 8 / depth_, mask = (1u << depth_) - 1;
            for (std::uint64_t b = 0; b < count; ++b) {
                for (std::uint32_t k = 0; k < perByte; ++k) {
                    const std::uint32_t sample = (p[b] >> (8 - depth_ * (k + 1))) & mask;
                    const std::uint32_t value =
                        colorType_ == 3 ? palette_[sample] : opaqueGrey(scaleSample(sample, depth_));
                    WritePixel(value, b * perByte + k, y);
                }
            }
        }
        break;
    case 4:
        // Of 16-bit samples only the high byte is used, so alpha then stands at offset 2 instead
        // of 1.
        for (std::uint64_t x = 0, o = 0; o < count; ++x, o += pixelBytes_)
            WritePixel(std::uint32_t(p[o + (wide ? 2 : 1)]) << 24 | (opaqueGrey(p[o]) & 0xFFFFFFu), x, y);
        break;
    case 2:
        for (std::uint64_t x = 0, o = 0; o < count; ++x, o += pixelBytes_) {
            const int s = wide ? 2 : 1;
            WritePixel(0xFF000000u | std::uint32_t(p[o]) << 16 | std::uint32_t(p[o + s]) << 8 | p[o + 2 * s], x, y);
        }
        break;
    case 6:
        for (std::uint64_t x = 0, o = 0; o < count; ++x, o += pixelBytes_) {
            const int s = wide ? 2 : 1;
            WritePixel(std::uint32_t(p[o + 3 * s]) << 24 | std::uint32_t(p[o]) << 16 | std::uint32_t(p[o + s]) << 8 |
                           p[o + 2 * s],
                       x, y);
        }
        break;
    }
}

void PNG::WritePixel(std::uint32_t value, std::uint64_t x, std::uint64_t y)
{
    if (pass_ >= 1) {
        x = x * xDiv[pass_] + xAdd[pass_];
        y = y * yDiv[pass_] + yAdd[pass_];
    }
    if (x >= width_ || y >= height_)
        return;
    std::uint32_t out;
    // Compared before gamma is applied, because the key holds the file's own values.
    if (colorKey_ && (value & 0xFFFFFFu) == (colorKey_ & 0xFFFFFFu)) {
        out = 0;
    } else {
        if (gamma_) {
            value = (value & 0xFF000000u) | std::uint32_t(gamma_[(value >> 16) & 0xFF]) << 16 |
                    std::uint32_t(gamma_[(value >> 8) & 0xFF]) << 8 | gamma_[value & 0xFF];
        }
        const std::uint32_t alpha = value >> 24;
        if (alpha == 0) {
            out = 0;
        } else if (alpha == 255 || !premultiply_) {
            // Full alpha must not reach the shift by 8 below, which would turn 255 into 254. With
            // alpha 128, 255 becomes 32640 >> 8 = 127.
            out = value;
        } else {
            const std::uint32_t r = (((value >> 16) & 0xFF) * alpha) >> 8;
            const std::uint32_t g = (((value >> 8) & 0xFF) * alpha) >> 8;
            const std::uint32_t b = ((value & 0xFF) * alpha) >> 8;
            out = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
    std::uint8_t* dst = pixels_.get() + y * stride_ + x * 4;
    dst[0] = std::uint8_t(out);
    dst[1] = std::uint8_t(out >> 8);
    dst[2] = std::uint8_t(out >> 16);
    dst[3] = std::uint8_t(out >> 24);
}

} // namespace plume

extern "C" {

struct plume_png {
    plume::PNG decoder;
};

// The caller owns the handle and ends it with plume_png_close. Null bytes give a null handle,
// because ReadHeader refuses them.
plume_png* plume_png_init(const void* bytes, std::uint32_t count, bool premultiply)
{
    auto* png = new (std::nothrow) plume_png{plume::PNG(static_cast<const std::uint8_t*>(bytes), count, premultiply)};
    if (!png)
        return nullptr;
    if (!png->decoder.ReadHeader() || !png->decoder.ReadImage()) {
        delete png;
        return nullptr;
    }
    return png;
}

// The pixels belong to the handle and go with it. A null handle yields null here and 0 from the
// size queries below.
const std::uint8_t* plume_png_buffer(const plume_png* png)
{
    return png ? png->decoder.buffer() : nullptr;
}

std::uint32_t plume_png_buffer_width(const plume_png* png)
{
    return png ? png->decoder.width() : 0;
}

std::uint32_t plume_png_buffer_height(const plume_png* png)
{
    return png ? png->decoder.height() : 0;
}

std::uint64_t plume_png_buffer_stride(const plume_png* png)
{
    return png ? png->decoder.stride() : 0;
}

void plume_png_close(plume_png* png)
{
    delete png;
}

} // extern "C"
