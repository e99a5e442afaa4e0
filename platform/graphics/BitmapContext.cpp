/*
 * Draws paths, images and transparency layers through cairo into a block of pixels, which the
 * context either owns or borrows from its caller. Alpha, blend mode, colours, fill pattern and
 * interpolation live in a stack of State records, while the matrix, clip, line settings and
 * current path live in cairo. Both stacks are pushed and popped together, and the State values
 * reach cairo only when something is painted. Where cairo cannot draw into the caller's rows
 * directly, drawing goes to private rows that flush copies back. Painting leaves cairo's operator
 * at OVER, which later steps rely on.
 */
#include "platform/graphics/BitmapContext.h"

#include "platform/graphics/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace cg {

// The part of the graphics state that cairo does not keep for this class. Drawing methods read the
// top record, so a setter changes nothing already painted and restoreGState undoes it by popping.
struct BitmapContext::State {
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    Color fill{0, 0, 0, 1};
    std::optional<Image> fillPattern; // the fill is this tile repeated, in place of the colour
    Size patternPhase{0, 0};
    Color stroke{0, 0, 0, 1};
    InterpolationQuality interpolation = InterpolationQuality::Default;
    bool layer = false;      // pushed by beginTransparencyLayer
    bool degenerate = false; // a singular transform: nothing shows until the state is restored
    // Meaningful only while layer is true: the alpha and blend mode that endTransparencyLayer
    // applies to the finished layer as a whole.
    double layerAlpha = 1;
    BlendMode layerBlend = BlendMode::Normal;
};

