/*
 * Makes new bitmaps out of images, mostly by drawing them into a fresh context at scale 1 and
 * reading the result back. Turns go through redraw, which sets a transform, draws the raw bitmap
 * and restores the source's layout where it can; tinting and borders then work on the pixels by
 * hand with an 8-bit coverage mask. Larger operations build on smaller ones: filling a size is a
 * resize and then a crop, and a crop in points first makes the image upright.
 */
#include "publish/kit/images/GXImageUtilities.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/View.h"

#include <sys/stat.h>

#include <filesystem>
#include <cmath>
#include <numbers>

namespace {

int pixels(double points)
{
    // A context of a fractional size covers it whole.
    return std::max(1, int(std::ceil(points - 1e-9)));
}

// The same bitmap seen upright, so drawing it draws the raw pixels as a bitmap context does.
cg::Image rawBitmap(const cg::Image& image)
{
    return image.withScale(image.scale(), cg::ImageOrientation::Up);
}

// A context in the bitmap's own layout where the drawing library has one; colour without alpha is drawn in
// premultiplied colour and brought back afterwards.
cg::PixelFormat contextFormat(const cg::Image& image)
{
    switch (image.format()) {
    case cg::PixelFormat::RGBA8Premultiplied:
    case cg::PixelFormat::BGRA8Premultiplied:
        return image.format();
    default:
        return cg::PixelFormat::BGRA8Premultiplied;
    }
}

// Undoes the detour through premultiplied colour that contextFormat makes. CMYK comes back as RGB,
// and a layout not named here stays as it was drawn.
cg::Image inSourceLayout(const cg::Image& drawn, const cg::Image& source)
{
    switch (source.format()) {
    case cg::PixelFormat::Gray8:
    case cg::PixelFormat::RGB8:
        return drawn.converted(source.format());
    case cg::PixelFormat::CMYK8:
        return drawn.converted(cg::PixelFormat::RGB8);
    default:
        return drawn;
    }
}

// Draws the raw bitmap through `steps` into a context of w x h points at scale 1.
template <class Steps>
cg::Image redraw(const cg::Image& image, double w, double h, const cg::Rect& drawing, Steps steps)
{
    auto ctx = cg::BitmapContext::create(pixels(w), pixels(h), contextFormat(image), cg::Origin::BottomLeft, 1);
    steps(*ctx);
    ctx->drawImage(rawBitmap(image), drawing);
    return inSourceLayout(ctx->makeImage(), image);
}

// The alpha of `mask` (or its grey, for one without alpha) at each pixel, the mask stretched to w x h.
std::vector<std::uint8_t> coverage(const cg::Image& mask, int w, int h)
{
    std::vector<std::uint8_t> out(std::size_t(w) * h);
    const bool alpha = cg::hasAlpha(mask.format());
    const cg::Image grey =
        alpha ? mask.converted(cg::PixelFormat::RGBA8Premultiplied) : mask.converted(cg::PixelFormat::Gray8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Nearest-pixel sampling: a mask 2 pixels wide stretched to 4 gives columns 0, 0, 1,
            // 1.
            const int mx = std::min(grey.width() - 1, x * grey.width() / w);
            const int my = std::min(grey.height() - 1, y * grey.height() / h);
            out[std::size_t(y) * w + x] = alpha ? grey.row(my)[mx * 4 + 3] : grey.row(my)[mx];
        }
    return out;
}

// Each premultiplied pixel scaled by the mask: white shows, black hides.
cg::Image masked(const cg::Image& image, const cg::Image& mask)
{
    cg::Image out = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    const auto cover = coverage(mask, out.width(), out.height());
    std::uint8_t* p = out.mutableData();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            std::uint8_t* px = p + std::size_t(y) * out.bytesPerRow() + std::size_t(x) * 4;
            const unsigned c = cover[std::size_t(y) * out.width() + x];
            // Alpha is scaled along with the colours, as premultiplied pixels require. Adding 127
            // rounds to nearest: 200 under coverage 128 gives 25727 / 255 = 100, coverage 255
            // leaves 200 and 0 gives 0.
            for (int i = 0; i < 4; ++i)
                px[i] = std::uint8_t((px[i] * c + 127) / 255);
        }
    return out;
}

// `over` where the mask covers, `under` elsewhere, mixed by the coverage: a drawing clipped to the mask.
cg::Image throughMask(const cg::Image& under, const cg::Image& over, const std::vector<std::uint8_t>& cover)
{
    // Both images must have the same pixel size, and cover one byte for each of those pixels: the
    // loop takes its bounds from under alone.
    cg::Image a = under.converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image b = over.converted(cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = a.mutableData();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint8_t* px = p + std::size_t(y) * a.bytesPerRow() + std::size_t(x) * 4;
            const std::uint8_t* q = b.row(y) + std::size_t(x) * 4;
            const int c = cover[std::size_t(y) * a.width() + x];
            // Integer division cuts toward zero, so the 127 takes the sign of the difference to
            // round both ways alike. With coverage 128, 100 mixed toward 200 and 200 mixed toward
            // 100 both give 150; coverage 0 changes nothing.
            for (int i = 0; i < 4; ++i)
                px[i] = std::uint8_t(px[i] + ((q[i] - px[i]) * c + (q[i] >= px[i] ? 127 : -127)) / 255);
        }
    return a;
}

