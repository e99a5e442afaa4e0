#pragma once

#include "engine/operators/TriDataReceiver.h"

#include <vector>

namespace renderer {

// Widens swept-curve strips by a fringe before passing them on, so that a shader antialiasing the rim has
// fragments outside the outline to fade into: each edge moves out by the fringe on both sides (its v with
// it), and the capped ends of a strip move out along the strip (u and w with them). Uncapped ends, which meet
// the next piece of the stroke, stay where they are.
class SweptFringe final : public TriDataReceiver {
public:
    SweptFringe(const TriDataReceiver& next, float fringe) : next_(next), fringe_(fringe) {}
    void operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                    std::size_t indexCount) const override;

private:
    const TriDataReceiver& next_;
    float fringe_;
    mutable std::vector<float> vertices_;
    mutable std::vector<unsigned char> joined_;
};

} // namespace renderer
