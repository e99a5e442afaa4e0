/*
 * Decodes and encodes JPEG in memory through libjpeg. The library's fatal errors arrive in a
 * callback that must not return, so each direction keeps the library's state in a holder, jumps
 * back to a setjmp near its top and throws from there, and the holder's destructor releases that
 * state. Pixels are never turned: orientation is read from an APP1 segment when decoding and
 * written as one when encoding.
 */
#include "platform/graphics/CodecSupport.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>

namespace cg::detail {

namespace {

struct JpegError {
    // Must stay the first member: libjpeg knows only this part, and the callbacks cast its address
    // back to JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// Formats the message before jumping, since the setjmp side builds its exception text from it. It
// never returns, as libjpeg demands of error_exit.
void jpegFail(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg only warns about missing data and fills the rest with grey; a truncated file is an error here.
void jpegMessage(j_common_ptr cinfo, int level)
{
    // Levels below 0 are warnings, the others trace messages. Warnings other than a premature end
    // are ignored, so decoding goes on after them.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jpegFail(cinfo);
}

// Ordinary progressive files have about ten scans; thousands of tiny scans only make decoding slow.
constexpr int kMaxScans = 1000;

// Runs repeatedly while libjpeg works. The cast holds because only the decoder installs this
// monitor.
void jpegProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    JpegError err;
    jpeg_progress_mgr progress{};
    std::vector<std::uint8_t> pixels;
    // Set once jpeg_create_decompress has returned, so the destructor does not destroy a struct
    // that was never set up.
    bool created = false;
    ~JpegDecode()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

std::uint16_t get16(const std::uint8_t* p, bool le)
{
    return le ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
}
std::uint32_t get32(const std::uint8_t* p, bool le)
{
    // The top byte is widened before its shift, because 0x80 or more shifted by 24 does not fit a
    // signed int.
    return le ? std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24
              : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1] << 16 | p[2] << 8 | p[3]);
}

// The orientation tag (0x0112) of the first IFD of an EXIF block, 1 when absent or unreadable.
int exifOrientation(const std::uint8_t* p, std::size_t n)
{
    // 14 is the 6-byte name plus the 8-byte TIFF header, which covers the byte order mark and the
    // directory offset read below.
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0)
        return 1;
    // Offsets inside the block count from the TIFF header, so the name is skipped for good.
    p += 6, n -= 6;
    bool le = p[0] == 'I' && p[1] == 'I';
    if (!le && !(p[0] == 'M' && p[1] == 'M'))
        return 1;
    std::uint32_t ifd = get32(p + 4, le);
    // Written as a subtraction because ifd + 2 could wrap in 32 bits; testing ifd > n first keeps
    // n - ifd from wrapping.
    if (ifd > n || n - ifd < 2)
        return 1;
    unsigned count = get16(p + ifd, le);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22.
        std::size_t at = ifd + 2 + std::size_t(i) * 12;
        if (at + 12 > n)
            return 1;
        // Type 3 is a 16-bit value, held in the first two bytes of the entry's value field at
        // offset 8, whichever the byte order.
        if (get16(p + at, le) == 0x0112 && get16(p + at + 2, le) == 3) {
            int value = get16(p + at + 8, le);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

int exifFromOrientation(ImageOrientation o)
{
    // Has to remain the inverse of orientationFromExif, or an image would change its orientation
    // on a round trip. The mask keeps the index within the eight entries.
    static const int values[] = {1, 3, 8, 6, 2, 4, 5, 7}; // indexed by the orientation's value
    return values[int(o) & 7];
}

ImageOrientation orientationFromExif(int exif)
{
    switch (exif) {
    case 2:
        return ImageOrientation::UpMirrored;
    case 3:
        return ImageOrientation::Down;
    case 4:
        return ImageOrientation::DownMirrored;
    case 5:
        return ImageOrientation::LeftMirrored;
    case 6:
        return ImageOrientation::Right;
    case 7:
        return ImageOrientation::RightMirrored;
    case 8:
        return ImageOrientation::Left;
    default:
        return ImageOrientation::Up;
    }
}

} // namespace

Image decodeJPEG(const std::uint8_t* bytes, std::size_t size)
{
    JpegDecode d;
    d.cinfo.err = jpeg_std_error(&d.err.mgr);
    d.err.mgr.error_exit = jpegFail;
    d.err.mgr.emit_message = jpegMessage;
    // Returns 0 at first; a later longjmp comes back here with 1 and the message filled in. It has
    // to precede the first library call that can fail.
    if (setjmp(d.err.jump))
        badData(std::string("bad JPEG image: ") + d.err.message);
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.progress.progress_monitor = jpegProgress;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, bytes, static_cast<unsigned long>(size));
    // libjpeg discards APP1 unless told to keep it, and must be told before the header is read.
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    // Only the header has been read at this point, so impossible sizes are refused before
    // decompression starts. Block counts below round up: a width of 17 gives (17 + 7) / 8 = 3.
    // Arithmetic coding is exempt, as it can spend less than a bit on a block.
    checkImageDimensions(d.cinfo.image_width, d.cinfo.image_height);
    // Huffman coding spends at least one bit on every 8x8 block of the fullest component.
    if (!d.cinfo.arith_code)
        checkFileCanHold(((std::uint64_t(d.cinfo.image_width) + 7) / 8) *
                             ((std::uint64_t(d.cinfo.image_height) + 7) / 8),
                         size, 8, "JPEG");

