#include "platform/gl/EglDisplay.h"

#include "platform/gl/WindowSystemDisplay.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

EGLDisplay openX11Display()
{
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_KHR_platform_x11"))
        return EGL_NO_DISPLAY;
    // Contexts without a surface are current on the engine's threads, which this display must allow.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return EGL_NO_DISPLAY;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

enum class Platform { Headless, X11 };

EglDisplay* makeDisplay(Platform platform)
{
    auto* result = new EglDisplay;
    result->display = platform == Platform::X11 ? openX11Display() : openDisplay();
    if (result->display == EGL_NO_DISPLAY)
        return result;
    // A display without what the engine needs is let go, so that asking for a window's display can be declined.
    const auto unusable = [&] {
        eglTerminate(result->display);
        result->display = EGL_NO_DISPLAY;
        return result;
    };
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return unusable();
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
        return unusable();
    return result;
}

// Made once, on first use or when a window asks; never torn down: contexts may be released by thread-exit and static
// destructors in any order.
std::atomic<const EglDisplay*> gDisplay{nullptr};
std::mutex gMaking; // guards making gDisplay, which is set once

} // namespace

const EglDisplay& eglDisplay()
{
    if (const EglDisplay* made = gDisplay.load(std::memory_order_acquire))
        return *made;
    std::lock_guard lock(gMaking);
    if (!gDisplay.load(std::memory_order_relaxed))
        gDisplay.store(makeDisplay(Platform::Headless), std::memory_order_release);
    return *gDisplay.load(std::memory_order_relaxed);
}

void* useX11Display()
{
    std::lock_guard lock(gMaking);
    if (gDisplay.load(std::memory_order_relaxed))
        return nullptr;
    EglDisplay* made = makeDisplay(Platform::X11);
    if (made->display == EGL_NO_DISPLAY) {
        delete made;
        return nullptr;
    }
    gDisplay.store(made, std::memory_order_release);
    return made->display;
}

} // namespace gles
