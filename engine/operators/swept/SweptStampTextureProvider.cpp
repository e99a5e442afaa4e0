/*
 * Computes the pixels of a tip's stamp texture on demand. For each level the provider combines a
 * shape function with a flow function, integrates the result along the rows of a four-channel
 * table and packs that to half floats. The provider keeps the latest table, so one level's pixels
 * are held at a time.
 */
#include "engine/operators/swept/SweptStampTextureProvider.h"

#include "engine/gpu/RenderContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace renderer {

namespace texture {

void BrushIntegralTable::resize(std::uint32_t w, std::uint32_t h)
{
    // The pointer is null between the two allocations, so if new throws, the destructor does not
    // free the old array again.
    delete[] data;
    data = nullptr;
    width = w;
    height = h;
    channels = 4;
    rowStride = std::uint64_t(w) * 4;
    count = std::uint64_t(h) * rowStride;
    data = new float[count];
}

void BrushIntegralTable::fill(const Function& g, unsigned channel)
{
    const float dx = float(1.0 / width), dy = float(1.0 / height);
    for (std::uint32_t i = 0; i < height; ++i) {
        const float y = ((float(i) + 0.5f) * dy - 0.5f) * 2;
        float acc = 0;
        float* row = data + i * rowStride + channel;
        for (std::uint32_t j = 0; j < width; ++j) {
            const float x = ((float(j) + 0.5f) * dx - 0.5f) * 2;
            // Texel centres lie 2 * dx apart over -1 to 1, so the sum takes the earlier texels
            // whole and this one by half. With g = 1 and width 4 the row reads 0.25, 0.75, 1.25,
            // 1.75.
            const float v = g(x, y);
            row[j * 4] = 2 * dx * (acc + v / 2);
            acc += v;
        }
    }
}

void BrushShapeIntegrator::init(const BrushShapeFunction& f, bool toHalf)
{
    if (table_.count)
        std::memset(table_.data, 0, table_.count * sizeof(float));
    for (unsigned c = 0; c < 4; ++c)
        table_.fill(Function(f, float(c + 1)), c);
    // In place: each half float lands at or before the float it was made from.
    if (toHalf)
        gpu::convertFto16F(table_.data, reinterpret_cast<unsigned short*>(table_.data), unsigned(table_.count));
}

// The arrays change owner along with their sizes, so each is still freed once.
void BrushShapeIntegrator::swap(BrushShapeIntegrator& other)
{
    std::swap(table_.width, other.table_.width);
    std::swap(table_.height, other.table_.height);
    std::swap(table_.channels, other.table_.channels);
    std::swap(table_.rowStride, other.table_.rowStride);
    std::swap(table_.count, other.table_.count);
    std::swap(table_.data, other.table_.data);
}

} // namespace texture

namespace {

std::string stampName(const std::string& shape, float angle, float scale, float spread, float edge0, float edge1,
                      float radius)
{
    std::ostringstream out;
    // The classic locale keeps the number format, and so the name, independent of the global
    // locale.
    out.imbue(std::locale::classic());
    out << shape << ':' << angle << ':' << scale << ':' << spread;
    if (edge0 < radius)
        out << ':' << edge0 << ':' << edge1;
    return out.str();
}

} // namespace

SweptStampTextureProvider::SweptStampTextureProvider(const std::string& shape, float angle, float scale,
                                                     float flowScale, float spread, float edge0, float edge1,
                                                     float radius, float resolution)
    : shape_(shape), angle_(angle), scale_(scale), flowScale_(flowScale), spread_(spread), edge0_(edge0), edge1_(edge1),
      radius_(radius), name_(stampName(shape, angle, scale, spread, edge0, edge1, radius))
{
    // Twice the first power of two at or above the radius, then scaled: radius 20 gives exponent 5
    // and 64 texels at resolution 1.
    const int exponent = int(std::ceil(std::log(double(radius)) / std::log(2.0)));
    size_ = unsigned(float(2u << (unsigned(exponent) & 31u)) * resolution);
}

texture::AnyShapeFunction SweptStampTextureProvider::shapeFunction() const
{
    if (shape_ == "square")
        return texture::SquareShapeFunction(angle_, scale_);
    if (shape_ == "pointed")
        return texture::PointedShapeFunction(angle_, scale_);
    // The number after the dash is the first argument: "flat-0.5" passes 0.5. Names matched by no
    // branch get the circle.
    if (shape_.compare(0, 5, "flat-") == 0)
        return texture::RoundedShapeFunction(float(std::atof(shape_.c_str() + 5)), angle_, scale_);
    return texture::CircleShapeFunction(angle_, scale_);
}

texture::AnyForceFunction SweptStampTextureProvider::flowFunction(unsigned level) const
{
    const texture::AnyForceFunction noEdge = texture::ComposedForceFunction(
        texture::SmoothForceFunction(spread_, 1), texture::LinearForceFunction(flowScale_, 0));
    if (edge0_ >= radius_)
        return noEdge;
    // The rim keeps the edge width that the tip's linear law gives at this level's radius.
    const float r = float(double(radius_) * std::pow(0.5, double(level)));
    // With radius 20, edge0 4 and edge1 2, level 0 has e = 2 and b = 0.9; level 1 has r = 10, e =
    // 3 and b = 0.7.
    const float e = edge0_ * (1 - r / radius_) + edge1_ * (r / radius_);
    float b = (r - e) / r;
    // Catches an edge wider than the level's radius, and NaN too, which b <= 0 would let through.
    if (!(b > 0))
        b = 0;
    return texture::ComposedForceFunction(texture::PiecewiseLinearForceFunction(b, 0, 0, 1), noEdge);
}

const void* SweptStampTextureProvider::data(unsigned level) const
{
    const texture::AnyShapeFunction shape = shapeFunction();
    const texture::AnyForceFunction force = flowFunction(level);
    const texture::ShapeForceFunction combined(*shape.value(), *force.value());
    // Each level halves the side, 64 becoming 16 at level 2; the mask keeps the shift below the 32
    // bits of the type.
    const std::uint32_t n = size_ >> (level & 31u);
    texture::BrushShapeIntegrator generated(n, n);
    generated.init(combined, true);
    // The member takes the new table so that the returned pointer outlives this call; the previous
    // level's table is freed with the local.
    integrator_.swap(generated);
    return integrator_.data();
}

} // namespace renderer
