#pragma once

#include <string>

namespace renderer {

// Replaces each line `#pragma pelloc_include "bundle/file"` of a shader source by that resource's text, so
// the swept-stamp programs share one written form of their coverage. False when a named resource is missing.
bool insertShaderSnippets(std::string& source);

// The swept-stamp programs' "lawScale", 1 / (1 - e^-k) for the flow rate k: the same for a whole draw, so it is
// worked out once here rather than on every fragment.
float sweptLawScale(float flowrate);

} // namespace renderer
