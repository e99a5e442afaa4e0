#pragma once

#include "engine/shapes/PaintLayer.h"

#include <cstddef>
#include <utility>

namespace shapes {

// At most one fill and one stroke; the fill always comes first in the layer list.
class Paint {
public:
    Paint() = default;
    Paint(const Paint& other);
    Paint& operator=(const Paint& other);

    // Removes all layers, then sets the one given.
    void assign(const FillLayer& fill);
    void assign(const StrokeLayer& stroke);
    void setFill(const FillLayer& fill);
    void setStroke(const StrokeLayer& stroke);

    bool hasFill() const;
    bool hasStroke() const;
    bool empty() const { return count_ == 0; }
    std::size_t numLayers() const { return count_; }
    const PaintLayer& layer(std::size_t index) const { return *layers_[index]; }

    // Throw std::logic_error "Paint::fillLayer" / "Paint::strokeLayer" when the layer is absent.
    const FillLayer& fillLayer() const;
    const StrokeLayer& strokeLayer() const;

    // The stroke's reach, 0 without a stroke.
    float offset() const;
    void visit(const PaintLayer::ConstVisitor& visitor) const;
    // The blend mode of every present layer, with true; false and null when the layers differ or there are none.
    std::pair<bool, const BlendModeDefinition*> commonBlending() const;

private:
    void clear() { count_ = 0; }

    FillLayer fill_;
    StrokeLayer stroke_;
    PaintLayer* layers_[2] = {nullptr, nullptr};
    std::size_t count_ = 0;
};

} // namespace shapes