namespace {

// Both sides map x to a*x + c*y + tx and y to b*x + d*y + ty, so the six numbers pass across in
// the same order. In cairo's field names b is yx and c is xy, which fromCairo has to respect.
cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m)
{
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Maps each mode to the operator used at paint time. Clear is only nominal here: setSourceColor,
// paintImage and endTransparencyLayer replace it with DEST_OUT and an opaque source. A value
// outside the enumeration paints as Normal.
cairo_operator_t toCairo(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// cairo lets these operators change pixels outside the shape; the platform does not.
bool isUnbounded(cairo_operator_t op)
{
    // SOURCE and CLEAR are absent because cairo limits those two to the shape. An operator listed
    // here needs a clip or a mask around it, as in fillCurrentPath and strokePath, or it would
    // also alter the rest of the clip area.
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
           op == CAIRO_OPERATOR_DEST_ATOP;
}

cairo_filter_t toCairo(InterpolationQuality q)
{
    switch (q) {
    case InterpolationQuality::None:
        return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low:
        return CAIRO_FILTER_BILINEAR;
    case InterpolationQuality::High:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// Swaps bytes 0 and 2 of each pixel and keeps 1 and 3. The swap is its own inverse, so the same
// routine turns RGBA into BGRA on the way in and BGRA into RGBA on the way out. The strides may
// differ; padding bytes are not touched.
void swizzleRows(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst, std::size_t dstStride, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = src + std::size_t(y) * srcStride;
        std::uint8_t* d = dst + std::size_t(y) * dstStride;
        for (int x = 0; x < w; ++x, s += 4, d += 4)
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
    }
}

// Maps the upright picture's unit square (s to the right, t downwards) to stored pixels.
AffineTransform orientationMatrix(ImageOrientation o, double W, double H)
{
    // W and H are the stored size, before any turn. For Right with W = 4 and H = 2, the upright
    // top left (0,0) lands at stored (0,2), the top right (1,0) at (0,0) and the bottom left (0,1)
    // at (4,2): the upright top edge runs up the stored left edge.
    switch (o) {
    case ImageOrientation::Up:
        return {W, 0, 0, H, 0, 0};
    case ImageOrientation::Down:
        return {-W, 0, 0, -H, W, H};
    case ImageOrientation::Right:
        return {0, -H, W, 0, 0, H};
    case ImageOrientation::Left:
        return {0, H, -W, 0, W, 0};
    case ImageOrientation::UpMirrored:
        return {-W, 0, 0, H, W, 0};
    case ImageOrientation::DownMirrored:
        return {W, 0, 0, -H, 0, H};
    case ImageOrientation::LeftMirrored:
        return {0, H, W, 0, 0, 0};
    case ImageOrientation::RightMirrored:
        return {0, -H, -W, 0, W, H};
    }
    return {W, 0, 0, H, 0, 0};
}

void checkContextFormat(PixelFormat format)
{
    // cairo's ARGB32 holds premultiplied colour, so rows with straight alpha could not be drawn
    // into as they are. Both create methods check this before they allocate anything.
    if (format != PixelFormat::BGRA8Premultiplied && format != PixelFormat::RGBA8Premultiplied &&
        format != PixelFormat::Gray8)
        throw std::invalid_argument("cg::BitmapContext draws into premultiplied RGBA or BGRA, or grey pixels only");
}

// Grey contexts draw into cairo's A8 coverage, whose rows are padded to four bytes.
int ownStride(PixelFormat format, int width)
{
    // A grey width of 5 gives a stride of 8, so grey code has to step by the stride and copy only
    // the width. Four-byte pixels are aligned already and need no padding.
    return format == PixelFormat::Gray8 ? cairo_format_stride_for_width(CAIRO_FORMAT_A8, width) : width * 4;
}

cairo_format_t cairoFormat(PixelFormat format)
{
    return format == PixelFormat::Gray8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
}

} // namespace

std::unique_ptr<BitmapContext> BitmapContext::create(int w, int h, PixelFormat format, Origin origin, double scale)
{
    // This form owns its pixels, which start at zero: transparent, or no coverage for grey.
    // external_ stays null, so flush has nothing to copy back.
    checkContextFormat(format);
    checkImageDimensions(w < 0 ? 0 : w, h < 0 ? 0 : h);
    std::unique_ptr<BitmapContext> ctx(new BitmapContext());
    int stride = ownStride(format, w);
    ctx->ownPixels_.assign(std::size_t(stride) * h, 0);
    // The surface keeps a bare pointer into ownPixels_, so that vector must not be resized or
    // reallocated while the surface exists. An RGBA context is also drawn in cairo's BGRA order;
    // makeImage swaps the bytes when the picture is read.
    ctx->surface_ = cairo_image_surface_create_for_data(ctx->ownPixels_.data(), cairoFormat(format), w, h, stride);
    ctx->setUp(w, h, format, origin, scale);
    return ctx;
}

std::unique_ptr<BitmapContext> BitmapContext::create(std::uint8_t* pixels, int w, int h, std::size_t bytesPerRow,
                                                     PixelFormat format, Origin origin, double scale)
{
    checkContextFormat(format);
    checkImageDimensions(w < 0 ? 0 : w, h < 0 ? 0 : h);
    // A row may be longer than its pixels but not shorter: BGRA of width 10 needs at least 40
    // bytes per row.
    if (!pixels || bytesPerRow < std::size_t(w) * bytesPerPixel(format))
        throw std::invalid_argument("cg::BitmapContext: rows are shorter than the width");
    std::unique_ptr<BitmapContext> ctx(new BitmapContext());
    if (format == PixelFormat::Gray8) {
        // With a stride cairo accepts, it draws straight into the caller's rows, which must then
        // outlive the context. Any other stride goes through private rows: the present content is
        // copied in first, so that drawing continues on top of it and flush does not wipe it.
        if (bytesPerRow % 4 == 0) {
            ctx->surface_ = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_A8, w, h, int(bytesPerRow));
        } else {
            int stride = ownStride(format, w);
            ctx->ownPixels_.assign(std::size_t(stride) * h, 0);
            for (int y = 0; y < h; ++y)
                std::memcpy(&ctx->ownPixels_[std::size_t(y) * stride], pixels + y * bytesPerRow, std::size_t(w));
            ctx->external_ = pixels;
            ctx->externalStride_ = bytesPerRow;
            ctx->surface_ = cairo_image_surface_create_for_data(ctx->ownPixels_.data(), CAIRO_FORMAT_A8, w, h, stride);
        }
    } else if (format == PixelFormat::BGRA8Premultiplied && bytesPerRow % 4 == 0) {
        ctx->surface_ = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, int(bytesPerRow));
    } else {
        // cairo draws BGRA only: draw into our own rows and convert at the edge.
        ctx->ownPixels_.resize(std::size_t(w) * h * 4);
        if (format == PixelFormat::RGBA8Premultiplied)
            swizzleRows(pixels, bytesPerRow, ctx->ownPixels_.data(), std::size_t(w) * 4, w, h);
        else
            for (int y = 0; y < h; ++y)
                std::memcpy(&ctx->ownPixels_[std::size_t(y) * w * 4], pixels + y * bytesPerRow, std::size_t(w) * 4);
        // Setting external_ is what marks this context as a copying one. From here the caller's
        // rows change only in flush, which overwrites the whole picture, including anything the
        // caller wrote there in the meantime.
        ctx->external_ = pixels;
        ctx->externalStride_ = bytesPerRow;
        ctx->surface_ = cairo_image_surface_create_for_data(ctx->ownPixels_.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    }
    ctx->setUp(w, h, format, origin, scale);
    return ctx;
}

AffineTransform BitmapContext::baseTransform() const
{
    // Maps the initial user space to device pixels. With scale 2, a height of 100 pixels and y
    // growing up, user y = 0 goes to device row 100 and y = 50 to row 0. The offset is height_
    // unscaled because height_ already counts pixels.
    return {scale_, 0, 0, scale_ * yDown(), 0, yDown() < 0 ? double(height_) : 0.0};
}

void BitmapContext::setUp(int w, int h, PixelFormat format, Origin origin, double scale)
{
    // These fields are filled in first because baseTransform reads scale_ and height_. A scale
    // that is zero, negative, infinite or NaN becomes 1, which keeps the base matrix invertible,
    // as ctm needs.
    width_ = w, height_ = h, format_ = format, origin_ = origin;
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    // cairo_create does not return null on failure but a context in an error state, and one made
    // from a failed surface inherits its error. This one check therefore covers the surface made
    // in create as well.
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        throw std::bad_alloc();
    // User space starts in the origin's convention; cairo's device space is always top-left.
    cairo_matrix_t base = toCairo(baseTransform());
    cairo_set_matrix(cr_, &base);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, 10.0);
    // The bottom record. restoreGState never pops it, so states_.back() is valid in every method
    // that follows.
    states_.push_back(State{});
}

