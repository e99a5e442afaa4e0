#pragma once

#include "engine/shapes/AnyShading.h"

namespace shapes {

// The plain shading: a stroke of one constant colour.
class ConstantShading : public AnyShading {
public:
    bool operator==(const ConstantShading&) const { return true; }
};

} // namespace shapes
