/*
 * Hands a batch's vertices to the program bridge, with the size in bytes, and then issues one
 * indexed triangle draw that reads them.
 */
#include "engine/operators/swept/SweptCurveTriDrawer.h"

#include "engine/gpu/Program.h"
#include "engine/gpu/RenderContext.h"

namespace renderer {

void SweptCurveTriDrawer::operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                                     std::size_t indexCount) const
{
    bridge_.setAttributes(vertices, floatCount * sizeof(float), 32);
    context_.drawIndexed(gpu::RenderContext::PrimitiveType::Triangles, unsigned(indexCount), indices);
}

} // namespace renderer