BitmapContext::~BitmapContext()
{
    // The copy back must come first, while the surface and the private rows still exist.
    flush();
    if (cr_)
        cairo_destroy(cr_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

void BitmapContext::flush()
{
    if (!surface_)
        return;
    // Finishes cairo's pending drawing so that the bytes in memory are current. When cairo draws
    // into the caller's rows directly this is all that is needed, and external_ is null.
    cairo_surface_flush(surface_);
    if (!external_)
        return;
    if (format_ == PixelFormat::Gray8) {
        // The private grey rows are padded to a multiple of four, so their stride comes from the
        // surface; the caller's rows use their own. Only width_ bytes per row are written, which
        // leaves the caller's padding alone.
        std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface_));
        for (int y = 0; y < height_; ++y)
            std::memcpy(external_ + y * externalStride_, &ownPixels_[y * stride], std::size_t(width_));
    } else if (format_ == PixelFormat::RGBA8Premultiplied)
        swizzleRows(ownPixels_.data(), std::size_t(width_) * 4, external_, externalStride_, width_, height_);
    else
        for (int y = 0; y < height_; ++y)
            std::memcpy(external_ + y * externalStride_, &ownPixels_[std::size_t(y) * width_ * 4],
                        std::size_t(width_) * 4);
}

Image BitmapContext::makeImage()
{
    // Takes a copy, so later drawing does not change the image. The rows come from the surface and
    // not from the caller's buffer, so the result is current even if flush has not run.
    cairo_surface_flush(surface_);
    const std::uint8_t* src = cairo_image_surface_get_data(surface_);
    std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface_));
    const std::size_t row = std::size_t(width_) * bytesPerPixel(format_);
    // Rows packed as the picture keeps them (BGRA, no padding) are copied in one go: no zero fill first.
    if ((format_ == PixelFormat::BGRA8Premultiplied || format_ == PixelFormat::Gray8) && stride == row)
        return Image::create(width_, height_, format_, std::vector<std::uint8_t>(src, src + row * std::size_t(height_)))
            .withScale(scale_, ImageOrientation::Up);
    // Reached by RGBA, whose bytes need swapping, and by rows with padding. A grey context of
    // width 5 has a stride of 8 against a row of 5, and the padding is dropped here.
    std::vector<std::uint8_t> pixels(row * std::size_t(height_));
    if (format_ == PixelFormat::Gray8)
        for (int y = 0; y < height_; ++y)
            std::memcpy(&pixels[std::size_t(y) * width_], src + y * stride, std::size_t(width_));
    else if (format_ == PixelFormat::RGBA8Premultiplied)
        swizzleRows(src, stride, pixels.data(), std::size_t(width_) * 4, width_, height_);
    else
        for (int y = 0; y < height_; ++y)
            std::memcpy(&pixels[std::size_t(y) * width_ * 4], src + y * stride, std::size_t(width_) * 4);
    return Image::create(width_, height_, format_, std::move(pixels)).withScale(scale_, ImageOrientation::Up);
}

