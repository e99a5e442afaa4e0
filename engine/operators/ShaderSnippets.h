#pragma once

#include <string>

namespace renderer {

// Replaces each line `#pragma pelloc_include "bundle/file"` of a shader source by that resource's text, so
// the swept-stamp programs share one written form of their coverage. False when a named resource is missing.
bool insertShaderSnippets(std::string& source);

} // namespace renderer
