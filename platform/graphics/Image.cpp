/*
 * Holds the pixel buffer behind images and the conversions between its byte layouts. Both create()
 * overloads check the dimensions before any buffer is used, and the other operations rely on that
 * geometry. Copies share one buffer until mutableData() separates them, so the methods returning a
 * changed copy cost no pixel work, except converted(), which builds a new buffer when the layout
 * differs. Layouts without a direct loop go pixel by pixel through load() and store(), with
 * premultiplied RGBA in between.
 */
#include "platform/graphics/Image.h"

#include "platform/graphics/CodecSupport.h"

#include <algorithm>
#include <cstring>

namespace cg {

int bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Gray8:
        return 1;
    case PixelFormat::RGB8:
        return 3;
    case PixelFormat::CMYK8:
    case PixelFormat::RGBA8Premultiplied:
    case PixelFormat::BGRA8Premultiplied:
        return 4;
    }
    return 4;
}

bool hasAlpha(PixelFormat format)
{
    return format == PixelFormat::RGBA8Premultiplied || format == PixelFormat::BGRA8Premultiplied;
}

void checkImageDimensions(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        throw ImageError(ImageError::Kind::BadData, "image has no pixels");
    // The sides are tested first, so the 64-bit product cannot wrap. A picture of 65536 x 65536
    // passes the side limit but not the pixel limit.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        throw ImageError(ImageError::Kind::BadData,
                         "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
}

Image Image::create(int width, int height, PixelFormat format)
{
    // A negative size becomes 0 and is refused as empty; converted to unsigned as it stands, it
    // would be reported as a huge one.
    checkImageDimensions(width < 0 ? 0 : width, height < 0 ? 0 : height);
    std::size_t stride = std::size_t(width) * bytesPerPixel(format);
    return create(width, height, format, std::vector<std::uint8_t>(stride * height), stride);
}

// The last row may lack its padding: 2 x 3 pixels of RGB8 with a stride of 8 need 6 + 2 * 8 = 22
// bytes, not 24. A buffer that is too short raises std::invalid_argument, while bad dimensions
// raise ImageError.
Image Image::create(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels,
                    std::size_t bytesPerRow)
{
    checkImageDimensions(width < 0 ? 0 : width, height < 0 ? 0 : height);
    std::size_t minStride = std::size_t(width) * bytesPerPixel(format);
    if (bytesPerRow == 0)
        bytesPerRow = minStride;
    // Checked without multiplying, so that a huge stride cannot wrap around.
    if (bytesPerRow < minStride || pixels.size() < minStride ||
        (height > 1 && bytesPerRow > (pixels.size() - minStride) / std::size_t(height - 1)))
        throw std::invalid_argument("cg::Image: pixel buffer is smaller than its geometry");
    Image image;
    image.pixels_ = std::make_shared<std::vector<std::uint8_t>>(std::move(pixels));
    image.width_ = width;
    image.height_ = height;
    image.bytesPerRow_ = bytesPerRow;
    image.format_ = format;
    return image;
}

std::uint8_t* Image::mutableData()
{
    if (!pixels_)
        return nullptr;
    // Separates this image from its copies before a write. Fetch the pointer again after copying
    // the image, since an older one still points into the buffer the copies now share.
    if (pixels_.use_count() > 1)
        pixels_ = std::make_shared<std::vector<std::uint8_t>>(*pixels_);
    return pixels_->data();
}

Size Image::size() const
{
    // 200 x 100 pixels at scale 2 measure 100 x 50 points, or 50 x 100 when turned left or right.
    Size s{width_ / scale_, height_ / scale_};
    switch (orientation_) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return {s.height, s.width};
    default:
        return s;
    }
}

Image Image::withScale(double scale, ImageOrientation orientation) const
{
    Image copy = *this;
    // Zero, negative and NaN scales all become 1, which keeps the division in size() valid.
    copy.scale_ = scale > 0 ? scale : 1.0;
    copy.orientation_ = orientation;
    return copy;
}

Image Image::imageWithRenderingMode(ImageRenderingMode mode) const
{
    Image copy = *this;
    copy.renderingMode_ = mode;
    return copy;
}

Image Image::resizableImageWithCapInsets(const EdgeInsets& insets, ImageResizingMode mode) const
{
    Image copy = *this;
    copy.resizable_ = true;
    copy.resizingMode_ = mode;
    // Stored as given, in points; drawImageInRect() clamps them to the picture when it draws.
    copy.capInsets_ = insets;
    return copy;
}

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Reads any layout as premultiplied RGBA.
Rgba load(PixelFormat f, const std::uint8_t* p)
{
    switch (f) {
    case PixelFormat::Gray8:
        return {p[0], p[0], p[0], 255};
    case PixelFormat::RGB8:
        return {p[0], p[1], p[2], 255};
    case PixelFormat::CMYK8: {
        // The light that black ink leaves, which scales each channel: with K 55 and no cyan, red
        // is 255 * 200 / 255 = 200.
        int k = 255 - p[3];
        return {std::uint8_t((255 - p[0]) * k / 255), std::uint8_t((255 - p[1]) * k / 255),
                std::uint8_t((255 - p[2]) * k / 255), 255};
    }
    case PixelFormat::RGBA8Premultiplied:
        return {p[0], p[1], p[2], p[3]};
    case PixelFormat::BGRA8Premultiplied:
        return {p[2], p[1], p[0], p[3]};
    }
    return {0, 0, 0, 0};
}

