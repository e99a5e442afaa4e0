#pragma once

#include <cstddef>
#include <cstdint>

namespace renderer {

// Receives finished triangles: 8 floats per vertex (xy, uvw, abc), every three indices one triangle.
class TriDataReceiver {
public:
    virtual void operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                            std::size_t indexCount) const = 0;

protected:
    ~TriDataReceiver() = default;
};

} // namespace renderer
