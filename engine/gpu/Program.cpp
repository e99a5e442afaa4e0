/*
 * Loads shader sources, lets the binder edit them, and passes them to a backend bridge made by the
 * render context. A failed load leaves neither bridge nor context behind, so it can be tried
 * again.
 */
#include "engine/gpu/Program.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"

#include <stdexcept>

namespace gpu {

void ProgramBridge::destroy(std::shared_ptr<ProgramBridge>& bridge)
{
    if (bridge) {
        bridge->destroy();
    }
    bridge.reset();
}

// Program.

bool Program::load(RenderContext& context, const std::string& vertex, const std::string& fragment, Binder& binder)
{
    return load(context, vertex, std::string(), fragment, binder);
}

bool Program::load(RenderContext& context, const std::string& vertex, const std::string& middle,
                   const std::string& fragment, Binder& binder)
{
    // An existing bridge counts as loaded, so the new file names are ignored until destroy is
    // called.
    if (bridge_) {
        return true;
    }
    context_ = &context;
    std::string vertexSource = loadShader(vertex);
    const std::string middleSource = middle.empty() ? std::string() : loadShader(middle);
    std::string fragmentSource = loadShader(fragment);
    // Checked before a bridge is made, so bad sources cost no backend object. The middle source
    // may be empty and is not shown to preprocess.
    if (vertexSource.empty() || fragmentSource.empty() || !binder.preprocess(vertexSource, fragmentSource)) {
        ProgramBridge::destroy(bridge_);
        context_ = nullptr;
        return false;
    }
    bridge_ = context.createProgramInstance();
    if (!bridge_ || !bridge_->loadSource(vertexSource, middleSource, fragmentSource, binder)) {
        ProgramBridge::destroy(bridge_);
        context_ = nullptr;
        return false;
    }
    return true;
}

void Program::destroy()
{
    ProgramBridge::destroy(bridge_);
}

bool Program::use()
{
    return context_ && bridge_ && context_->useProgram(*bridge_);
}

} // namespace gpu
