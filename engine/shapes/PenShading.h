#pragma once

#include "engine/shapes/AnyShading.h"

namespace shapes {

// The pen medium's shading: the pen type, 0 for the plain pen.
class PenShading : public AnyShading {
public:
    explicit PenShading(int type = 0) : type_(type) {}
    int type() const { return type_; }
    bool operator==(const PenShading& other) const { return type_ == other.type_; }

private:
    int type_;
};

} // namespace shapes
