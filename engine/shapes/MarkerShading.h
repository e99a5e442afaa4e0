#pragma once

#include "engine/shapes/AnyShading.h"

namespace shapes {

// The marker medium's shading: the marker type and the texture seed (-1 when the stroke has none).
class MarkerShading : public AnyShading {
public:
    explicit MarkerShading(int type = 0, int seed = -1) : type_(type), seed_(seed) {}
    int type() const { return type_; }
    int seed() const { return seed_; }
    bool operator==(const MarkerShading& other) const { return type_ == other.type_ && seed_ == other.seed_; }

private:
    int type_;
    int seed_;
};

} // namespace shapes
