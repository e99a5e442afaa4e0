// A full-surface blit of one texture into another through a textured quad, the compositing step of
// every frame, at the size of a large tablet screen.
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Draws one texture over another of the same size through a framebuffer object, timing each draw
// until the GPU has finished it. All the setup, from context to vertex layout, happens once before
// the loop and stays bound, so an iteration holds only the draw and the wait. A context,
// framebuffer or program that cannot be had marks the benchmark as skipped with an error.
constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

const char* kVertexSource = R"(
attribute vec2 position;
attribute vec2 texcoord;
varying vec2 uv;
void main() {
    uv = texcoord;
    gl_Position = vec4(position, 0.0, 1.0);
})";

const char* kFragmentSource = R"(
precision mediump float;
uniform sampler2D image;
varying vec2 uv;
void main() { gl_FragColor = texture2D(image, uv); })";

GLuint compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    // The status is not read here: a shader that fails to compile makes the link fail, and that is
    // checked.
    glCompileShader(shader);
    return shader;
}

GLuint makeTexture(const void* pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 exists, so a filter without mipmaps is needed for a complete texture. Clamping
    // matters as well, since 1536 is no power of two and plain ES 2 does not repeat such sizes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

void BM_TexturedQuadBlit(benchmark::State& state)
{
    auto context = gles::Context::create();
    if (!context || !gles::Context::setCurrentContext(context)) {
        state.SkipWithError("no GL context");
        return;
    }

    std::vector<std::uint8_t> pattern(static_cast<size_t>(kWidth) * kHeight * 4);
    // The second term shifts the pattern by one every 4096 bytes, half a row, so neighbouring rows
    // differ: byte 0 is 0 and byte 4096 is 1.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 31 + i / 4096);
    GLuint source = makeTexture(pattern.data());
    GLuint target = makeTexture(nullptr);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        state.SkipWithError("incomplete framebuffer");
        return;
    }
    glViewport(0, 0, kWidth, kHeight);

    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource), fs = compile(GL_FRAGMENT_SHADER, kFragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at the next link, so they are bound before it; the vertex
    // pointers below rely on 0 and 1.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texcoord");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        state.SkipWithError("blit program does not link");
        return;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);

    // Four corners of a strip, each x, y, u, v: 16 bytes a vertex, with the texture coordinates 8
    // bytes in.
    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glActiveTexture(GL_TEXTURE0);
    // makeTexture left the target bound. Sampling it while it is the framebuffer's attachment
    // would be a feedback loop, so the source is bound again.
    glBindTexture(GL_TEXTURE_2D, source);
    glEnable(GL_BLEND);
    // Source-over for premultiplied colour; the target is read as well as written.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish(); // the time of the GPU's work, not of queueing it
    }
    // An item is a pixel: 3,145,728 for each blit.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);

    // The names belong to the current context, so they are deleted before it is let go.
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &target);
    gles::Context::setCurrentContext(nullptr);
}
// llvmpipe renders on threads of its own, so the rate is per wall-clock second.
BENCHMARK(BM_TexturedQuadBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
