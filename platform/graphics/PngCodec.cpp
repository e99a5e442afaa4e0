#include "platform/graphics/CodecSupport.h"

#include <png.h>
#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/foundation/runloop/Dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace cg::detail {

namespace {

struct PngReader {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t pos = 0;
    std::string error;
};

void pngError(png_structp png, png_const_charp message)
{
    static_cast<PngReader*>(png_get_error_ptr(png))->error = message ? message : "bad PNG data";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > r->size - r->pos)
        png_error(png, "PNG data is truncated");
    std::memcpy(out, r->bytes + r->pos, count);
    r->pos += count;
}

// (v·a + 127) / 255 for 8-bit v and a, by shifts; checked for every pair below.
constexpr std::uint8_t pngPremultiplied(unsigned v, unsigned a)
{
    const unsigned t = v * a + 128;
    return std::uint8_t((t + (t >> 8)) >> 8);
}

constexpr bool pngPremultipliesLikeDividing()
{
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned a = 0; a < 256; ++a)
            if (pngPremultiplied(v, a) != (v * a + 127) / 255)
                return false;
    return true;
}
static_assert(pngPremultipliesLikeDividing());

// Read state that must survive a longjmp lives outside the function that calls setjmp.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    ~PngDecode() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

Image decodePNG(const std::uint8_t* bytes, std::size_t size)
{
    PngReader reader{bytes, size, 0, {}};
    PngDecode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (!d.png)
        throw std::bad_alloc();
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        throw std::bad_alloc();
    png_uint_32 width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8Premultiplied;
    if (setjmp(png_jmpbuf(d.png)))
        badData("bad PNG image: " + reader.error);
    png_set_read_fn(d.png, &reader, pngRead);
    png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
    png_read_info(d.png, d.info);
    int depth = 0, colorType = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (std::uint64_t(width) * height > kMaxImagePixels)
        png_error(d.png, "image is too large");
    {
        // The filtered rows the compressed data must hold: a filter byte and the packed samples each.
        const int channels = png_get_channels(d.png, d.info);
        const std::uint64_t rowBytes =
            1 + (std::uint64_t(width) * std::uint64_t(channels) * std::uint64_t(depth) + 7) / 8;
        if (rowBytes * height / kDeflateRatio > size)
            png_error(d.png, "PNG file is too small for the image size it claims");
    }

    if (depth == 16)
        png_set_strip_16(d.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d.png);
    bool gray = !(colorType & PNG_COLOR_MASK_COLOR);
    if (alpha) {
        if (gray)
            png_set_gray_to_rgb(d.png);
        format = PixelFormat::RGBA8Premultiplied;
    } else {
        format = gray ? PixelFormat::Gray8 : PixelFormat::RGB8;
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    std::size_t stride = png_get_rowbytes(d.png, d.info);
    if (stride != std::size_t(width) * bytesPerPixel(format))
        png_error(d.png, "unexpected PNG row layout");
    d.pixels.resize(stride * height);
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        d.rows[y] = d.pixels.data() + y * stride;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);

    if (alpha) {
        // Opaque pixels, most of a picture, stay as they are; the rest are rounded v·a/255 without a division.
        for (std::size_t i = 0; i < d.pixels.size(); i += 4) {
            const unsigned a = d.pixels[i + 3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                d.pixels[i + c] = pngPremultiplied(d.pixels[i + c], a);
        }
    }
    return Image::create(int(width), int(height), format, std::move(d.pixels), stride);
}

namespace {

struct PngWriter {
    std::vector<std::uint8_t> out;
    std::string error;
};

void pngWrite(png_structp png, png_bytep data, png_size_t count)
{
    auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
    w->out.insert(w->out.end(), data, data + count);
}

void pngFlush(png_structp) {}

void pngWriteError(png_structp png, png_const_charp message)
{
    static_cast<PngWriter*>(png_get_error_ptr(png))->error = message ? message : "PNG encoder failed";
    png_longjmp(png, 1);
}

// The magnitude libpng's filter choice counts for a filtered byte: the byte read as signed.
inline unsigned filteredCost(std::uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

inline std::uint8_t paethPredictor(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

struct FilterSums {
    std::size_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
};

// Bytes [from, to) of the row, each with its left neighbour `bpp` before it (from ≥ bpp).
void addFilterSums(FilterSums& sums, const std::uint8_t* row, const std::uint8_t* above, std::size_t from,
                   std::size_t to, std::size_t bpp)
{
    for (std::size_t i = from; i < to; ++i) {
        const int x = row[i], a = row[i - bpp], b = above[i], c = above[i - bpp];
        sums.none += filteredCost(std::uint8_t(x));
        sums.sub += filteredCost(std::uint8_t(x - a));
        sums.up += filteredCost(std::uint8_t(x - b));
        sums.average += filteredCost(std::uint8_t(x - ((a + b) >> 1)));
        sums.paeth += filteredCost(std::uint8_t(x - paethPredictor(a, b, c)));
    }
}

#ifdef __SSE2__
// The same sums sixteen bytes at a time; returns where it stopped.
std::size_t addFilterSums16(FilterSums& sums, const std::uint8_t* row, const std::uint8_t* above, std::size_t from,
                            std::size_t to, std::size_t bpp)
{
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    // A byte's cost, its magnitude read as signed, is the lesser of it and its negation.
    const auto cost = [&](__m128i v) { return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero); };
    const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const auto paeth8 = [&](__m128i a, __m128i b, __m128i c) {
        const __m128i p = _mm_sub_epi16(b, c), q = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(p), pb = abs16(q), pc = abs16(_mm_add_epi16(p, q));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
        return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
    };
    __m128i none = zero, sub = zero, up = zero, average = zero, paeth = zero;
    std::size_t i = from;
    for (; i + 16 <= to; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - bpp));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i - bpp));
        none = _mm_add_epi64(none, cost(x));
        sub = _mm_add_epi64(sub, cost(_mm_sub_epi8(x, a)));
        up = _mm_add_epi64(up, cost(_mm_sub_epi8(x, b)));
        // avg_epu8 rounds up; the filter rounds down.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        average = _mm_add_epi64(average, cost(_mm_sub_epi8(x, mean)));
        const __m128i low = paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high = paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        paeth = _mm_add_epi64(paeth, cost(_mm_sub_epi8(x, _mm_packus_epi16(low, high))));
    }
    const auto total = [](__m128i v) {
        return std::size_t(_mm_cvtsi128_si64(v)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    };
    sums.none += total(none), sums.sub += total(sub), sums.up += total(up), sums.average += total(average);
    sums.paeth += total(paeth);
    return i;
}
#endif

