// The SDL functions the program calls, each forwarding to SDL's own, which is opened at the first of them. Only the
// program links these (its tests link SDL itself), so that its start does not load SDL's tree of libraries.
#include "platform/host/SdlOnDemand.h"

#include "platform/foundation/OnDemandLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

ns::OnDemandLibrary& sdl()
{
    static ns::OnDemandLibrary library("libSDL2-2.0.so.0");
    return library;
}

// Calls SDL's function of `name`, found once; `Declared` is the forwarder of that name, which gives its type.
template <auto Declared, class... Arguments> decltype(auto) forward(const char* name, Arguments... arguments)
{
    static const auto found = reinterpret_cast<decltype(Declared)>(sdl().symbol(name));
    return found(arguments...);
}

// The functions forwarded below, looked up where SDL is opened ahead: a lookup at a first call takes the loader's
// lock, which the loads after SDL's hold meanwhile. One missing here is looked up at its first call.
constexpr const char* kForwarded[] = {
    "SDL_CreateWindow",
    "SDL_DestroyWindow",
    "SDL_EventState",
    "SDL_GL_CreateContext",
    "SDL_GL_DeleteContext",
    "SDL_GL_GetDrawableSize",
    "SDL_GL_MakeCurrent",
    "SDL_GL_SetAttribute",
    "SDL_GetClipboardText",
    "SDL_GetCurrentVideoDriver",
    "SDL_GetError",
    "SDL_GetModState",
    "SDL_GetTicks",
    "SDL_GetWindowSize",
    "SDL_GetWindowWMInfo",
    "SDL_HasClipboardText",
    "SDL_Init",
    "SDL_IsTextInputActive",
    "SDL_PeepEvents",
    "SDL_PollEvent",
    "SDL_Quit",
    "SDL_SetClipboardText",
    "SDL_SetHint",
    "SDL_SetTextInputRect",
    "SDL_SetWindowMinimumSize",
    "SDL_StartTextInput",
    "SDL_StopTextInput",
    "SDL_free",
};

} // namespace

namespace desktop {
void loadSdlAhead()
{
    sdl().loadAhead(kForwarded);
}
} // namespace desktop

extern "C" {

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    return forward<&SDL_CreateWindow>("SDL_CreateWindow", title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window)
{
    forward<&SDL_DestroyWindow>("SDL_DestroyWindow", window);
}
Uint8 SDL_EventState(Uint32 type, int state)
{
    return forward<&SDL_EventState>("SDL_EventState", type, state);
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window)
{
    return forward<&SDL_GL_CreateContext>("SDL_GL_CreateContext", window);
}
void SDL_GL_DeleteContext(SDL_GLContext context)
{
    forward<&SDL_GL_DeleteContext>("SDL_GL_DeleteContext", context);
}
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h)
{
    forward<&SDL_GL_GetDrawableSize>("SDL_GL_GetDrawableSize", window, w, h);
}
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context)
{
    return forward<&SDL_GL_MakeCurrent>("SDL_GL_MakeCurrent", window, context);
}
int SDL_GL_SetAttribute(SDL_GLattr attr, int value)
{
    return forward<&SDL_GL_SetAttribute>("SDL_GL_SetAttribute", attr, value);
}
char* SDL_GetClipboardText(void)
{
    return forward<&SDL_GetClipboardText>("SDL_GetClipboardText");
}
const char* SDL_GetCurrentVideoDriver(void)
{
    return forward<&SDL_GetCurrentVideoDriver>("SDL_GetCurrentVideoDriver");
}
const char* SDL_GetError(void)
{
    return forward<&SDL_GetError>("SDL_GetError");
}
SDL_Keymod SDL_GetModState(void)
{
    return forward<&SDL_GetModState>("SDL_GetModState");
}
Uint32 SDL_GetTicks(void)
{
    return forward<&SDL_GetTicks>("SDL_GetTicks");
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h)
{
    forward<&SDL_GetWindowSize>("SDL_GetWindowSize", window, w, h);
}
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info)
{
    return forward<&SDL_GetWindowWMInfo>("SDL_GetWindowWMInfo", window, info);
}
SDL_bool SDL_HasClipboardText(void)
{
    return forward<&SDL_HasClipboardText>("SDL_HasClipboardText");
}
int SDL_Init(Uint32 flags)
{
    return forward<&SDL_Init>("SDL_Init", flags);
}
SDL_bool SDL_IsTextInputActive(void)
{
    return forward<&SDL_IsTextInputActive>("SDL_IsTextInputActive");
}
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType)
{
    return forward<&SDL_PeepEvents>("SDL_PeepEvents", events, numevents, action, minType, maxType);
}
int SDL_PollEvent(SDL_Event* event)
{
    return forward<&SDL_PollEvent>("SDL_PollEvent", event);
}
void SDL_Quit(void)
{
    forward<&SDL_Quit>("SDL_Quit");
}
int SDL_SetClipboardText(const char* text)
{
    return forward<&SDL_SetClipboardText>("SDL_SetClipboardText", text);
}
SDL_bool SDL_SetHint(const char* name, const char* value)
{
    return forward<&SDL_SetHint>("SDL_SetHint", name, value);
}
void SDL_SetTextInputRect(const SDL_Rect* rect)
{
    forward<&SDL_SetTextInputRect>("SDL_SetTextInputRect", rect);
}
void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h)
{
    forward<&SDL_SetWindowMinimumSize>("SDL_SetWindowMinimumSize", window, min_w, min_h);
}
void SDL_StartTextInput(void)
{
    forward<&SDL_StartTextInput>("SDL_StartTextInput");
}
void SDL_StopTextInput(void)
{
    forward<&SDL_StopTextInput>("SDL_StopTextInput");
}
void SDL_free(void* mem)
{
    forward<&SDL_free>("SDL_free", mem);
}

} // extern "C"
