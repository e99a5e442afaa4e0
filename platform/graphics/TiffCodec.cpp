/*
 * Decodes and encodes TIFF images in memory by giving libtiff callbacks over a byte buffer in
 * place of a file. Decoding reads the tags, weighs the claimed size against the bytes supplied,
 * then either reads scanlines straight into a matching pixel format or has libtiff convert to
 * RGBA. Encoding sets the tags, writes row by row and returns the bytes the callbacks collected.
 * One MemoryFile per call backs the handle and keeps libtiff's first error for the exception text,
 * so it must outlive the handle.
 */
#include "platform/graphics/CodecSupport.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace cg::detail {

namespace {

// A growable in-memory file for libtiff's client interface.
struct MemoryFile {
    const std::uint8_t* readBytes = nullptr;
    // Set only when encoding; a non-null pointer is what makes the callbacks treat the file as
    // writable.
    std::vector<std::uint8_t>* writeBytes = nullptr;
    std::size_t size = 0;
    // May lie past `size` after a seek: a read there gives 0 bytes, a write fills the gap with
    // zeros.
    std::size_t pos = 0;
    std::string error;
};

// Gives a short count at the end: with size 10 and pos 8, a request for 5 copies 2 bytes and
// returns 2.
tmsize_t memRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    // Fetched anew on each call, since a write may have moved the vector's storage.
    const std::uint8_t* base = f->writeBytes ? f->writeBytes->data() : f->readBytes;
    if (n < 0 || f->pos >= f->size)
        return 0;
    std::size_t count = std::min<std::size_t>(std::size_t(n), f->size - f->pos);
    std::memcpy(buf, base + f->pos, count);
    f->pos += count;
    return tmsize_t(count);
}

tmsize_t memWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (!f->writeBytes || n < 0)
        return -1;
    // Writes may land on earlier bytes, as when libtiff patches an offset, so the buffer grows
    // only when the end passes it: 4 bytes at pos 8 of 10 make it 12.
    std::size_t end = f->pos + std::size_t(n);
    if (end > f->writeBytes->size())
        f->writeBytes->resize(end);
    std::memcpy(f->writeBytes->data() + f->pos, buf, std::size_t(n));
    f->pos = end;
    f->size = std::max(f->size, end);
    return n;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    // A negative offset arrives as a huge unsigned value and the sum wraps back: pos 10 with -4
    // gives 6.
    std::uint64_t target = base + off;
    // Besides capping positions at 2^40, this catches a seek before the start, which wraps to
    // nearly 2^64.
    if (target > (std::uint64_t(1) << 40))
        return toff_t(-1);
    f->pos = std::size_t(target);
    return target;
}

int memClose(thandle_t)
{
    return 0;
}
toff_t memSize(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->size;
}
// Reading maps the caller's bytes: libtiff 4.5 misreads tiled images through its unmapped path.
int memMap(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemoryFile*>(h);
    // Zero tells libtiff there is no mapping, so it uses the read callback instead.
    if (f->writeBytes || !f->readBytes)
        return 0;
    *base = const_cast<std::uint8_t*>(f->readBytes);
    *size = f->size;
    return 1;
}
void memUnmap(thandle_t, void*, toff_t) {}

// Keeps the first message only, cut to 511 characters, because later ones tend to follow from it.
// The nonzero return stops libtiff from also calling its global handler.
int tiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->error = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Closes the file on every way out, throws included. Closing can still call the callbacks, so
// declare the handle after the MemoryFile and its buffer.
struct TiffHandle {
    TIFF* tif = nullptr;
    ~TiffHandle()
    {
        if (tif)
            TIFFClose(tif);
    }
};

TIFF* openMemory(MemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, &file);
    // A lying header must not make libtiff allocate gigabytes for one strip.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxImagePixels) * 4);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                  memUnmap, options);
    // libtiff has copied the settings by now, so the options are freed whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return tif;
}