// Where the translations of one orientation's turn go: making upright and turning differ only there.
struct TurnOffsets {
    cg::Point down, left, right, mirror, quarterMirror;
};

bool isQuarterTurn(cg::ImageOrientation o)
{
    using O = cg::ImageOrientation;
    return o == O::Left || o == O::LeftMirrored || o == O::Right || o == O::RightMirrored;
}

// The platform's steps for the orientation: the turn, then the mirror.
void applyTurn(cg::BitmapContext& ctx, cg::ImageOrientation orientation, const TurnOffsets& t)
{
    using O = cg::ImageOrientation;
    const double pi = std::numbers::pi;
    // Later calls on the transform act on the drawing first, so a point is mirrored, then turned.
    // The shifts are needed because a turn about the origin swings the picture out of the context.
    switch (orientation) {
    case O::Down:
    case O::DownMirrored:
        ctx.translateCTM(t.down.x, t.down.y);
        ctx.rotateCTM(pi);
        break;
    case O::Left:
    case O::LeftMirrored:
        ctx.translateCTM(t.left.x, t.left.y);
        ctx.rotateCTM(pi / 2);
        break;
    case O::Right:
    case O::RightMirrored:
        ctx.translateCTM(t.right.x, t.right.y);
        ctx.rotateCTM(-pi / 2);
        break;
    default:
        break;
    }
    // UpMirrored has no case above and gets the mirror alone. Scaling x by -1 sends 0..w to -w..0,
    // and the shift by the drawing's width brings it back.
    switch (orientation) {
    case O::UpMirrored:
    case O::DownMirrored:
        ctx.translateCTM(t.mirror.x, t.mirror.y);
        ctx.scaleCTM(-1, 1);
        break;
    case O::LeftMirrored:
    case O::RightMirrored:
        ctx.translateCTM(t.quarterMirror.x, t.quarterMirror.y);
        ctx.scaleCTM(-1, 1);
        break;
    default:
        break;
    }
}

ns::ErrorPtr writeImage(const cg::Image& image, const std::string& path, cg::ImageType type)
{
    if (image.isNull())
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    struct stat st {};
    // A path that does not exist yet fails stat and goes on to be written. The test matters
    // because the writer renames over the target, and a rename needs write permission on the
    // folder, not on the old file.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        // A file without write permission is the platform's locked file: it stays as it is.
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteNoPermissionError);
    const auto folder = std::filesystem::path(path).parent_path();
    std::error_code missing;
    // A bare file name has an empty parent and means the current folder, so the test is skipped
    // for it.
    if (!folder.empty() && !std::filesystem::is_directory(folder, missing))
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError);
    try {
        cg::writeImageFile(image, path, type);
        return nullptr;
    } catch (const cg::ImageError& failure) {
        // A missing folder, a full disk or a picture the format cannot take: the writer left nothing behind.
        auto info = ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(std::string(failure.what()))}});
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError, info);
    }
}

} // namespace

