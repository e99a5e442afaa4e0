#pragma once

// What the compositor's stages (see Compositor.h) share among their units: the types one stage hands another and
// the steps one stage calls in another. Only the compositor's own units include it.

#include "platform/ca/ColumnWarp.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cg {
class BitmapContext;
}

namespace ca {

namespace compositing {

// The clip's extents in device space.
struct DeviceExtents {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Buffers for one frame's flat picture of a turned layer, handed back for the next.
struct FlatScratch {
    // Grown as a larger picture needs, never cleared: each frame writes all it reads.
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::uint8_t* reserve(std::size_t n)
        {
            if (n > size)
                bytes = std::make_unique_for_overwrite<std::uint8_t[]>(n), size = n;
            return bytes.get();
        }
    };
    Buffer flat;
};

// The flat picture a turned layer is warped from, for this frame.
struct FlatFrame {
    PixelPlane plane;
    std::unique_ptr<FlatScratch> scratch;
};

// Where a layer turned out of the plane lands on the device: its drawn area's corners projected, the box of target
// pixels they cover, and the density it is drawn flat at to be mapped there.
struct Projection {
    Matrix3 toDevice;
    cg::Rect area;
    cg::Point projected[4];
    int bx0 = 0, by0 = 0, dw = 0, dh = 0;
    double density = 1;
    int sw = 1, sh = 1;
};

// Device pixels that sublayers drawn later over the same target paint with opaque pixels, whatever lies under them:
// a turned sublayer drawn earlier warps and composites only the part of its box outside them, since the rest would
// be painted over anyway.
struct LaterOpaque {
    cairo_surface_t* target = nullptr;
    std::vector<PixelRect> boxes;
};

// A picture's root layer whose opaque background the picture's pixels were first written with (see renderImage): its
// drawing into that picture leaves the background out.
struct PaintedBackground {
    const Layer* layer = nullptr;
    cairo_surface_t* target = nullptr;
};

// CompositorDamage.cpp
bool outsideDamage(Layer& layer, cg::BitmapContext& ctx);
void clipToPresentedArea(Layer& layer, cg::BitmapContext& ctx);

// CompositorLayers.cpp
bool castsShadow(const Layer& layer);
bool samePicture(const cg::Image& a, const cg::Image& b);
DeviceExtents deviceClipExtents(cairo_t* cr);
std::optional<std::vector<cairo_rectangle_t>> deviceClipRectangles(cairo_t* cr,
                                                                   std::optional<DeviceExtents> within = std::nullopt);
cg::Rect drawnArea(const Layer& layer);
void drawLayerInSuperlayer(Layer& layer, cg::BitmapContext& ctx);
void drawLayerContent(Layer& layer, cg::BitmapContext& ctx);
extern thread_local PaintedBackground paintedBackground;
void drawOwnAndSublayers(Layer& layer, cg::BitmapContext& ctx, std::optional<cg::Image> contents, std::size_t first,
                         std::size_t last);
void castShadow(Layer& layer, cg::BitmapContext& ctx, cairo_pattern_t* drawn);
void drawLayerBody(Layer& layer, cg::BitmapContext& ctx, std::optional<cg::Image> contents);

// CompositorContents.cpp
void drawContents(Layer& layer, const cg::Image& contents, cg::BitmapContext& ctx);
const Layer::RasterPixels* rasterPicture(Layer& layer);
void drawRasterized(Layer& layer, cg::BitmapContext& ctx);

// CompositorProjection.cpp
std::optional<Matrix3> inverse(const Matrix3& m);
std::optional<Projection> projectionOf(Layer& layer, const Transform3D& t, cg::BitmapContext& ctx);
std::optional<FixedHomography> warpMap(const Projection& p, double density);
extern thread_local const LaterOpaque* laterOpaque;
std::optional<FixedHomography> shifted(FixedHomography m, int columns, int rows);
void drawProjected(Layer& layer, const Transform3D& t, cg::BitmapContext& ctx);
bool hasPerspective(const Transform3D& t);

// CompositorPasses.cpp
void bringBodyUpToDate(cg::BitmapContext& ctx);
unsigned cairoFade(double alpha);
bool fadeOverPendingBody(cg::BitmapContext& ctx, const cg::Image& picture, double x, double y, double clipX0,
                         double clipY0, double clipX1, double clipY1);
std::optional<std::vector<PixelRect>> targetBoxes(cg::BitmapContext& ctx, int x0, int y0, int x1, int y1);
bool fadeOverAt(cg::BitmapContext& ctx, const cg::Image& picture, double x, double y, Layer* layer = nullptr);
void returnFlatScratch(std::unique_ptr<FlatScratch> scratch);
void composeFadedOver(const std::uint8_t* top, unsigned fade, const std::uint8_t* bottom, std::uint8_t* out,
                      std::size_t size);
bool keptFlatPicture(Layer& layer, const cg::Rect& area, double density, int width, int height,
                     const std::vector<std::pair<int, int>>* read, FlatFrame& frame);
std::optional<PixelRect> opaqueDeviceBox(Layer& layer, cg::BitmapContext& ctx);

} // namespace compositing
} // namespace ca
