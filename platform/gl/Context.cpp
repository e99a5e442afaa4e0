/*
 * Creates EGL contexts in share groups and tracks, per thread, which one is current. A group owns
 * a base context that its members are created against, and members hold the group by shared
 * pointer, so the base outlives them. A thread-local record holds the current context and unbinds
 * it at thread exit.
 */
#include "platform/gl/Context.h"

#include "platform/gl/EglDisplay.h"

namespace gles {
namespace {

EGLContext createEglContext(EGLContext shareWith)
{
    const EglDisplay& egl = eglDisplay();
    if (egl.display == EGL_NO_DISPLAY)
        return EGL_NO_CONTEXT;
    // The bound API is per thread; contexts may be made on any thread.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return EGL_NO_CONTEXT;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    return eglCreateContext(egl.display, egl.config, shareWith, attributes);
}

// The calling thread's current context, kept alive while it is current.
struct CurrentContext {
    std::shared_ptr<Context> context;
    ~CurrentContext()
    {
        // Unbinding comes first, because EGL puts off destroying a context that is still current;
        // the thread's EGL state is released last.
        if (context) {
            eglMakeCurrent(eglDisplay().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            context.reset();
            eglReleaseThread();
        }
    }
};

thread_local CurrentContext tCurrent;

} // namespace

Context::Context(std::shared_ptr<ShareGroup> group, void* handle) : group_(std::move(group)), handle_(handle) {}

// group_ is released after this body, so the base context is destroyed after its member.
Context::~Context()
{
    eglDestroyContext(eglDisplay().display, static_cast<EGLContext>(handle_));
}

ShareGroup::~ShareGroup()
{
    eglDestroyContext(eglDisplay().display, static_cast<EGLContext>(base_));
}

std::shared_ptr<Context> Context::create()
{
    EGLContext base = createEglContext(EGL_NO_CONTEXT);
    if (base == EGL_NO_CONTEXT)
        return nullptr;
    // If the second context cannot be made, the temporary group is the last owner and destroys the
    // base.
    return create(std::shared_ptr<ShareGroup>(new ShareGroup(base)));
}

std::shared_ptr<Context> Context::create(const std::shared_ptr<ShareGroup>& group)
{
    if (!group)
        return nullptr;
    EGLContext handle = createEglContext(static_cast<EGLContext>(group->base_));
    if (handle == EGL_NO_CONTEXT)
        return nullptr;
    return std::shared_ptr<Context>(new Context(group, handle));
}

bool Context::setCurrentContext(const std::shared_ptr<Context>& context)
{
    if (context == tCurrent.context)
        return true;
    EGLContext handle = context ? static_cast<EGLContext>(context->handle_) : EGL_NO_CONTEXT;
    const EglDisplay& egl = eglDisplay();
    if (egl.display == EGL_NO_DISPLAY)
        return !context;
    if (!eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, handle))
        return false;
    // Recorded only once EGL has agreed, so a refusal leaves the old record. The assignment may
    // destroy the previous context, which is no longer current by now.
    tCurrent.context = context;
    return true;
}

std::shared_ptr<Context> Context::currentContext()
{
    return tCurrent.context;
}

} // namespace gles
