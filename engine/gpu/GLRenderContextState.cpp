/*
 * Saves the scissor switch, or the colour attachment together with its viewport, and puts back
 * just the parts whose flag was set. Saving must come before the caller changes that state.
 */
#include "engine/gpu/GLRenderContextState.h"

#include "engine/gpu/GLRenderContext.h"
#include "platform/gl/GL.h"

namespace gpu {

void GLRenderContextState::saveScissor()
{
    flags_ |= 1;
    scissor_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

void GLRenderContextState::saveColorBuffer()
{
    flags_ |= 2;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    colorAttachment_ = GLuint(name);
    glGetIntegerv(GL_VIEWPORT, viewport_);
}

void GLRenderContextState::restore()
{
    if (flags_ & 1) {
        if (scissor_) {
            context_->enableScissor();
        } else {
            context_->disableScissor();
        }
    }
    if (flags_ & 2) {
        // Acts on whichever framebuffer is bound now, attaching level 0 of the saved name.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorAttachment_, 0);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
}

} // namespace gpu