// Adding half the alpha rounds to nearest: 64 at alpha 128 gives 16384 / 128 = 128. The cap holds
// a channel larger than its alpha at 255, and alpha 0 gives black instead of dividing by zero.
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a)
{
    return a == 0 ? 0 : std::uint8_t(std::min(255, (c * 255 + a / 2) / a));
}

// Layouts without alpha take the colour as it would show over black, as the platform's codecs do.
void store(PixelFormat f, Rgba c, std::uint8_t* p)
{
    switch (f) {
    case PixelFormat::Gray8:
        // The weights add up to 1000 and the 500 rounds, so white stays 255.
        p[0] = std::uint8_t((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
        break;
    case PixelFormat::RGB8:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        break;
    case PixelFormat::CMYK8: {
        // Black ink takes the darkness common to all channels and the other inks cover what is
        // left: (200, 100, 0) gives K 55, C 0, M 127, Y 255. Pure black leaves no rest to divide
        // by and uses K alone.
        int k = 255 - std::max({c.r, c.g, c.b});
        int rest = 255 - k;
        p[0] = rest ? std::uint8_t((rest - c.r) * 255 / rest) : 0;
        p[1] = rest ? std::uint8_t((rest - c.g) * 255 / rest) : 0;
        p[2] = rest ? std::uint8_t((rest - c.b) * 255 / rest) : 0;
        p[3] = std::uint8_t(k);
        break;
    }
    case PixelFormat::RGBA8Premultiplied:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        break;
    case PixelFormat::BGRA8Premultiplied:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        break;
    }
}

} // namespace

Image Image::converted(PixelFormat format) const
{
    // A null image must leave here, because create() throws on an empty size. An unchanged layout
    // returns a copy sharing the pixels.
    if (isNull() || format == format_)
        return *this;
    Image out = create(width_, height_, format);
    // create() sets only the pixels and their geometry, so every other property is carried over by
    // hand; a field added to Image needs a line here too.
    out.scale_ = scale_;
    out.orientation_ = orientation_;
    out.renderingMode_ = renderingMode_;
    out.resizable_ = resizable_;
    out.resizingMode_ = resizingMode_;
    out.capInsets_ = capInsets_;
    int inBpp = bytesPerPixel(format_), outBpp = bytesPerPixel(format);
    std::uint8_t* dst = out.mutableData();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* s = row(y);
        // The new rows are tightly packed while the source may have padding, so each side steps by
        // its own stride.
        std::uint8_t* d = dst + std::size_t(y) * out.bytesPerRow_;
        // Exchanging the first and third bytes is its own inverse, so one loop serves both
        // directions; alpha and premultiplication stay as they are.
        if ((format_ == PixelFormat::RGBA8Premultiplied && format == PixelFormat::BGRA8Premultiplied) ||
            (format_ == PixelFormat::BGRA8Premultiplied && format == PixelFormat::RGBA8Premultiplied)) {
            for (int x = 0; x < width_; ++x, s += 4, d += 4)
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
            continue;
        }
        // Pictures without alpha (JPEG's) are opaque in either order: drawing converts them, so they go straight.
        if (format_ == PixelFormat::RGB8 && format == PixelFormat::BGRA8Premultiplied) {
            for (int x = 0; x < width_; ++x, s += 3, d += 4)
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
            continue;
        }
        if (format_ == PixelFormat::RGB8 && format == PixelFormat::RGBA8Premultiplied) {
            for (int x = 0; x < width_; ++x, s += 3, d += 4)
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            continue;
        }
        for (int x = 0; x < width_; ++x, s += inBpp, d += outBpp)
            store(format, load(format_, s), d);
    }
    return out;
}

} // namespace cg

namespace cg::detail {

// Writes one row as RGBA with the colour no longer multiplied by alpha. The caller provides width
// * 4 bytes at d, a non-null image and a y inside it, as none of these is checked.
void straightRGBARow(const Image& image, int y, std::uint8_t* d)
{
    const std::uint8_t* s = image.row(y);
    const int width = image.width();
    switch (image.format()) {
    case PixelFormat::RGBA8Premultiplied:
        // Opaque pixels, most of a picture, are already straight.
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const std::uint8_t a = s[3];
            if (a == 255) {
                std::memcpy(d, s, 4);
                continue;
            }
            d[0] = unpremultiply(s[0], a), d[1] = unpremultiply(s[1], a), d[2] = unpremultiply(s[2], a);
            d[3] = a;
        }
        return;
    case PixelFormat::BGRA8Premultiplied:
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const std::uint8_t a = s[3];
            if (a == 255) {
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
                continue;
            }
            // Source bytes 2, 1, 0 are red, green, blue here, so this reorders the channels as
            // well as dividing by alpha.
            d[0] = unpremultiply(s[2], a), d[1] = unpremultiply(s[1], a), d[2] = unpremultiply(s[0], a);
            d[3] = a;
        }
        return;
    case PixelFormat::Gray8:
    case PixelFormat::RGB8:
    case PixelFormat::CMYK8:
        break;
    }
    const int bpp = bytesPerPixel(image.format());
    for (int x = 0; x < width; ++x, s += bpp, d += 4) {
        Rgba c = load(image.format(), s);
        // load() gives these layouts alpha 255, for which unpremultiply() returns the channel
        // unchanged: (c * 255 + 127) / 255 is c.
        d[0] = unpremultiply(c.r, c.a), d[1] = unpremultiply(c.g, c.a), d[2] = unpremultiply(c.b, c.a);
        d[3] = c.a;
    }
}

} // namespace cg::detail
