/*
 * Prepares swept-stamp programs by expanding shared snippets in both sources, declaring the strip
 * attributes and setting the model-view matrix.
 */
#include "engine/operators/swept/ProgramResource.h"

#include "engine/operators/swept/ShaderSnippets.h"
#include "engine/operators/swept/SweptStroke.h"

namespace renderer {

bool SweptStampProgram::preprocess(std::string& vertex, std::string& fragment)
{
    // If the vertex source fails, the fragment source is left unexpanded.
    return insertShaderSnippets(vertex) && insertShaderSnippets(fragment);
}

void SweptStampProgram::bindAttributes()
{
    declareSweptCurveAttributes(*bridge());
}

void SweptStampProgram::setCurrentMatrix(const geom::Affinity<float>& m)
{
    bridge()->setUniformMat4f("modelViewMatrix", viewMatrix_ * m);
}

} // namespace renderer