// libpng's adaptive filter choice for one row (all five filters allowed): the filter whose bytes have the least
// sum of magnitudes, the first of None, Sub, Up, Average and Paeth on a tie. Made here so that rows can be chosen
// on several threads; libpng, told each row's filter, then writes what its own choice would have written.
int adaptiveRowFilter(const std::uint8_t* row, const std::uint8_t* above, std::size_t rowBytes, std::size_t bpp)
{
    FilterSums sums;
    std::size_t i = 0;
    for (; i < bpp && i < rowBytes; ++i) {
        // No left neighbour: Sub keeps the byte, Average and Paeth predict from above alone.
        const int x = row[i], b = above[i];
        sums.none += filteredCost(std::uint8_t(x));
        sums.sub += filteredCost(std::uint8_t(x));
        sums.up += filteredCost(std::uint8_t(x - b));
        sums.average += filteredCost(std::uint8_t(x - (b >> 1)));
        sums.paeth += filteredCost(std::uint8_t(x - b));
    }
#ifdef __SSE2__
    i = addFilterSums16(sums, row, above, i, rowBytes, bpp);
#endif
    addFilterSums(sums, row, above, i, rowBytes, bpp);
    int best = PNG_FILTER_NONE;
    std::size_t least = sums.none;
    const std::pair<std::size_t, int> others[] = {{sums.sub, PNG_FILTER_SUB},
                                                  {sums.up, PNG_FILTER_UP},
                                                  {sums.average, PNG_FILTER_AVG},
                                                  {sums.paeth, PNG_FILTER_PAETH}};
    for (const auto& [sum, filter] : others)
        if (sum < least)
            least = sum, best = filter;
    return best;
}