[[noreturn]] void tiffFail(const MemoryFile& file, const char* what)
{
    badData(std::string(what) + (file.error.empty() ? "" : ": " + file.error));
}

} // namespace

Image decodeTIFF(const std::uint8_t* bytes, std::size_t size)
{
    MemoryFile file;
    file.readBytes = bytes;
    file.size = size;
    TiffHandle h;
    h.tif = openMemory(file, "r");
    if (!h.tif)
        tiffFail(file, "bad TIFF image");
    std::uint32_t width = 0, height = 0;
    std::uint16_t spp = 1, bps = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, inkset = INKSET_CMYK;
    if (!TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &height))
        tiffFail(file, "TIFF image has no size");
    // Must come before any buffer is sized from these values.
    checkImageDimensions(width, height);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_INKSET, &inkset);
    // This tag has no default; without it the direct path below is ruled out.
    bool hasPhotometric = TIFFGetField(h.tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    // `extra` points into libtiff's own storage: valid while the handle is open, and not ours to
    // free.
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);

    // Layouts we keep as they are; everything else goes through libtiff's RGBA reader.
    PixelFormat format = PixelFormat::RGBA8Premultiplied;
    bool direct = hasPhotometric && bps == 8 && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(h.tif);
    bool straightAlpha = false, invert = false;
    if (direct) {
        if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && spp == 1) {
            format = PixelFormat::Gray8;
            invert = photometric == PHOTOMETRIC_MINISWHITE;
        } else if (photometric == PHOTOMETRIC_RGB && spp == 3) {
            format = PixelFormat::RGB8;
        } else if (photometric == PHOTOMETRIC_RGB && spp == 4 && extraCount == 1) {
            format = PixelFormat::RGBA8Premultiplied;
            // Any kind other than associated alpha, unspecified included, is multiplied in below.
            straightAlpha = extra[0] != EXTRASAMPLE_ASSOCALPHA;
        } else if (photometric == PHOTOMETRIC_SEPARATED && spp == 4 && extraCount == 0 && inkset == INKSET_CMYK) {
            format = PixelFormat::CMYK8;
        } else {
            // Palette images, for example, end here; `format` still holds its initial RGBA value,
            // which is what libtiff's reader fills.
            direct = false;
        }
    }

    std::size_t stride = std::size_t(width) * bytesPerPixel(format);
    {
        // Refuses a header whose pixels could not come from a file this small, before memory is
        // allocated for them. Each ratio bounds how far a compression can expand; PackBits turns 2
        // bytes into at most 128, hence 64. Other compressions are not checked here.
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(h.tif, TIFFTAG_COMPRESSION, &compression);
        const std::uint64_t samples = std::uint64_t(width) * height * spp;
        // Rounded up to whole bytes: 100 one-bit samples need (100 + 7) / 8 = 13.
        const std::uint64_t packed = (samples * std::max<std::uint16_t>(bps, 1) + 7) / 8;
        if (compression == COMPRESSION_NONE)
            checkFileCanHold(packed, size, 1, "TIFF");
        else if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
            checkFileCanHold(packed, size, kDeflateRatio, "TIFF");
        else if (compression == COMPRESSION_LZW)
            checkFileCanHold(packed, size, kLZWRatio, "TIFF");
        else if (compression == COMPRESSION_PACKBITS)
            checkFileCanHold(packed, size, 64, "TIFF");
    }
    std::vector<std::uint8_t> pixels(stride * height);
    if (direct) {
        // libtiff writes a full scanline of its own reckoning, so a longer one would run past the
        // row in `pixels`.
        if (TIFFScanlineSize64(h.tif) != stride)
            tiffFail(file, "unexpected TIFF row layout");
        for (std::uint32_t y = 0; y < height; ++y)
            if (TIFFReadScanline(h.tif, pixels.data() + y * stride, y, 0) < 0)
                tiffFail(file, "truncated or damaged TIFF image");
        // White is stored as 0 in these files, while Gray8 has it as 255.
        if (invert)
            for (auto& v : pixels)
                v = std::uint8_t(255 - v);
        // Premultiplies with rounding: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        if (straightAlpha)
            for (std::size_t i = 0; i < pixels.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    pixels[i + c] = std::uint8_t((pixels[i + c] * pixels[i + 3] + 127) / 255);
    } else {
        char message[1024] = {};
        // Asked first, so a layout libtiff cannot convert is reported as unsupported and not as
        // damaged.
        if (!TIFFRGBAImageOK(h.tif, message))
            throw ImageError(ImageError::Kind::Unsupported, std::string("unsupported TIFF image: ") + message);
        // libtiff hands back premultiplied R, G, B, A bytes (its packed ABGR words on a little-endian machine).
        if (!TIFFReadRGBAImageOriented(h.tif, width, height, reinterpret_cast<std::uint32_t*>(pixels.data()),
                                       ORIENTATION_TOPLEFT, 1))
            tiffFail(file, "truncated or damaged TIFF image");
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "TIFF RGBA words are read as bytes");
    }
    return Image::create(int(width), int(height), format, std::move(pixels), stride);
}

