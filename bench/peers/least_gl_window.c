/* The least GL ES program that shows an X window: EGL on the window system, one 1024 x 768 picture uploaded,
 * drawn over the window and swapped, over and over. Prints the median and the tenth slowest of the frame, the
 * upload with the draw, and the swap alone, in milliseconds. The floor the desktop host's frames are measured
 * against. Usage: least_gl_window [FRAMES] */
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Opens an X window, builds an EGL ES 3 context on it, and runs a fixed number of frames, each
   filling the picture, uploading it, drawing one textured quad and swapping. Three clock readings
   per frame feed three arrays, which are sorted and printed after the loop, so no printing falls
   inside a measured frame. These sizes serve the window, the texture and the picture alike, so one
   texel covers one pixel while the window keeps the size asked for. */
enum { kWidth = 1024, kHeight = 768 };

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int ascending(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    /* Subtracting and converting to int would turn 1.2 - 1.7 into 0 and call the two equal, so the
       result is built from comparisons. */
    return x < y ? -1 : x > y;
}

static void report(const char* name, double* ms, int n)
{
    /* Sorts the caller's array in place, losing the frame order. With n = 200 the figures are
       ms[100] and ms[180]; with n = 10 they are ms[5] and ms[9]. */
    qsort(ms, (size_t)n, sizeof *ms, ascending);
    printf("%s: median %.3f ms, p90 %.3f ms\n", name, ms[n / 2], ms[n * 9 / 10]);
}

static GLuint shader(GLenum kind, const char* source)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, NULL);
    glCompileShader(s);
    return s;
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? atoi(argv[1]) : 200;
    /* atoi gives 0 for text that is no number, so that ends here too. */
    if (frames < 10)
        return 2;
    Display* x = XOpenDisplay(NULL);
    if (!x) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kWidth, kHeight, 0, 0, 0);
    XStoreName(x, window, "least GL window");
    XMapWindow(x, window);
    /* Sends the queued requests and waits for the server to process them, so the window exists
       there before EGL is given it. */
    XSync(x, False);

    EGLDisplay display = eglGetDisplay((EGLNativeDisplayType)x);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        fprintf(stderr, "no EGL\n");
        return 1;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint found = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found < 1) {
        fprintf(stderr, "no config\n");
        return 1;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    EGLSurface surface = eglCreateWindowSurface(display, config, (EGLNativeWindowType)window, NULL);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
        fprintf(stderr, "no context or surface\n");
        return 1;
    }
    /* Acts on the current surface, so it follows eglMakeCurrent. With an interval of 1 the swap
       times would include the wait for the screen's refresh. */
    eglSwapInterval(display, 0);

    /* The corners come from the vertex number, so no buffer is needed: 0 to 3 give k = (0,0),
       (1,0), (0,1), (1,1). Flipping y puts the picture's first row on top: vertex 2 lands at (-1,
       1) with c = (0, 0). */
    const char* vertex = "#version 300 es\n"
                         "out vec2 c;\n"
                         "void main() { vec2 k = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));\n"
                         "  c = vec2(k.x, 1.0 - k.y); gl_Position = vec4(k * 2.0 - 1.0, 0.0, 1.0); }\n";
    const char* fragment = "#version 300 es\nprecision mediump float;\nuniform sampler2D p;\nin vec2 c;\n"
                           "out vec4 o;\nvoid main() { o = vec4(texture(p, c).rgb, 1.0); }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    glUseProgram(program);
    GLuint texture, vertices;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    /* The default minifying filter wants mipmaps; with level 0 alone the texture would be
       incomplete. */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vertices);
    glBindVertexArray(vertices);
    unsigned char* picture = malloc((size_t)kWidth * kHeight * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);

    double* frame = malloc(sizeof(double) * (size_t)frames);
    double* draw = malloc(sizeof(double) * (size_t)frames);
    double* swap = malloc(sizeof(double) * (size_t)frames);
    for (int i = 0; i < frames; ++i) {
        /* Filled before t0, so the fill is not timed. The byte changes with each frame and wraps
           after 255. */
        memset(picture, i & 0xff, (size_t)kWidth * kHeight * 4);
        const double t0 = seconds();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        /* Nothing waits for the GPU here, so work still queued can be paid for in the swap. */
        const double t1 = seconds();
        eglSwapBuffers(display, surface);
        const double t2 = seconds();
        frame[i] = (t2 - t0) * 1e3, draw[i] = (t1 - t0) * 1e3, swap[i] = (t2 - t1) * 1e3;
    }
    report("frame", frame, frames);
    report("upload and draw", draw, frames);
    report("swap", swap, frames);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    eglTerminate(display);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    free(picture), free(frame), free(draw), free(swap);
    return 0;
}