// The rows libpng is given, and each row's filter, made in bands of rows by helper threads (and by the writer
// while it waits) ahead of libpng compressing them in order. Helpers hold the bands alive; `finish` stops new
// bands and waits for those under way, so no helper reads the image once the encoder has returned.
class PngBands : public std::enable_shared_from_this<PngBands> {
public:
    static constexpr int kRowsPerBand = 16;
    static constexpr int kHelpers = 3;

    // Without `choose` the bands only straighten their rows.
    PngBands(const Image& image, std::size_t rowBytes, std::size_t bpp, bool straighten, bool choose)
        : image_(image), rowBytes_(rowBytes), bpp_(bpp), straighten_(straighten), choose_(choose),
          count_((image.height() + kRowsPerBand - 1) / kRowsPerBand), filters_(std::size_t(image.height())),
          done_(std::size_t(count_))
    {
        if (straighten_)
            straight_.resize(rowBytes_ * std::size_t(image.height())), scratch_.resize(rowBytes_);
    }

    void start()
    {
        for (int i = 0; i < std::min(kHelpers, count_ - 1); ++i)
            ns::dispatch::async(ns::dispatch::globalQueue(), [self = shared_from_this()] { self->help(); });
    }

    const std::uint8_t* row(int y) const
    {
        return straighten_ ? straight_.data() + std::size_t(y) * rowBytes_ : image_.row(y);
    }

    // The filter of row y, once its band is made (made here when no helper has taken it yet).
    int filterOf(int y)
    {
        const int band = y / kRowsPerBand;
        if (band >= ready_) {
            std::unique_lock lock(mutex_);
            while (!done_[std::size_t(band)]) {
                if (next_ < count_)
                    makeNext(lock, scratch_);
                else
                    changed_.wait(lock);
            }
            ready_ = band + 1;
        }
        return filters_[std::size_t(y)];
    }

    void finish()
    {
        std::unique_lock lock(mutex_);
        next_ = count_;
        changed_.wait(lock, [&] { return running_ == 0; });
    }

private:
    void help()
    {
        std::vector<std::uint8_t> scratch(straighten_ ? rowBytes_ : 0);
        std::unique_lock lock(mutex_);
        while (next_ < count_)
            makeNext(lock, scratch);
    }

    // Takes the next band and makes it with the mutex let go meanwhile; `lock` holds the mutex.
    void makeNext(std::unique_lock<std::mutex>& lock, std::vector<std::uint8_t>& scratch)
    {
        const int mine = next_++;
        ++running_;
        lock.unlock();
        make(mine, scratch);
        lock.lock();
        done_[std::size_t(mine)] = true;
        --running_;
        changed_.notify_all();
    }

    // Straightens the band's rows and chooses their filters; the row above the band is straightened again here
    // rather than waiting for the band that owns it. Allocates nothing, so a band taken is always done.
    void make(int band, std::vector<std::uint8_t>& scratch) noexcept
    {
        const int first = band * kRowsPerBand, end = std::min(image_.height(), first + kRowsPerBand);
        if (straighten_)
            for (int y = first; y < end; ++y)
                straightRGBARow(image_, y, straight_.data() + std::size_t(y) * rowBytes_);
        if (!choose_)
            return;
        // Row 0 is left to libpng's own choice: it sets up the filters' buffers from the first row's filters.
        int y = first;
        const std::uint8_t* above = nullptr;
        if (first == 0) {
            above = row(0), y = 1;
        } else if (straighten_) {
            straightRGBARow(image_, first - 1, scratch.data());
            above = scratch.data();
        } else {
            above = image_.row(first - 1);
        }
        for (; y < end; ++y) {
            const std::uint8_t* current = row(y);
            filters_[std::size_t(y)] = adaptiveRowFilter(current, above, rowBytes_, bpp_);
            above = current;
        }
    }

