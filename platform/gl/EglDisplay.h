#pragma once

// Internal to platform/gl: the process's one EGL display. EGL's X11 types stay out of every header.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace gles {

struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr; // EGL_NO_CONFIG_KHR when no pbuffer-capable ES 3 config exists
};

// Initialised on first use; display is EGL_NO_DISPLAY when no headless display can be opened.
const EglDisplay& eglDisplay();

} // namespace gles
