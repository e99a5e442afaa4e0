#pragma once

#include "engine/shapes/AnyShading.h"

namespace shapes {

// Strokes without a drawing medium: a flat colour of the layer's width.
class ConstantShading : public AnyShading {
public:
    bool operator==(const ConstantShading&) const { return true; }
};

} // namespace shapes
