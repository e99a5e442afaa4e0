#pragma once

#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cg {
class Image;
class Path;
} // namespace cg
class VoruzaPSDPreviewLayerNode;

// What of a drawn path selects: the area it encloses, or only its outline (stroked one pixel wide).
enum class VoruzaPSDPathSelection { Fill, Outline };

// Whether the path's bounding box lies in the layer's rectangle, or crosses it from side to side (or top to
// bottom) within its extent.
bool straddlesPSDLayer(const cg::Path& path, const cg::Rect& layerBounds);

// Whether the path, in document pixels, touches the layer's rectangle: at once when it straddles it, never when
// the boxes are apart, and otherwise when rasterising it (no antialiasing, non-zero winding) over an 8-bit grey
// bitmap of the rectangle sets any pixel. Only the rectangle counts, not the layer's pixels.
bool intersectsPSDLayer(const cg::Path& path, const cg::Rect& layerBounds, VoruzaPSDPathSelection selection);

// The bitmap that test draws: one byte a pixel, rows of the padded stride top down, the rectangle's width and height
// rounded down to whole pixels but at least one. Empty for a rectangle without area, or more than 32,767 pixels
// (cairo's largest surface) on a side; the hit test never hits such a rectangle except by straddling it.
struct VoruzaPSDLayerBitmap {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;
};
VoruzaPSDLayerBitmap rasterizePSDSelection(const cg::Path& path, const cg::Rect& layerBounds,
                                           VoruzaPSDPathSelection selection);
bool intersectsPSDLayer(const cg::Path& path, const VoruzaPSDPreviewLayerNode& layer, VoruzaPSDPathSelection selection);

// Files for looking at what a hit test drew: "<caches>/com.voruza.qj.storage/temporary-selection-testing-files/<name>",
// the folder made when missing (none when it cannot be made).
std::string pathForCachedImageWithName(const std::string& name);
// Writes the image there as a PNG through the atomic writer; a failed write is only logged, as the files are for
// looking at and nothing reads them back.
void saveToPNGFile(const std::string& path, const cg::Image& image);
