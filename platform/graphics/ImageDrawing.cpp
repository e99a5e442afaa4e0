#include "platform/graphics/ImageDrawing.h"

#include "platform/graphics/BitmapContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cg {

Image croppedImage(const Image& image, int x, int y, int width, int height)
{
    x = std::clamp(x, 0, image.width());
    y = std::clamp(y, 0, image.height());
    width = std::clamp(width, 0, image.width() - x);
    height = std::clamp(height, 0, image.height() - y);
    if (image.isNull() || width == 0 || height == 0)
        return {};
    const int bpp = bytesPerPixel(image.format());
    std::vector<std::uint8_t> rows(std::size_t(width) * height * bpp);
    for (int r = 0; r < height; ++r)
        std::memcpy(rows.data() + std::size_t(r) * width * bpp, image.row(y + r) + std::size_t(x) * bpp,
                    std::size_t(width) * bpp);
    return Image::create(width, height, image.format(), std::move(rows)).withScale(image.scale(), ImageOrientation::Up);
}

namespace {

// One part between the caps: stretched over `dest`, or laid at its own size from dest's top left and cut at it.
void drawPart(BitmapContext& ctx, const Image& part, const Rect& dest, ImageResizingMode mode)
{
    if (part.isNull() || dest.width() <= 0 || dest.height() <= 0)
        return;
    if (mode == ImageResizingMode::Stretch) {
        ctx.drawImage(part, dest);
        return;
    }
    ctx.drawTiledImage(part, dest);
}

// Where the parts meet, each part's clip covers part of a pixel that lies across the seam, and the two partial
// coverages let the background through as a faint line; on an unturned surface the seams move to whole device
// pixels, so each pixel belongs to one part.
void snapInnerEdges(BitmapContext& ctx, double dx[4], double dy[4])
{
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0)
        return;
    for (int i = 1; i < 3; ++i) {
        dx[i] = (std::round(dx[i] * m.xx + m.x0) - m.x0) / m.xx;
        dy[i] = (std::round(dy[i] * m.yy + m.y0) - m.y0) / m.yy;
    }
    // Rounding must not turn the middle inside out.
    dx[2] = std::max(dx[2], dx[1]);
    dy[2] = std::max(dy[2], dy[1]);
}

} // namespace

void drawImageInRect(BitmapContext& ctx, const Image& image, const Rect& rect)
{
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    if (!image.isResizable()) {
        ctx.drawImage(image, rect);
        return;
    }
    const double s = image.scale();
    const EdgeInsets caps = image.capInsets();
    // Caps in pixels, kept inside the picture.
    const int l = std::clamp(int(std::lround(caps.left * s)), 0, image.width());
    const int r = std::clamp(int(std::lround(caps.right * s)), 0, image.width() - l);
    const int t = std::clamp(int(std::lround(caps.top * s)), 0, image.height());
    const int b = std::clamp(int(std::lround(caps.bottom * s)), 0, image.height() - t);
    const int sx[4] = {0, l, image.width() - r, image.width()};
    const int sy[4] = {0, t, image.height() - b, image.height()};
    // The same caps in points on the destination; a rectangle narrower than its caps squeezes the middle away.
    const double dl = l / s, dr = r / s, dt = t / s, db = b / s;
    double dx[4] = {rect.minX(), rect.minX() + dl, std::max(rect.minX() + dl, rect.maxX() - dr), rect.maxX()};
    double dy[4] = {rect.minY(), rect.minY() + dt, std::max(rect.minY() + dt, rect.maxY() - db), rect.maxY()};
    snapInnerEdges(ctx, dx, dy);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Image part = croppedImage(image, sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            Rect dest{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            const bool corner = col != 1 && row != 1;
            drawPart(ctx, part, dest, corner ? ImageResizingMode::Stretch : image.resizingMode());
        }
    }
}

} // namespace cg
