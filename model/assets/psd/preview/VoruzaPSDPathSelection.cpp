#include "model/assets/psd/preview/VoruzaPSDPathSelection.h"

#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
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

namespace {

// cairo's largest surface side; larger than any PSD (30,000 pixels a side).
constexpr double kMaxSide = 32767;
// The hit test draws at most this many pixels a side at once.
constexpr int kTile = 2048;

bool finite(const cg::Rect& r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The pixel grid of a rectangle's bitmap: its size, and the shift from top-down document coordinates onto it (the
// bitmap's bottom row lies on the rectangle's bottom edge, as when drawn bottom up into a bitmap of that size).
struct Grid {
    int width = 0;
    int height = 0;
    double dx = 0;
    double dy = 0;
};

std::optional<Grid> gridOf(const cg::Rect& L)
{
    if (!finite(L) || !(L.width() > 0) || !(L.height() > 0) || L.width() > kMaxSide || L.height() > kMaxSide)
        return std::nullopt;
    // A layer less than a pixel wide or high still gets one pixel, so a lasso around it hits it.
    Grid grid;
    grid.width = std::max(1, int(std::floor(float(L.width()))));
    grid.height = std::max(1, int(std::floor(float(L.height()))));
    grid.dx = -L.minX();
    grid.dy = grid.height - L.height() - L.minY();
    return grid;
}

// Draws the selection over the grid's columns [column, column + width) and rows [row, row + height) into rows of
// the padded stride (four bytes, so cairo draws into them directly).
void drawWindow(const cg::Path& path, const Grid& grid, VoruzaPSDPathSelection selection, int column, int row,
                int width, int height, VoruzaPSDLayerBitmap& bitmap)
{
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (std::size_t(width) + 3) & ~std::size_t(3);
    bitmap.pixels.assign(bitmap.stride * height, 0);
    // cairo sets whole rows of a one-pixel-wide surface wrongly; drawing over the padded width and clearing the
    // padding afterwards gives the same bitmap without that fault.
    auto context = cg::BitmapContext::create(bitmap.pixels.data(), int(bitmap.stride), height, bitmap.stride,
                                             cg::PixelFormat::Gray8, cg::Origin::TopLeft);
    context->setShouldAntialias(false);
    context->translateCTM(grid.dx - column, grid.dy - row);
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
}

// The grid cells [first, last) that a span from `low` to `high` (shifted onto the grid) may reach, with a pixel
// to spare on each side for the outline's width.
std::pair<int, int> cellsOf(double low, double high, int size)
{
    double first = std::clamp(std::floor(low) - 1, 0.0, double(size));
    double last = std::clamp(std::ceil(high) + 1, 0.0, double(size));
    return {int(first), int(last)};
}

} // namespace

bool intersectsPSDLayer(const cg::Path& path, const cg::Rect& L, VoruzaPSDPathSelection selection)
{
    if (straddlesPSDLayer(path, L))
        return true;
    cg::Rect P = path.boundingBox();
    if (!finite(P) || !rectsIntersect(L, P))
        return false;
    std::optional<Grid> grid = gridOf(L);
    if (!grid)
        return false;
    // Only the cells near the path's box can be set: draw those, a tile at a time, until one is.
    auto [left, right] = cellsOf(P.minX() + grid->dx, P.maxX() + grid->dx, grid->width);
    auto [top, bottom] = cellsOf(P.minY() + grid->dy, P.maxY() + grid->dy, grid->height);
    VoruzaPSDLayerBitmap tile;
    for (int row = top; row < bottom; row += kTile)
        for (int column = left; column < right; column += kTile) {
            drawWindow(path, *grid, selection, column, row, std::min(kTile, right - column),
                       std::min(kTile, bottom - row), tile);
            if (std::any_of(tile.pixels.begin(), tile.pixels.end(), [](std::uint8_t byte) { return byte != 0; }))
                return true;
        }
    return false;
}

VoruzaPSDLayerBitmap rasterizePSDSelection(const cg::Path& path, const cg::Rect& L, VoruzaPSDPathSelection selection)
{
    VoruzaPSDLayerBitmap bitmap;
    if (std::optional<Grid> grid = gridOf(L))
        drawWindow(path, *grid, selection, 0, 0, grid->width, grid->height, bitmap);
    return bitmap;
}

bool intersectsPSDLayer(const cg::Path& path, const VoruzaPSDPreviewLayerNode& layer, VoruzaPSDPathSelection selection)
{
    return intersectsPSDLayer(path, layer.bounds(), selection);
}

std::string pathForCachedImageWithName(const std::string& name)
{
    auto files = ns::FileManager::defaultManager();
    const std::string folder =
        files->cachesDirectory() + "/" + VoruzaStorageSessionCacheID + "/temporary-selection-testing-files";
    ns::ErrorPtr error;
    if (!files->fileExistsAtPath(folder) && !files->createDirectoryAtPath(folder, true, &error)) {
        ns::logWarning("selection testing folder not made: " + (error ? error->description() : folder));
        return {};
    }
    return folder + "/" + name;
}

void saveToPNGFile(const std::string& path, const cg::Image& image)
{
    if (path.empty() || image.isNull())
        return;
    const std::vector<std::uint8_t> bytes = cg::encodeImage(image, cg::ImageType::PNG);
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager()->writeData(
            ns::Data(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path, true, &error))
        ns::logWarning("selection testing image not written to " + path + ": " + (error ? error->description() : ""));
}
