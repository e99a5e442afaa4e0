#include "platform/gl/EglDisplay.h"

#include <cstdlib>
#include <cstring>

namespace gles {
namespace {

bool hasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

EGLDisplay openDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    // Older stacks: the default display, which Mesa serves headless when told so; a platform the user
    // chose stays.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

EglDisplay* makeDisplay()
{
    auto* result = new EglDisplay;
    result->display = openDisplay();
    if (result->display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) {
        result->display = EGL_NO_DISPLAY;
        return result;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES3_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    EGLConfig config = nullptr;
    if (eglChooseConfig(result->display, attributes, &config, 1, &count) && count > 0)
        result->config = config;
    else if (hasExtension(eglQueryString(result->display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
        result->config = EGL_NO_CONFIG_KHR;
    else
        result->display = EGL_NO_DISPLAY;
    return result;
}

} // namespace

const EglDisplay& eglDisplay()
{
    // Never torn down: contexts may be released by thread-exit and static destructors in any order.
    static const EglDisplay* display = makeDisplay();
    return *display;
}

} // namespace gles
