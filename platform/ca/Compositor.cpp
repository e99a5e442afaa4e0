#include "platform/ca/Compositor.h"

#include "platform/ca/CompositorStages.h"
#include "platform/ca/Bands.h"
#include "platform/ca/ColumnWarp.h"
#include "platform/ca/Layer.h"
#include "platform/ca/ScaledSampling.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/Path.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca {

namespace compositing {

namespace {

// The pixel the root's background fills every pixel of a picture of `w` x `h` with, as its drawing fills it: where
// that background is opaque, square-cornered, exactly the picture's size and surely painted, with nothing faded or
// cast under it.
std::optional<std::uint32_t> wholeBackgroundPixel(Layer& root, int w, int h, double scale)
{
    // A first sublayer promised opaque may leave the background unpainted (see hiddenByFirstSublayer).
    if (root.isHidden() || root.opacity() < 1 || root.shouldRasterize() || root.mask() || castsShadow(root) ||
        root.cornerRadius() > 0 || (!root.sublayers().empty() && root.sublayers().front()->isOpaque()))
        return std::nullopt;
    const auto color = root.backgroundColor();
    const cg::Rect b = root.bounds();
    if (!color || color->alpha < 1 || b.width() * scale != double(w) || b.height() * scale != double(h))
        return std::nullopt;
    // Cairo's own fill of that colour, which gives every whole pixel it covers the same value.
    auto probe = cg::BitmapContext::create(1, 1, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    probe->setFillColor(*color);
    cg::Path pixel;
    pixel.addRect({0, 0, 1, 1});
    probe->fill(pixel);
    const cg::Image filled = cg::BitmapContext::takeImage(std::move(probe));
    std::uint32_t value = 0;
    std::memcpy(&value, filled.row(0), 4);
    return value;
}

} // namespace

} // namespace compositing

cg::Image Compositor::renderImage(Layer& root, double scale)
{
    cg::Rect b = root.bounds();
    int w = std::max(1, static_cast<int>(std::ceil(b.width() * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(b.height() * scale)));
    // What lays the root out or displays it may change its background: that comes first.
    if (!root.isHidden() && root.opacity() > 0) {
        root.layoutIfNeeded();
        root.displayIfNeeded();
    }
    const std::optional<std::uint32_t> background = compositing::wholeBackgroundPixel(root, w, h, scale);
    if (!background) {
        auto ctx = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
        ctx->translateCTM(-b.minX(), -b.minY());
        renderInContext(root, *ctx);
        return cg::BitmapContext::takeImage(std::move(ctx));
    }
    // An opaque background that fills the picture is its pixels' first value, written once, instead of a clear and a
    // fill over it.
    const std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> filledRow(row);
    for (std::size_t i = 0; i < row; i += 4)
        std::memcpy(filledRow.data() + i, &*background, 4);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(row * std::size_t(h));
    for (int y = 0; y < h; ++y)
        pixels.insert(pixels.end(), filledRow.begin(), filledRow.end());
    {
        auto ctx = cg::BitmapContext::create(pixels.data(), w, h, row, cg::PixelFormat::BGRA8Premultiplied,
                                             cg::Origin::TopLeft, scale);
        ctx->translateCTM(-b.minX(), -b.minY());
        struct Restore {
            compositing::PaintedBackground outer = compositing::paintedBackground;
            ~Restore() { compositing::paintedBackground = outer; }
        } restore;
        compositing::paintedBackground = {&root, cairo_get_target(ctx->cairo())};
        renderInContext(root, *ctx);
        cairo_surface_flush(cairo_get_target(ctx->cairo()));
    }
    return cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels))
        .withScale(scale, cg::ImageOrientation::Up);
}

void Compositor::renderInContext(Layer& layer, cg::BitmapContext& context)
{
    if (layer.isHidden() || layer.opacity() <= 0) {
        return;
    }
    // The layout pass runs before anything is displayed.
    layer.layoutIfNeeded();
    context.saveGState();
    compositing::drawLayerContent(layer, context);
    context.restoreGState();
}

namespace compositing {

namespace {

std::atomic<std::uint64_t> backingsMade{0};

} // namespace

} // namespace compositing

Backing::Backing() : id_(++compositing::backingsMade) {}

Backing::~Backing() = default;

const std::uint8_t* Backing::pixels() const
{
    return bitmap_ ? picture_ : nullptr;
}

cg::Image Backing::image() const
{
    if (!bitmap_)
        return {};
    return cg::Image::create(width_, height_, cg::PixelFormat::BGRA8Premultiplied,
                             std::vector<std::uint8_t>(picture_, picture_ + bytesPerRow_ * std::size_t(height_)),
                             bytesPerRow_);
}

void Backing::drawIn(PictureMemory* memory)
{
    if (memory == memory_)
        return;
    memory_ = memory;
    if (!bitmap_)
        return;
    if (memory) {
        // The next update draws, whole, in the new memory.
        bitmap_.reset();
        return;
    }
    if (picture_ == pixels_.data())
        return;
    // Back in the backing's own memory, with the picture as it stands: nothing to redraw.
    pixels_.assign(picture_, picture_ + bytesPerRow_ * std::size_t(height_));
    picture_ = pixels_.data();
    bitmap_ = cg::BitmapContext::create(picture_, width_, height_, bytesPerRow_, cg::PixelFormat::BGRA8Premultiplied,
                                        cg::Origin::TopLeft, scale_);
}

} // namespace ca