std::vector<std::uint8_t> encodeTIFF(const Image& source, TIFFCompression compression)
{
    // Samples are written in R, G, B, A order, so BGRA is reordered first.
    Image image =
        source.format() == PixelFormat::BGRA8Premultiplied ? source.converted(PixelFormat::RGBA8Premultiplied) : source;
    std::vector<std::uint8_t> out;
    MemoryFile file;
    file.writeBytes = &out;
    TiffHandle h;
    h.tif = openMemory(file, "w");
    if (!h.tif)
        throw ImageError(ImageError::Kind::IO, "cannot start a TIFF file: " + file.error);
    // With 8 bits per sample, bytes per pixel equal samples per pixel.
    std::uint16_t spp = std::uint16_t(bytesPerPixel(image.format()));
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    if (image.format() == PixelFormat::Gray8)
        photometric = PHOTOMETRIC_MINISBLACK;
    else if (image.format() == PixelFormat::CMYK8)
        photometric = PHOTOMETRIC_SEPARATED;
    TIFFSetField(h.tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width()));
    TIFFSetField(h.tif, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height()));
    TIFFSetField(h.tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(h.tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
    TIFFSetField(h.tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(h.tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(h.tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(h.tif, TIFFTAG_COMPRESSION, compression == TIFFCompression::LZW ? COMPRESSION_LZW : COMPRESSION_NONE);
    if (photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(h.tif, TIFFTAG_INKSET, INKSET_CMYK);
    // Marks the alpha as already multiplied in, so decodeTIFF does not multiply it again.
    if (hasAlpha(image.format())) {
        std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(h.tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), extra);
    }
    // Zero asks for libtiff's default, worked out from the row size, so the size and sample tags
    // must be set before this.
    TIFFSetField(h.tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(h.tif, 0));
    std::vector<std::uint8_t> rowCopy(std::size_t(image.width()) * spp);
    for (int y = 0; y < image.height(); ++y) {
        // libtiff may encode in place, so it gets a copy of the row.
        std::memcpy(rowCopy.data(), image.row(y), rowCopy.size());
        if (TIFFWriteScanline(h.tif, rowCopy.data(), std::uint32_t(y), 0) < 0)
            throw ImageError(ImageError::Kind::IO, "TIFF encoder failed: " + file.error);
    }
    if (!TIFFWriteDirectory(h.tif))
        throw ImageError(ImageError::Kind::IO, "TIFF encoder failed: " + file.error);
    // Closed before `out` is returned, since closing may still write to it; the null then keeps
    // the destructor from closing twice.
    TIFFClose(h.tif);
    h.tif = nullptr;
    out.resize(file.size);
    return out;
}

} // namespace cg::detail
