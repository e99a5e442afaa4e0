/*
 * Expands include directives in shader text in place, and computes a scale factor for the flow
 * rate. Expansion stops at the first failure, leaving earlier replacements in the source.
 */
#include "engine/operators/swept/ShaderSnippets.h"

#include "engine/gpu/RenderContext.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace renderer {

bool insertShaderSnippets(std::string& source)
{
    static const std::string kDirective = "#pragma pelloc_include \"";
    std::size_t at = 0;
    // Snippets do not include others: one pass over the original lines is enough.
    while ((at = source.find(kDirective, at)) != std::string::npos) {
        const std::size_t nameStart = at + kDirective.size();
        const std::size_t nameEnd = source.find('"', nameStart);
        const std::size_t lineEnd = source.find('\n', at);
        // The closing quote must come before the line ends, or a quote from a later line would be
        // taken as the end of the name.
        if (nameEnd == std::string::npos || (lineEnd != std::string::npos && nameEnd > lineEnd)) {
            ns::log(ns::LogLevel::Error, "Shader include without a closing quote");
            return false;
        }
        const std::string name = source.substr(nameStart, nameEnd - nameStart);
        const std::string text = gpu::loadShader(name);
        if (text.empty()) {
            ns::log(ns::LogLevel::Error, "Shader snippet " + name + " is missing");
            return false;
        }
        // The newline itself stays, but anything after the closing quote on the line is dropped.
        const std::size_t end = lineEnd == std::string::npos ? source.size() : lineEnd;
        source.replace(at, end - at, text);
        at += text.size();
    }
    return true;
}

float sweptLawScale(float flowrate)
{
    // The floor avoids dividing by zero at a flow of 0, where the result is about 1000.5; large
    // flows approach 1.
    return 1 / (1 - std::exp(-std::max(flowrate, 1e-3f)));
}

} // namespace renderer