Image BitmapContext::takeImage(std::unique_ptr<BitmapContext> context)
{
    // Consumes the context, which lets the pixels be moved into the image instead of copied. A
    // null context gives an empty image.
    if (!context)
        return {};
    const std::size_t row = std::size_t(context->width_) * bytesPerPixel(context->format_);
    // The move works only if the context owns its rows and they already have the image's layout:
    // BGRA without padding. Borrowed, grey, RGBA and zero-sized contexts take the copying route
    // through makeImage.
    const bool packed = context->surface_ && !context->external_ && !context->ownPixels_.empty() &&
                        context->format_ == PixelFormat::BGRA8Premultiplied &&
                        std::size_t(cairo_image_surface_get_stride(context->surface_)) == row;
    if (!packed)
        return context->makeImage();
    cairo_surface_flush(context->surface_);
    const int width = context->width_, height = context->height_;
    const double scale = context->scale_;
    // The rows outlive the surface that draws into them: it goes first.
    std::vector<std::uint8_t> pixels = std::move(context->ownPixels_);
    context.reset();
    return Image::create(width, height, PixelFormat::BGRA8Premultiplied, std::move(pixels))
        .withScale(scale, ImageOrientation::Up);
}

// --- State ---

void BitmapContext::saveGState()
{
    // cairo_save covers the matrix, clip and line settings, and the pushed record covers the rest.
    // The current path belongs to neither, so it survives both saving and restoring.
    cairo_save(cr_);
    State copy = states_.back();
    // The copy is an ordinary save even inside a layer. Were the flag kept, restoreGState would
    // refuse to pop it and endTransparencyLayer would take it for the layer's own record.
    copy.layer = false;
    states_.push_back(copy);
}

void BitmapContext::restoreGState()
{
    // An unbalanced restore is ignored, as the platform does; it must not unwind a transparency layer.
    if (states_.size() <= 1 || states_.back().layer)
        return;
    states_.pop_back();
    cairo_restore(cr_);
}

AffineTransform BitmapContext::ctm() const
{
    // cairo's matrix leads to device pixels; undoing the base leaves only what the caller has
    // concatenated. At scale 2, after scaleCTM(3, 3), cairo holds 6 and this returns 3. A
    // degenerate transform is not reflected, as it never reached cairo.
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    AffineTransform base = baseTransform();
    return fromCairo(m).concat(base.inverted());
}

// cairo answers a singular or non-finite matrix by failing the whole context for good; the platform keeps going
// and draws nothing through such a transform, so the state only remembers it.
void BitmapContext::concatCTM(const AffineTransform& t)
{
    // Adding the six numbers tests them all at once, since one infinity or NaN makes the sum
    // non-finite. A scale by 0 on one axis gives det = 0. A usable transform applied later does
    // not clear the flag, and records saved after it inherit it.
    double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(t.a + t.b + t.c + t.d + t.tx + t.ty) || det == 0 || !std::isfinite(det)) {
        states_.back().degenerate = true;
        return;
    }
    cairo_matrix_t m = toCairo(t);
    cairo_transform(cr_, &m);
}

void BitmapContext::translateCTM(double tx, double ty)
{
    concatCTM(AffineTransform::translation(tx, ty));
}
void BitmapContext::scaleCTM(double sx, double sy)
{
    concatCTM(AffineTransform::scale(sx, sy));
}
void BitmapContext::rotateCTM(double radians)
{
    concatCTM(AffineTransform::rotation(radians));
}
bool BitmapContext::isDegenerate() const
{
    return states_.back().degenerate;
}

void BitmapContext::setAlpha(double alpha)
{
    // A non-finite value counts as opaque, and 1.5 becomes 1. The result multiplies a colour's own
    // alpha in setSourceColor and the image's in paintImage.
    states_.back().alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}
