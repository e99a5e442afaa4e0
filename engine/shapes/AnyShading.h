#pragma once

#include "engine/base/Any.h"

#include <typeinfo>

namespace shapes {

// How a medium draws a stroke. Held by value in a stroke layer, so there is no virtual destructor: the holder
// destroys the concrete type.
class AnyShading {
public:
    // The concrete shading's type; the document schema keys its handlers by it.
    virtual const std::type_info& shadingType() const { return typeid(*this); }
    // How far the stroke's paint reaches from its path.
    virtual float offset(float width) const { return width / 2; }

protected:
    AnyShading() = default;
    AnyShading(const AnyShading&) = default;
    AnyShading& operator=(const AnyShading&) = default;
    ~AnyShading() = default;
};

using Shading = base::Any<AnyShading, 40, false>;

} // namespace shapes
