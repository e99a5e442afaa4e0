#pragma once

#include "engine/shapes/AnyShading.h"

namespace shapes {

// The pencil medium's shading: the pencil type, 0 for the plain pencil.
class PencilShading : public AnyShading {
public:
    explicit PencilShading(int type = 0) : type_(type) {}
    int type() const { return type_; }
    bool operator==(const PencilShading& other) const { return type_ == other.type_; }

private:
    int type_;
};

} // namespace shapes