double BitmapContext::alpha() const
{
    return states_.back().alpha;
}
void BitmapContext::setBlendMode(BlendMode mode)
{
    states_.back().blend = mode;
}
BlendMode BitmapContext::blendMode() const
{
    return states_.back().blend;
}
void BitmapContext::setFillColor(const Color& color)
{
    states_.back().fill = color;
    // A pattern takes precedence over the colour in fillCurrentPath, so it has to go or the new
    // colour would have no effect. setFillPattern leaves the colour in place, so fillColor still
    // reports the earlier one.
    states_.back().fillPattern.reset();
}
void BitmapContext::setFillPattern(const Image& tile)
{
    states_.back().fillPattern = tile;
}
void BitmapContext::setPatternPhase(Size phase)
{
    states_.back().patternPhase = phase;
}
void BitmapContext::setStrokeColor(const Color& color)
{
    states_.back().stroke = color;
}
const Color& BitmapContext::fillColor() const
{
    return states_.back().fill;
}
const Color& BitmapContext::strokeColor() const
{
    return states_.back().stroke;
}
void BitmapContext::setLineWidth(double width)
{
    // Negative widths become 0, and so does NaN, because std::max keeps its first argument when
    // the comparison is false.
    cairo_set_line_width(cr_, std::max(0.0, width));
}

