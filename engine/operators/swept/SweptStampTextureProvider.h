#pragma once

#include "engine/gpu/Texture.h"
#include "engine/operators/swept/BrushShapeFunctions.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace renderer {

namespace texture {

// Four float channels per texel, rows of width texels.
struct BrushIntegralTable {
    class Function {
    public:
        virtual float operator()(float x, float y) const = 0;

    protected:
        ~Function() = default;
    };

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 4;
    std::uint64_t rowStride = 0;
    std::uint64_t count = 0;
    float* data = nullptr;

    BrushIntegralTable() = default;
    BrushIntegralTable(const BrushIntegralTable&) = delete;
    BrushIntegralTable& operator=(const BrushIntegralTable&) = delete;
    ~BrushIntegralTable() { delete[] data; }

    // Contents are undefined afterwards.
    void resize(std::uint32_t width, std::uint32_t height);
    // Each texel holds the integral of g along its row from -1 to the texel's centre.
    void fill(const Function& g, unsigned channel);
};

class BrushShapeIntegrator {
public:
    // shape(x, y) to the power p.
    class Function final : public BrushIntegralTable::Function {
    public:
        Function(const BrushShapeFunction& shape, float p) : shape_(shape), p_(p) {}
        float operator()(float x, float y) const override { return std::pow(shape_(x, y), p_); }

    private:
        const BrushShapeFunction& shape_;
        float p_;
    };

    BrushShapeIntegrator() = default;
    BrushShapeIntegrator(std::uint32_t width, std::uint32_t height) { table_.resize(width, height); }

    // Channel c integrates the (c + 1)-th power of f; toHalf leaves half floats in the first half of the array.
    void init(const BrushShapeFunction& f, bool toHalf);
    void swap(BrushShapeIntegrator& other);
    float* data() const { return table_.data; }
    const BrushIntegralTable& table() const { return table_; }

private:
    BrushIntegralTable table_;
};

} // namespace texture

// Generates the swept-stamp texture of a tip level by level: each texel row holds the running integral across
// the tip of its flow and of the flow's second, third and fourth powers, as RGBA half floats.
class SweptStampTextureProvider final : public gpu::TextureProvider {
public:
    SweptStampTextureProvider(const std::string& shape, float angle, float scale, float flowScale, float spread,
                              float edge0, float edge1, float radius, float resolution);

    const char* name() const override { return name_.c_str(); }
    // Every level down to 1 × 1 when the tip has a finite edge.
    unsigned levels() const override { return edge0_ >= radius_ ? 1u : 2147483647u; }
    unsigned width() const override { return size_; }
    unsigned height() const override { return size_; }
    // Valid until the next call or the provider's end.
    const void* data(unsigned level) const override;
    Format format() const override { return Format::RGBA; }
    Type type() const override { return Type::HalfFloat; }

    texture::AnyShapeFunction shapeFunction() const;
    texture::AnyForceFunction flowFunction(unsigned level) const;

private:
    std::uint32_t size_;
    std::string shape_;
    float angle_, scale_, flowScale_, spread_, edge0_, edge1_, radius_;
    std::string name_;
    mutable texture::BrushShapeIntegrator integrator_;
};

} // namespace renderer