cg::Image GXImageUtilities::resizeImage(const cg::Image& image, const cg::Size& toSize)
{
    if (image.isNull())
        return {};
    // Unlike the redraws that go through rawBitmap, this one draws the image with its orientation,
    // so a turned photo comes out upright.
    auto ctx = cg::BitmapContext::create(pixels(toSize.width), pixels(toSize.height),
                                         cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    ctx->setInterpolationQuality(cg::InterpolationQuality::High);
    ctx->drawImage(image, {0, 0, toSize.width, toSize.height});
    return ctx->makeImage();
}

cg::Image GXImageUtilities::resizeImage(const cg::Image& image, long withContentMode, const cg::Size& size)
{
    // The mode is checked before the image, so an unsupported one throws for a null image as well.
    if (withContentMode != 1 && withContentMode != 2)
        throw ns::InvalidArgumentException("Unsupported content mode: " + std::to_string(withContentMode));
    if (image.isNull())
        return {};
    const cg::Size s = image.size();
    const double horizontal = size.width / s.width, vertical = size.height / s.height;
    // An image of 200 x 100 into 100 x 100 has factors 0.5 and 1: fit takes 0.5 and gives 100 x
    // 50, fill takes 1 and gives 200 x 100.
    const double ratio = withContentMode == 1 ? std::min(horizontal, vertical) : std::max(horizontal, vertical);
    return resizeImage(image, {s.width * ratio, s.height * ratio});
}

// Does no centring of its own: the caller's rectangle says where to cut. Its edges go outward to
// whole pixels, so x from 10.5 to 20.2 cuts columns 10 to 20. Orientation is dropped, as the
// rectangle counts in stored pixels.
cg::Image GXImageUtilities::cropFromCenterImage(const cg::Image& image, const cg::Rect& toSize)
{
    const cg::Rect r = toSize;
    const int x = int(std::floor(r.minX())), y = int(std::floor(r.minY()));
    return cg::croppedImage(rawBitmap(image), x, y, int(std::ceil(r.maxX())) - x, int(std::ceil(r.maxY())) - y);
}

cg::Image GXImageUtilities::resizeAndCropFromCenterImage(const cg::Image& image, const cg::Size& toSize)
{
    const cg::Image resized = resizeImage(image, 2, toSize);
    if (resized.isNull())
        return {};
    // The resized image has scale 1, so points are pixels here. Rounding the offset keeps the
    // asked size: an offset of 0.5 with a width of 100 would be cut from 0 to 101.
    const double x = std::round((resized.size().width - toSize.width) * 0.5);
    const double y = std::round((resized.size().height - toSize.height) * 0.5);
    return cropFromCenterImage(resized, {x, y, toSize.width, toSize.height});
}

cg::Image GXImageUtilities::cropImage(const cg::Image& image, const cg::Rect& rect)
{
    const cg::Image upright = fixOrientation(image);
    if (upright.isNull())
        return {};
    cg::Rect r = rect;
    // A redrawn image has scale 1, so this applies to one that was upright already and kept its
    // scale. At scale 2 the point rectangle {10, 10, 20, 20} becomes {20, 20, 40, 40} in pixels.
    if (upright.scale() > 1)
        r = {r.origin.x * upright.scale(), r.origin.y * upright.scale(), r.size.width * upright.scale(),
             r.size.height * upright.scale()};
    const cg::Image cut = cropFromCenterImage(upright, r);
    return cut.isNull() ? cut : cut.withScale(upright.scale(), upright.orientation());
}

cg::Image GXImageUtilities::fixOrientation(const cg::Image& image)
{
    return fixOrientation(image, image.orientation());
}

cg::Image GXImageUtilities::fixOrientation(const cg::Image& image, cg::ImageOrientation orientation)
{
    if (image.isNull() || orientation == cg::ImageOrientation::Up)
        return image;
    const double w = image.size().width, h = image.size().height;
    // The raw bitmap of a quarter turn lies on its side, so the drawing swaps the upright width
    // and height. For Left at 50 x 100, the raw 100 x 50 picture is turned so that (x, y) lands on
    // (50 - y, x), which fills the context.
    const cg::Rect drawing = isQuarterTurn(orientation) ? cg::Rect{0, 0, h, w} : cg::Rect{0, 0, w, h};
    return redraw(image, w, h, drawing, [&](cg::BitmapContext& ctx) {
        applyTurn(ctx, orientation, {{w, h}, {w, 0}, {0, h}, {w, 0}, {h, 0}});
    });
}

cg::Image GXImageUtilities::rotateToOrientation(cg::ImageOrientation orientation, const cg::Image& image)
{
    if (image.isNull() || orientation == cg::ImageOrientation::Up)
        return image;
    const double w = image.size().width, h = image.size().height;
    // The reverse of fixOrientation: the context takes the swapped sides and the drawing keeps w x
    // h, so 100 x 50 turned Left fills a context of 50 x 100.
    const bool quarter = isQuarterTurn(orientation);
    // The mirror of a quarter turn goes across the bitmap's own width: across the turned height, as the
    // upright-making table has it, it would push the picture half out of the context.
    return redraw(image, quarter ? h : w, quarter ? w : h, {0, 0, w, h}, [&](cg::BitmapContext& ctx) {
        applyTurn(ctx, orientation, {{w, h}, {h, 0}, {0, w}, {w, 0}, {w, 0}});
    });
}

cg::Image GXImageUtilities::image(const cg::Image& image, const cg::Color& maskedWithColor)
{
    if (image.isNull())
        return {};
    const double w = image.size().width, h = image.size().height;
    const cg::Rect rect{0, 0, w, h};
    auto ctx =
        cg::BitmapContext::create(pixels(w), pixels(h), cg::PixelFormat::BGRA8Premultiplied, cg::Origin::BottomLeft, 1);
    ctx->setFillColor(maskedWithColor);
    ctx->setBlendMode(cg::BlendMode::ColorBurn);
    ctx->drawImage(rawBitmap(image), rect);
    // Taken before the fill, as this is what shows where the mask does not cover. The blend mode
    // is still set for the fill, so the colour burns into the picture.
    const cg::Image under = ctx->makeImage();
    ctx->fillRect(rect);
    // The fill is clipped to the picture used as a mask over the same rectangle.
    auto shape = cg::BitmapContext::create(ctx->width(), ctx->height(), cg::PixelFormat::BGRA8Premultiplied,
                                           cg::Origin::BottomLeft, 1);
    shape->drawImage(rawBitmap(image), rect);
    return throughMask(under, ctx->makeImage(), coverage(shape->makeImage(), ctx->width(), ctx->height()));
}

// Goes by the pixel format, not the pixels: a fully opaque picture in an RGBA layout counts as
// having alpha.
bool GXImageUtilities::imageHasAlpha(const cg::Image& image)
{
    return !image.isNull() && cg::hasAlpha(image.format());
}

cg::Image GXImageUtilities::imageWithAlpha(const cg::Image& image)
{
    if (image.isNull() || imageHasAlpha(image))
        return image;
    auto ctx = cg::BitmapContext::create(image.width(), image.height(), cg::PixelFormat::BGRA8Premultiplied,
                                         cg::Origin::BottomLeft, 1);
    ctx->drawImage(rawBitmap(image).withScale(1, cg::ImageOrientation::Up),
                   {0, 0, double(image.width()), double(image.height())});
    return ctx->makeImage();
}

cg::Image GXImageUtilities::transparentBorderImage(const cg::Image& image, unsigned borderSize)
{
    if (image.isNull())
        return {};
    const cg::Image withAlpha = imageWithAlpha(image);
    // Width and height come from the original, because the copy made by imageWithAlpha has scale 1
    // and would report 120 x 80 points for 60 x 40 at scale 2.
    const double b = borderSize, w = image.size().width, h = image.size().height;
    auto ctx = cg::BitmapContext::create(pixels(w + 2 * b), pixels(h + 2 * b), contextFormat(withAlpha),
                                         cg::Origin::BottomLeft, 1);
    ctx->drawImage(rawBitmap(withAlpha), {b, b, w, h});
    // The mask multiplies the frame by 0 and leaves the inside unchanged. A border of 10 on 100 x
    // 50 gives 120 x 70 with the picture at (10, 10).
    return masked(ctx->makeImage(), newBorderMask(borderSize, {w + 2 * b, h + 2 * b}));
}

cg::Image GXImageUtilities::newBorderMask(unsigned border, const cg::Size& size)
{
    const int w = pixels(size.width), h = pixels(size.height);
    // Signed, so that h - b may drop below zero instead of wrapping. A border that meets in the
    // middle leaves the mask all black: size 4 with border 2 has no white column, while size 6
    // keeps columns 2 and 3.
    const long b = border;
    std::vector<std::uint8_t> grey(std::size_t(w) * h, 0);
    for (long y = b; y < h - b; ++y)
        for (long x = b; x < w - b; ++x)
            grey[std::size_t(y) * w + x] = 255;
    return cg::Image::create(w, h, cg::PixelFormat::Gray8, std::move(grey));
}

cg::Image GXImageUtilities::convertToGreyscale(const cg::Image& image)
{
    if (image.isNull())
        return {};
    const double w = image.size().width, h = image.size().height;
    // A grey context without alpha starts black; what is drawn lands on that black.
    auto ctx =
        cg::BitmapContext::create(pixels(w), pixels(h), cg::PixelFormat::BGRA8Premultiplied, cg::Origin::BottomLeft, 1);
    // The opaque ground takes the place of alpha, which Gray8 cannot hold: transparent parts come
    // out black and half-transparent ones darker.
    ctx->setFillColor({0, 0, 0, 1});
    ctx->fillRect({0, 0, w, h});
    ctx->drawImage(rawBitmap(image), {0, 0, w, h});
    return ctx->makeImage().converted(cg::PixelFormat::Gray8);
}

cg::Image GXImageUtilities::imageFromCompositeView(ui::View& view)
{
    // One pixel per point, whatever the screen's scale; a view with empty bounds gives a 1 x 1
    // image, not a null one.
    const cg::Size size = view.bounds().size;
    auto ctx = cg::BitmapContext::create(pixels(size.width), pixels(size.height), cg::PixelFormat::BGRA8Premultiplied,
                                         cg::Origin::TopLeft, 1);
    ca::Compositor::renderInContext(*view.layer(), *ctx);
    return ctx->makeImage();
}

ns::ErrorPtr GXImageUtilities::writeJPEG(const cg::Image& image, const std::string& toPath)
{
    return writeImage(image, toPath, cg::ImageType::JPEG);
}

ns::ErrorPtr GXImageUtilities::writePNG(const cg::Image& image, const std::string& toPath)
{
    return writeImage(image, toPath, cg::ImageType::PNG);
}