    PixelFormat format = PixelFormat::RGB8;
    // libjpeg turns YCbCr into RGB and YCCK into CMYK but not CMYK into RGB, so ink files stay in
    // four components.
    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.cinfo.out_color_space = JCS_GRAYSCALE;
        format = PixelFormat::Gray8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.cinfo.out_color_space = JCS_CMYK;
        format = PixelFormat::CMYK8;
        break;
    default:
        d.cinfo.out_color_space = JCS_RGB;
        break;
    }
    int exif = 1;
    // An APP1 segment without a usable orientation, such as XMP, yields 1 and the search goes on
    // to the next.
    for (jpeg_saved_marker_ptr m = d.cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && exif == 1)
            exif = exifOrientation(m->data, m->data_length);

    jpeg_start_decompress(&d.cinfo);
    std::size_t stride = std::size_t(d.cinfo.output_width) * d.cinfo.output_components;
    if (stride != std::size_t(d.cinfo.output_width) * bytesPerPixel(format))
        badData("unexpected JPEG component count");
    // Rows are added as they are decoded, so a file cut short fails before the whole canvas exists.
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const std::size_t at = std::size_t(d.cinfo.output_scanline) * stride;
        // Growing may move the buffer, so the row pointer is taken again for each line.
        d.pixels.resize(at + stride);
        JSAMPROW row = d.pixels.data() + at;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    // Adobe's CMYK JPEGs store inverted ink values; the writer below does the same.
    if (format == PixelFormat::CMYK8 && d.cinfo.saw_Adobe_marker)
        for (auto& v : d.pixels)
            v = std::uint8_t(255 - v);
    jpeg_finish_decompress(&d.cinfo);
    int width = int(d.cinfo.output_width), height = int(d.cinfo.output_height);
    Image image = Image::create(width, height, format, std::move(d.pixels), stride);
    return image.withScale(1.0, orientationFromExif(exif));
}

namespace {

// The output buffer is allocated by libjpeg with malloc, hence free rather than delete; it is
// still null if encoding failed early, which free accepts.
struct JpegEncode {
    jpeg_compress_struct cinfo{};
    JpegError err;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    bool created = false;
    ~JpegEncode()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(out);
    }
};

} // namespace

std::vector<std::uint8_t> encodeJPEG(const Image& source, double quality)
{
    // JPEG has no alpha: premultiplied colour is the picture over black, as the platform writes it.
    Image image = source;
    if (hasAlpha(image.format()))
        image = image.converted(PixelFormat::RGB8);
    JpegEncode e;
    e.cinfo.err = jpeg_std_error(&e.err.mgr);
    e.err.mgr.error_exit = jpegFail;
    if (setjmp(e.err.jump))
        throw ImageError(ImageError::Kind::IO, std::string("JPEG encoder failed: ") + e.err.message);
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    // The library enlarges the buffer as needed; out and outSize are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&e.cinfo, &e.out, &e.outSize);
    e.cinfo.image_width = JDIMENSION(image.width());
    e.cinfo.image_height = JDIMENSION(image.height());
    switch (image.format()) {
    case PixelFormat::Gray8:
        e.cinfo.input_components = 1;
        e.cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case PixelFormat::CMYK8:
        e.cinfo.input_components = 4;
        e.cinfo.in_color_space = JCS_CMYK;
        break;
    default:
        e.cinfo.input_components = 3;
        e.cinfo.in_color_space = JCS_RGB;
        break;
    }
    // The defaults depend on in_color_space, so that is set above, and they reset the tables, so
    // the quality comes after.
    jpeg_set_defaults(&e.cinfo);
    // clamp would let NaN through, so NaN and infinities become 0.9 first. 0.9 gives quality 90,
    // and 0 is raised to 1, the lowest on libjpeg's scale.
    double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.9;
    jpeg_set_quality(&e.cinfo, std::max(1, int(std::lround(q * 100))), TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    // The pixels are written as stored, so the orientation goes along as EXIF, as the platform's writer does.
    if (int exif = exifFromOrientation(image.orientation()); exif != 1) {
        const JOCTET block[] = {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,           0, 0, 0, 8, 0, 1,
                                0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, JOCTET(exif), 0, 0, 0, 0, 0, 0};
        // Extra markers are allowed only between jpeg_start_compress and the first scanline. The
        // library adds the marker and length itself, so the block is just the 32 bytes of content.
        jpeg_write_marker(&e.cinfo, JPEG_APP0 + 1, block, sizeof block);
    }
    // Stays empty for every format but CMYK, which makes emptiness the test for inverting in the
    // loop.
    std::vector<std::uint8_t> inverted;
    if (image.format() == PixelFormat::CMYK8)
        inverted.resize(std::size_t(image.width()) * 4);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        const std::uint8_t* src = image.row(int(e.cinfo.next_scanline));
        if (!inverted.empty()) {
            for (std::size_t i = 0; i < inverted.size(); ++i)
                inverted[i] = std::uint8_t(255 - src[i]);
            src = inverted.data();
        }
        // The library's signature lacks const, but it only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(src);
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    // Copied out before the holder's destructor frees the buffer.
    return std::vector<std::uint8_t>(e.out, e.out + e.outSize);
}

} // namespace cg::detail
