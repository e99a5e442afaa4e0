#pragma once

#include "engine/shapes/AnyShading.h"

namespace shapes {

// The watercolour medium's shading; it has no fields of its own.
class AquarellShading : public AnyShading {
public:
    bool operator==(const AquarellShading&) const { return true; }
};

} // namespace shapes
