#pragma once

namespace gles {

// The process's one EGL display is headless unless a program that shows a window asks, before the first context is
// made, for it to be the window system's: the engine's contexts then live on the display the window's surface is
// made on, and one GL stack serves both. The X display is the default one ($DISPLAY), on a connection of EGL's own.
// The EGLDisplay on success; null when a context was made already, or the X display offers no ES 3 config for the
// engine (the display stays headless then, as if never asked).
[[nodiscard]] void* useX11Display();

} // namespace gles