    const Image& image_;
    const std::size_t rowBytes_, bpp_;
    const bool straighten_, choose_;
    const int count_;
    // Each band's rows and filters are written by the one thread that took the band, and read by the writer
    // once the mutex shows the band done.
    std::vector<std::uint8_t> straight_;
    std::vector<int> filters_;
    std::vector<std::uint8_t> scratch_; // the writer's, for the bands it makes itself
    int ready_ = 0;                     // the writer's: bands before this one are known done

    std::mutex mutex_; // guards next_, running_ and done_
    std::condition_variable changed_;
    int next_ = 0;
    int running_ = 0;
    std::vector<bool> done_;
};

struct PngEncode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image rgb; // a CMYK image's colours
    std::shared_ptr<PngBands> bands;
    int colorType = 0;
    bool banded = false;
    ~PngEncode()
    {
        if (bands)
            bands->finish();
        png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void writeRows(PngEncode& e, int height)
{
    if (e.banded)
        e.bands->start();
    for (int y = 0; y < height; ++y) {
        // Waits for the row's band; unbanded, the first row's filters and row 0's are libpng's own choice.
        const int filter = e.bands->filterOf(y);
        if (e.banded && y > 0)
            png_set_filter(e.png, PNG_FILTER_TYPE_BASE, filter);
        png_write_row(e.png, e.bands->row(y));
    }
}

// Below this many bytes of rows the helpers cost more than they save.
constexpr std::size_t kBandedEncodeBytes = 64 * 1024;

} // namespace

std::vector<std::uint8_t> encodePNG(const Image& image, PNGCompression compression)
{
    PngWriter writer;
    PngEncode e;
    const Image* source = &image;
    std::size_t bpp = 4;
    switch (image.format()) {
    case PixelFormat::Gray8:
        e.colorType = PNG_COLOR_TYPE_GRAY, bpp = 1;
        break;
    case PixelFormat::RGB8:
        e.colorType = PNG_COLOR_TYPE_RGB, bpp = 3;
        break;
    case PixelFormat::CMYK8:
        e.rgb = image.converted(PixelFormat::RGB8);
        source = &e.rgb;
        e.colorType = PNG_COLOR_TYPE_RGB, bpp = 3;
        break;
    case PixelFormat::RGBA8Premultiplied:
    case PixelFormat::BGRA8Premultiplied:
        e.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    }
    const std::size_t rowBytes = std::size_t(image.width()) * bpp;
    // The fast compression filters no row: flat areas (the paper of a page) are runs deflate finds as they are,
    // and the rows go to libpng with no choice to make.
    const bool fast = compression == PNGCompression::Fast;
    e.bands = std::make_shared<PngBands>(*source, rowBytes, bpp, e.colorType == PNG_COLOR_TYPE_RGB_ALPHA, !fast);
    // libpng restricts the filters of one-row and one-column images; those and small ones take its own choice.
    e.banded = !fast && image.width() > 1 && image.height() > 1 &&
               rowBytes * std::size_t(image.height()) >= kBandedEncodeBytes;

    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, pngWriteError, pngWarning);
    if (!e.png)
        throw std::bad_alloc();
    e.info = png_create_info_struct(e.png);
    if (!e.info)
        throw std::bad_alloc();
    if (setjmp(png_jmpbuf(e.png)))
        throw ImageError(ImageError::Kind::IO, "PNG encoder failed: " + writer.error);
    png_set_write_fn(e.png, &writer, pngWrite, pngFlush);
    if (fast) {
        png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(e.png, Z_BEST_SPEED);
    }
    png_set_IHDR(e.png, e.info, png_uint_32(image.width()), png_uint_32(image.height()), 8, e.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(e.png, e.info);
    writeRows(e, image.height());
    png_write_end(e.png, nullptr);
    return std::move(writer.out);
}

} // namespace cg::detail
