#include "model/assets/psd/VoruzaPSDPathSelection.h"

#include "model/assets/psd/VoruzaPSDPreview.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool rectContains(const cg::Rect& outer, const cg::Rect& inner)
{
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

bool rectsIntersect(const cg::Rect& a, const cg::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

bool straddlesPSDLayer(const cg::Path& path, const cg::Rect& L)
{
    cg::Rect P = path.boundingBox();
    if (rectContains(L, P))
        return true;
    bool withinVertically =
        P.minY() >= L.minY() && P.minY() <= L.maxY() && P.maxY() >= L.minY() && P.maxY() <= L.maxY();
    if (P.minX() < L.minX() && P.maxX() > L.maxX() && withinVertically)
        return true;
    bool withinHorizontally =
        P.minX() >= L.minX() && P.minX() <= L.maxX() && P.maxX() >= L.minX() && P.maxX() <= L.maxX();
    return P.minY() < L.minY() && P.maxY() > L.maxY() && withinHorizontally;
}

bool intersectsPSDLayer(const cg::Path& path, const cg::Rect& L, VoruzaPSDPathSelection selection)
{
    if (straddlesPSDLayer(path, L))
        return true;
    if (!rectsIntersect(L, path.boundingBox()))
        return false;
    VoruzaPSDLayerBitmap bitmap = rasterizePSDSelection(path, L, selection);
    return std::any_of(bitmap.pixels.begin(), bitmap.pixels.end(), [](std::uint8_t byte) { return byte != 0; });
}

VoruzaPSDLayerBitmap rasterizePSDSelection(const cg::Path& path, const cg::Rect& L, VoruzaPSDPathSelection selection)
{
    VoruzaPSDLayerBitmap bitmap;
    if (!(L.width() > 0) || !(L.height() > 0))
        return bitmap;
    // A layer less than a pixel wide or high still gets one pixel, so a lasso around it hits it.
    int width = std::max(1, int(std::floor(float(L.width()))));
    int height = std::max(1, int(std::floor(float(L.height()))));
    // Rows padded to four bytes let cairo draw into them directly; the padding stays zero.
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (std::size_t(width) + 3) & ~std::size_t(3);
    bitmap.pixels.assign(bitmap.stride * height, 0);
    // cairo sets whole rows of a one-pixel-wide surface wrongly; drawing over the padded width and clearing the
    // padding afterwards gives the same bitmap without that fault.
    auto context = cg::BitmapContext::create(bitmap.pixels.data(), int(bitmap.stride), height, bitmap.stride,
                                             cg::PixelFormat::Gray8, cg::Origin::BottomLeft);
    context->setShouldAntialias(false);
    // The bitmap covers exactly L, with the path's top-down document coordinates unchanged.
    context->scaleCTM(1, -1);
    context->translateCTM(0, -L.height());
    context->translateCTM(-L.minX(), -L.minY());
    cg::Color white{1, 1, 1, 1};
    context->beginPath();
    context->addPath(path);
    if (selection == VoruzaPSDPathSelection::Fill) {
        context->setFillColor(white);
        context->closePath();
        context->fillPath(cg::FillRule::Winding);
    } else {
        context->setStrokeColor(white);
        context->setLineWidth(1);
        context->strokePath();
    }
    context->flush();
    context.reset();
    for (int y = 0; y < height; ++y)
        std::fill(bitmap.pixels.begin() + std::ptrdiff_t(y * bitmap.stride + width),
                  bitmap.pixels.begin() + std::ptrdiff_t((y + 1) * bitmap.stride), 0);
    return bitmap;
}

bool intersectsPSDLayer(const cg::Path& path, const VoruzaPSDPreviewLayerNode& layer, VoruzaPSDPathSelection selection)
{
    return intersectsPSDLayer(path, layer.bounds(), selection);
}