void BitmapContext::setLineCap(LineCap cap)
{
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void BitmapContext::setLineJoin(LineJoin join)
{
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

void BitmapContext::setMiterLimit(double limit)
{
    cairo_set_miter_limit(cr_, limit);
}

void BitmapContext::setLineDash(double phase, const std::vector<double>& lengths)
{
    // One negative or non-finite length rejects the whole list. Single zeros are allowed if the
    // total is positive: {4, 0} is passed on, {0, 0} gives a solid line.
    bool usable = !lengths.empty();
    double total = 0;
    for (double l : lengths) {
        usable = usable && l >= 0 && std::isfinite(l);
        total += l;
    }
    // All-zero or negative dashes would put cairo in an error state for good; they mean "no dashes".
    if (!usable || total <= 0)
        cairo_set_dash(cr_, nullptr, 0, 0);
    else
        cairo_set_dash(cr_, lengths.data(), int(lengths.size()), phase);
}

void BitmapContext::setInterpolationQuality(InterpolationQuality quality)
{
    states_.back().interpolation = quality;
}

InterpolationQuality BitmapContext::interpolationQuality() const
{
    return states_.back().interpolation;
}

void BitmapContext::setShouldAntialias(bool antialias)
{
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// --- Paths ---

void BitmapContext::beginPath()
{
    cairo_new_path(cr_);
}

void BitmapContext::addPath(const Path& path)
{
    // Under a degenerate transform cairo still holds the last usable matrix, so points added now
    // would land in the wrong place. The path methods leave them out, and the painting methods
    // only discard the path.
    if (isDegenerate())
        return;
    for (const Path::Element& e : path.elements()) {
        const Point* p = e.points;
        switch (e.type) {
        case Path::ElementType::MoveTo:
            cairo_move_to(cr_, p[0].x, p[0].y);
            break;
        case Path::ElementType::LineTo:
            cairo_line_to(cr_, p[0].x, p[0].y);
            break;
        case Path::ElementType::QuadCurveTo: {
            // cairo has no quadratic curves. From (0,0) with control (3,3) and end (6,0), the
            // cubic's control points are (2,2) and (4,2). With no current point the curve starts
            // at its own control point.
            double x0 = 0, y0 = 0;
            if (cairo_has_current_point(cr_))
                cairo_get_current_point(cr_, &x0, &y0);
            else
                x0 = p[0].x, y0 = p[0].y;
            // The cubic with the same shape as the quadratic.
            cairo_curve_to(cr_, x0 + 2.0 / 3 * (p[0].x - x0), y0 + 2.0 / 3 * (p[0].y - y0),
                           p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x, p[1].y);
            break;
        }
        case Path::ElementType::CurveTo:
            cairo_curve_to(cr_, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case Path::ElementType::CloseSubpath:
            cairo_close_path(cr_);
            break;
        }
    }
}

void BitmapContext::moveTo(double x, double y)
{
    if (!isDegenerate())
        cairo_move_to(cr_, x, y);
}
void BitmapContext::lineTo(double x, double y)
{
    // Without a current point cairo would treat the line as a move and start a subpath; here the
    // call is ignored.
    if (!isDegenerate() && cairo_has_current_point(cr_))
        cairo_line_to(cr_, x, y);
}
void BitmapContext::closePath()
{
    cairo_close_path(cr_);
}
void BitmapContext::addRect(const Rect& r)
{
    if (!isDegenerate())
        cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
}

void BitmapContext::setSourceColor(const Color& c)
{
    // Call this after setting the operator, never before: for Clear it replaces the operator, and
    // a later cairo_set_operator would undo that. Opaque black under DEST_OUT leaves nothing of
    // the destination, so the colour and the state's alpha play no part.
    if (states_.back().blend == BlendMode::Clear) {
        // cairo 1.16 strokes with CLEAR as if it were SOURCE; taking all coverage out is the same result.
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
        return;
    }
    // The two alphas multiply: a colour at 0.5 under a state alpha of 0.5 paints at 0.25.
    double alpha = std::clamp(c.alpha, 0.0, 1.0) * states_.back().alpha;
    if (format_ == PixelFormat::Gray8) {
        // A8 keeps coverage only: a colour paints its grey level (Rec. 601 luma) as coverage, which is exact for
        // white and black, the two the grey contexts draw with.
        double grey = 0.299 * std::clamp(c.red, 0.0, 1.0) + 0.587 * std::clamp(c.green, 0.0, 1.0) +
                      0.114 * std::clamp(c.blue, 0.0, 1.0);
        cairo_set_source_rgba(cr_, 0, 0, 0, grey * alpha);
        return;
    }
    cairo_set_source_rgba(cr_, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0), std::clamp(c.blue, 0.0, 1.0),
                          alpha);
}

void BitmapContext::fillCurrentPath(FillRule rule)
{
    // Every way out of this method leaves the current path empty, whether it was painted, clipped
    // or dropped, so the next shape starts fresh.
    if (isDegenerate()) {
        cairo_new_path(cr_);
        return;
    }
    cairo_operator_t op = toCairo(states_.back().blend);
    cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (states_.back().fillPattern) {
        fillCurrentPathWithPattern();
        return;
    }
    if (isUnbounded(op)) {
        // Clipping bounds the operator to the shape and blends its antialiased edge.
        cairo_save(cr_);
        // cairo_clip also consumes the path, and the restore below brings back the old clip but
        // not the path. The paint then covers exactly the shape.
        cairo_clip(cr_);
        cairo_set_operator(cr_, op);
        setSourceColor(fillColor());
        cairo_paint(cr_);
        cairo_restore(cr_);
        return;
    }
    cairo_set_operator(cr_, op);
    setSourceColor(fillColor());
    cairo_fill(cr_);
    // Resetting to OVER matters to strokePath, which strokes its coverage mask without choosing an
    // operator.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void BitmapContext::fillCurrentPathWithPattern()
{
    // Called only from fillCurrentPath, which has already checked for a degenerate transform and
    // set the fill rule the clip below uses. An empty tile paints nothing; it does not fall back
    // to the fill colour.
    const State& state = states_.back();
    const Image& tile = *state.fillPattern;
    const Size size = tile.size();
    if (tile.isNull() || size.width <= 0 || size.height <= 0) {
        cairo_new_path(cr_);
        return;
    }
    // The grid lives in the initial user space: one tile's upright unit square from the phase there, reached from
    // the user space the shape is in through the transform.
    const double dir = yDown();
    const double px = state.patternPhase.width, py = state.patternPhase.height;
    // For a 10 by 20 tile at phase 0 with y growing up, top is 20 and t = 1 - y/20, so y = 20 is
    // the tile's upper edge and y = 0 its lower one.
    const double top = dir < 0 ? py + size.height : py;
    const AffineTransform toUnit{1 / size.width, 0, 0, dir / size.height, -px / size.width, -dir * top / size.height};
    // ctm leads from the shape's space back to the initial one, so the tiles stay fixed to the
    // page: scaling or turning the user space changes the shape but not the grid.
    const AffineTransform toPixels =
        ctm().concat(toUnit).concat(orientationMatrix(tile.orientation(), tile.width(), tile.height()));
    cairo_save(cr_);
    cairo_clip(cr_);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents come back in user space as a box around the clip. paintImage needs a rectangle,
    // and this one is large enough; the clip itself gives the shape.
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    if (x2 > x1 && y2 > y1)
        paintImage(tile, toPixels, CAIRO_EXTEND_REPEAT, {x1, y1, x2 - x1, y2 - y1});
    cairo_restore(cr_);
}

void BitmapContext::fillPath(FillRule rule)
{
    fillCurrentPath(rule);
}

void BitmapContext::strokePath()
{
    if (isDegenerate()) {
        cairo_new_path(cr_);
        return;
    }
    cairo_operator_t op = toCairo(states_.back().blend);
    if (!isUnbounded(op)) {
        cairo_set_operator(cr_, op);
        setSourceColor(strokeColor());
        cairo_stroke(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        return;
    }
    // The stroke's coverage, the operator's result over the whole clip, then the result through the coverage.
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    // Must be fetched before the group is pushed, since afterwards it would return the group's own
    // surface. The reference is borrowed and is not destroyed here.
    cairo_surface_t* target = cairo_get_group_target(cr_);
    cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
    cairo_append_path(cr_, path);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_stroke(cr_);
    cairo_pattern_t* coverage = cairo_pop_group(cr_);
    cairo_path_destroy(path);

    // The second group starts as a copy of the present picture, taken pixel for pixel under the
    // identity matrix, because the operator needs a backdrop to work on. The target itself is
    // still unchanged.
    cairo_push_group(cr_);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, target, 0, 0);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_set_operator(cr_, op);
    setSourceColor(strokeColor());
    cairo_paint(cr_);
    cairo_pattern_t* result = cairo_pop_group(cr_);

    cairo_save(cr_);
    cairo_set_source(cr_, result);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    // SOURCE through a mask mixes by coverage: an edge pixel half covered by the stroke ends as
    // half the old picture and half the operator's result, and a pixel outside keeps its old
    // value.
    cairo_mask(cr_, coverage);
    cairo_restore(cr_);
    cairo_pattern_destroy(result);
    cairo_pattern_destroy(coverage);
}

void BitmapContext::clip(FillRule rule)
{
    if (isDegenerate()) {
        cairo_new_path(cr_);
        return;
    }
    cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // A clip only ever intersects the one in force, so it can shrink but not grow; restoreGState
    // is the way back to a larger one. The path is consumed.
    cairo_clip(cr_);
}

void BitmapContext::clipToRect(const Rect& rect)
{
    cairo_new_path(cr_);
    addRect(rect);
    clip(FillRule::Winding);
}

void BitmapContext::fill(const Path& path, FillRule rule)
{
    // The shape methods from here on share cairo's one current path, so a path being built with
    // moveTo and lineTo is lost when one of them is called.
    cairo_new_path(cr_);
    addPath(path);
    fillCurrentPath(rule);
}

void BitmapContext::stroke(const Path& path)
{
    cairo_new_path(cr_);
    addPath(path);
    strokePath();
}

void BitmapContext::fillRect(const Rect& rect)
{
    cairo_new_path(cr_);
    addRect(rect);
    fillCurrentPath(FillRule::Winding);
}

void BitmapContext::strokeRect(const Rect& rect)
{
    cairo_new_path(cr_);
    addRect(rect);
    strokePath();
}

void BitmapContext::fillEllipse(const Rect& rect)
{
    Path p;
    p.addEllipse(rect);
    fill(p);
}

void BitmapContext::strokeEllipse(const Rect& rect)
{
    Path p;
    p.addEllipse(rect);
    stroke(p);
}

void BitmapContext::clearRect(const Rect& rect)
{
    if (isDegenerate())
        return;
    // Ignores the state's alpha, blend mode and fill, and erases within the clip. The save and
    // restore bring the operator back afterwards.
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRect(rect);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

// --- Images ---

void BitmapContext::drawImage(const Image& image, const Rect& r)
{
    // The finiteness test catches NaN sizes, which pass the comparisons with 0, before they reach
    // the divisions below.
    if (isDegenerate() || image.isNull() || r.width() <= 0 || r.height() <= 0 || !std::isfinite(r.width() + r.height()))
        return;
    // User space to the upright unit square: the picture's top is at the top of the output in both origins.
    double dir = yDown();
    // For a rectangle at (10,20) of 100 by 50, y growing down gives t = (y - 20)/50, and y growing
    // up gives t = (70 - y)/50; in both, t = 0 is the picture's upper edge. PAD repeats the border
    // pixels, so smoothing does not fade the edges into transparency.
    double top = dir < 0 ? r.maxY() : r.minY();
    AffineTransform toUnit{1 / r.width(), 0, 0, dir / r.height(), -r.minX() / r.width(), -dir * top / r.height()};
    paintImage(image, toUnit.concat(orientationMatrix(image.orientation(), image.width(), image.height())),
               CAIRO_EXTEND_PAD, r);
}

void BitmapContext::drawTiledImage(const Image& image, const Rect& r)
{
    if (isDegenerate() || image.isNull() || r.width() <= 0 || r.height() <= 0 || !std::isfinite(r.width() + r.height()))
        return;
    const Size tile = image.size();
    if (tile.width <= 0 || tile.height <= 0)
        return;
    // User space to one tile's upright unit square, the first tile's top left at the rectangle's (its bottom left
    // where y grows up, as tiles laid one by one from minY would sit); the pattern repeats it from there.
    const double dir = yDown();
    const double top = dir < 0 ? r.minY() + tile.height : r.minY();
    AffineTransform toUnit{1 / tile.width, 0, 0, dir / tile.height, -r.minX() / tile.width, -dir * top / tile.height};
    paintImage(image, toUnit.concat(orientationMatrix(image.orientation(), image.width(), image.height())),
               CAIRO_EXTEND_REPEAT, r);
}

void BitmapContext::paintImage(const Image& image, const AffineTransform& toPixels, int extend, const Rect& r)
{
    // toPixels goes from the user space in force to stored pixels, the direction cairo expects of
    // a pattern matrix. bgra must live to the end of the method, because the surface made below
    // reads its pixels in place; it serves only as a source and is not written to.
    Image bgra = image.converted(PixelFormat::BGRA8Premultiplied);
    std::size_t stride = bgra.bytesPerRow();
    if (stride % 4 != 0) {
        bgra = Image::create(bgra.width(), bgra.height(), PixelFormat::BGRA8Premultiplied,
                             std::vector<std::uint8_t>(bgra.data(), bgra.data() + bgra.byteCount()), 0);
        stride = bgra.bytesPerRow();
    }
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, bgra.width(), bgra.height(), int(stride));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_extend(pattern, cairo_extend_t(extend));
    cairo_pattern_set_filter(pattern, toCairo(states_.back().interpolation));
    cairo_matrix_t m = toCairo(toPixels);
    cairo_pattern_set_matrix(pattern, &m);

    cairo_save(cr_);
    cairo_new_path(cr_);
    addRect(r);
    // Both extend modes cover the whole plane, so this clip is what ends the picture at the
    // rectangle. It also confines the unbounded operators.
    cairo_clip(cr_);
    // In Clear mode the whole rectangle is erased; the image's own transparency and the state's
    // alpha make no difference.
    if (states_.back().blend == BlendMode::Clear) {
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
        cairo_paint(cr_);
    } else {
        cairo_set_source(cr_, pattern);
        cairo_set_operator(cr_, toCairo(states_.back().blend));
        cairo_paint_with_alpha(cr_, states_.back().alpha);
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    // Finishing ends cairo's use of the borrowed pixels before bgra is released.
    cairo_surface_finish(source);
    cairo_surface_destroy(source);
}

// --- Transparency layers ---

void BitmapContext::beginTransparencyLayer()
{
    // Alpha and blend mode move to the layer and are neutral inside it, so they apply once to the
    // result. At alpha 0.5, two overlapping opaque shapes come out at 0.5 throughout, not 0.75
    // where they overlap.
    State inside = states_.back();
    inside.layer = true;
    inside.layerAlpha = inside.alpha;
    inside.layerBlend = inside.blend;
    inside.alpha = 1;
    inside.blend = BlendMode::Normal;
    states_.push_back(inside);
    // The group saves cairo's state itself, which matches the record just pushed; no cairo_save is
    // needed.
    cairo_push_group(cr_);
}

void BitmapContext::endTransparencyLayer()
{
    // The whole stack is searched, not just the top, because states saved inside the layer may lie
    // above it. Without an open layer the call does nothing; popping a group that was never pushed
    // would put cairo in an error state.
    bool inLayer = std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.layer; });
    if (!inLayer)
        return;
    // Unwind any states saved inside the layer and left unbalanced.
    while (!states_.back().layer) {
        states_.pop_back();
        cairo_restore(cr_);
    }
    // Copied before the pop, since its alpha and blend mode are needed afterwards. With nested
    // layers this is the innermost one, and the paint lands in the layer around it.
    State layer = states_.back();
    states_.pop_back();
    // Restores the matrix and clip from before the layer, so the result is painted within the
    // outer clip.
    cairo_pop_group_to_source(cr_);
    if (layer.layerBlend == BlendMode::Clear) {
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
        cairo_paint(cr_);
    } else {
        cairo_set_operator(cr_, toCairo(layer.layerBlend));
        cairo_paint_with_alpha(cr_, layer.layerAlpha);
    }
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

} // namespace cg
