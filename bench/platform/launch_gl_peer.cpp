// The launch's peer: the least GL ES program that starts as the program's GL does. It opens the surfaceless EGL
// display, chooses the same configuration, makes an ES 3 context, compiles and links every program the file
// named by its argument holds (those a launch of the program linked), makes one draw into a framebuffer of the
// window's size and reads a pixel back; then it says "Drawn" on its error output, as the program says its
// launch finished, and waits to be stopped.
// With "window" after its sizes it shows that frame instead: an X window of those sizes, mapped and waited for,
// on the window system's EGL display (as the desktop host's window is), the draw made into the window and
// swapped; "Drawn" follows the swap, as the host's first-frame line does.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "launch peer: %s\n", what);
    return 1;
}

// Records "V <length>\n<source>F <length>\n<source>" as the recorder appends them.
std::vector<std::pair<std::string, std::string>> readPrograms(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::string>> programs;
    std::size_t at = 0;
    auto next = [&](char kind, std::string& text) {
        const std::size_t line = all.find('\n', at);
        if (line == std::string::npos || all[at] != kind)
            return false;
        const std::size_t length = std::stoul(all.substr(at + 2, line - at - 2));
        if (line + 1 + length > all.size())
            return false;
        text = all.substr(line + 1, length);
        at = line + 1 + length;
        return true;
    };
    std::string vertex, fragment;
    while (at < all.size() && next('V', vertex) && next('F', fragment))
        programs.emplace_back(vertex, fragment);
    return programs;
}

GLuint compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE ? shader : 0;
}

GLuint link(const std::string& vertex, const std::string& fragment)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE ? program : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool inWindow = argc == 5 && std::string(argv[4]) == "window";
    if (argc != 4 && !inWindow)
        return fail("usage: bench_launch_gl_peer PROGRAMS WIDTH HEIGHT [window]");
    const auto programs = readPrograms(argv[1]);
    const int width = std::stoi(argv[2]), height = std::stoi(argv[3]);
    Display* x = nullptr;
    Window window = 0;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (inWindow) {
        x = XOpenDisplay(nullptr);
        if (!x)
            return fail("no X display");
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
        XStoreName(x, window, "Peer");
        XSelectInput(x, window, StructureNotifyMask);
        XMapWindow(x, window);
        for (XEvent event; XNextEvent(x, &event) == 0 && event.type != MapNotify;) {
        }
        display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x, nullptr);
    } else {
        display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
        return fail("no EGL display");
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 inWindow ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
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
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return fail("no configuration");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    EGLSurface surface = inWindow ? eglCreateWindowSurface(display, config, window, nullptr) : EGL_NO_SURFACE;
    if (inWindow && surface == EGL_NO_SURFACE)
        return fail("no window surface");
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context))
        return fail("no context");

    for (const auto& [vertex, fragment] : programs)
        if (!link(vertex, fragment))
            return fail("a recorded program does not link");

    const GLuint draw = link("#version 300 es\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n",
                             "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                             "void main() { c = vec4(1.0, 0.5, 0.25, 1.0); }\n");
    GLuint texture = 0, framebuffer = 0, buffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (inWindow)
        glBindFramebuffer(GL_FRAMEBUFFER, 0); // the window's own
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glUseProgram(draw);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char pixel[4] = {};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    if (pixel[0] != 255 || pixel[3] != 255)
        return fail("the draw did not land");
    if (inWindow && !eglSwapBuffers(display, surface))
        return fail("the frame was not shown");
    std::fprintf(stderr, "Drawn %zu programs\n", programs.size());
    // Stopped by the bench as the program is.
    pause();
    return 0;
}
