// The shaders of core.bundle compile as GLSL ES 1.00, link with the engine's attribute locations and
// draw what the compositing and stroke passes expect of them.
#include "platform/gl/GL.h"
#include "platform/gl/Matrix4.h"
#include "platform/gl/PixelReadback.h"

#include "GLTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace gles::test {
namespace {

// Gives an empty string when the file cannot be opened; compileResource reports that.
std::string readResource(const std::string& name)
{
    std::ifstream in(std::string(PELLOC_SOURCE_DIR) + "/resources/core.bundle/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Failures are recorded without stopping, since gtest's ASSERT macros cannot be used in a function
// that returns a value. The shader name comes back even if compilation failed, and the link check
// in draw() then fails as well.
GLuint compileResource(GLenum kind, const std::string& name)
{
    const std::string source = readResource(name);
    EXPECT_FALSE(source.empty()) << name;
    // As the engine hands sources over: an empty prefix, then the file.
    const char* strings[] = {"", source.c_str()};
    GLuint shader = glCreateShader(kind);
    // Null lengths mean that both strings end at their terminating zero; GL compiles them as one
    // text.
    glShaderSource(shader, 2, strings, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that it prints as an empty string if GL writes no log.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << name << ": " << log;
    }
    return shader;
}

// Each draw() builds and deletes its own program, target and framebuffer. What differs between
// tests, uniforms and blending, comes in through the `setUp` callback.
class CoreShaderTest : public GLTest {
protected:
    // Links the pair with "xy" at 1 and "uv" at 2, draws `quad` (x, y, u, v per vertex, a strip) with
    // `texture` on unit 0 into a width×height target cleared to `background`, and reads it back.
    std::vector<Pixel> draw(const std::string& base, GLuint texture, int width, int height,
                            const std::vector<float>& quad, Pixel background,
                            const std::function<void(GLuint program)>& setUp)
    {
        GLuint program = glCreateProgram();
        GLuint vs = compileResource(GL_VERTEX_SHADER, base + ".vsh");
        GLuint fs = compileResource(GL_FRAGMENT_SHADER, base + ".fsh");
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute locations take effect at link time, so they have to be set before
        // glLinkProgram.
        glBindAttribLocation(program, 1, "xy");
        glBindAttribLocation(program, 2, "uv");
        glLinkProgram(program);
        // Only marks the shaders: they stay attached and go when the program is deleted.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked) << base;

        GLuint target = makeTexture(width, height);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glViewport(0, 0, width, height);
        glClearColor(background[0] / 255.f, background[1] / 255.f, background[2] / 255.f, background[3] / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);

        glActiveTexture(GL_TEXTURE0);
        // Comes after makeTexture for the target, which leaves texture binding 0 behind. A
        // `texture` of 0 suits shaders that sample nothing.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUseProgram(program);
        // Runs once the program is in use, because glUniform calls write to the current program.
        setUp(program);
        // A vertex is four floats, 16 bytes, with uv starting two floats in. The pointers lead
        // straight into `quad`, so no array buffer may be bound and the vector must live until the
        // draw.
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_TRUE, 16, quad.data());
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_TRUE, 16, quad.data() + 2);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(2);
        // `setUp` may have switched blending on; the next draw() in the same test has to start
        // without it.
        glDisable(GL_BLEND);

        std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
        EXPECT_TRUE(readPixels(0, 0, width, height, PixelOrder::RGBA, pixels.data(), static_cast<size_t>(width) * 4));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteProgram(program);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
        return pixels;
    }

    // The program must be current. A misspelt name gives location -1, which GL ignores silently,
    // so the mistake shows up only in the pixels.
    static void setMatrix(GLuint program, const char* name, const Matrix4& m)
    {
        glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.data());
    }

    // The whole viewport, texture v = 0 at the bottom.
    const std::vector<float> fullQuad = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
};

// Target and texture are both 2×2, so each pixel centre falls on a texel centre (0.25 or 0.75) and
// nearest sampling returns exact values. That allows a comparison without tolerance.
TEST_F(CoreShaderTest, BlitCopiesTexelsThroughTheTransform)
{
    const Pixel source[4] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}};
    GLuint texture = makeTexture(2, 2, source);
    auto pixels = draw("blit", texture, 2, 2, fullQuad, {0, 0, 0, 0}, [&](GLuint program) {
        setMatrix(program, "transform", Matrix4::identity());
        glUniform1i(glGetUniformLocation(program, "texture"), 0);
    });
    EXPECT_EQ(pixels, std::vector<Pixel>(source, source + 4));

    // A vertical mirror in the transform flips the rows.
    pixels = draw("blit", texture, 2, 2, fullQuad, {0, 0, 0, 0}, [&](GLuint program) {
        // The corner with v = 0 moves from y = -1 to y = 1, so texture row 0 lands on framebuffer
        // row 1 and the read, bottom row first, starts with source[2].
        setMatrix(program, "transform", Matrix4::scale(1, -1, 1));
        glUniform1i(glGetUniformLocation(program, "texture"), 0);
    });
    EXPECT_EQ(pixels, (std::vector<Pixel>{source[2], source[3], source[0], source[1]}));
    glDeleteTextures(1, &texture);
}

// At alpha 0.5 the shader should give (100, 50, 25, 127.5). The blend adds the background times 1
// - 0.5, (0, 0, 50, 127.5), which makes (100, 50, 75, 255).
TEST_F(CoreShaderTest, BlendScalesPremultipliedPixelsByAlphaForSourceOver)
{
    const Pixel source = {200, 100, 50, 255};
    GLuint texture = makeTexture(1, 1, &source);
    auto pixels = draw("blend", texture, 1, 1, fullQuad, {0, 0, 100, 255}, [&](GLuint program) {
        setMatrix(program, "transform", Matrix4::identity());
        glUniform1i(glGetUniformLocation(program, "texture"), 0);
        glUniform1f(glGetUniformLocation(program, "alpha"), 0.5f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    });
    // Half the source over the background's other half.
    const Pixel expected = {100, 50, 75, 255};
    // Halves such as 127.5 may round either way, hence the tolerance of 1.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(pixels[0][c], expected[c], 1) << "channel " << c;
    glDeleteTextures(1, &texture);
}

TEST_F(CoreShaderTest, StrokeFillsWhatTheModelViewMatrixPlacesWithTheColour)
{
    // Artwork units 0..4 across the viewport; the quad covers the left half only.
    const std::vector<float> leftHalf = {0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0, 0, 2, 4, 0, 0};
    // No texture is bound, and the quad's uv are all zero.
    auto pixels = draw("stroke", 0, 4, 1, leftHalf, {0, 0, 0, 0}, [&](GLuint program) {
        // The scale applies first, then the shift: x = 0, 2 and 4 become -1, 0 and 1. The quad
        // therefore ends at the middle of the viewport and covers the centres of columns 0 and 1
        // out of 4.
        setMatrix(program, "modelViewMatrix", Matrix4::translation(-1, -1, 0) * Matrix4::scale(0.5f, 0.5f, 1));
        glUniform4f(glGetUniformLocation(program, "color0"), 0.2f, 0.4f, 0.6f, 0.8f);
        glUniform4f(glGetUniformLocation(program, "color1"), 0.2f, 0.4f, 0.6f, 0);
        glUniform1f(glGetUniformLocation(program, "edgeWidth"), 1);
    });
    // The covered pixels are color0 times 255. color1 differs from it in alpha alone, so any
    // mixing of the two would pull 204 down; the other two pixels keep the background.
    EXPECT_EQ(pixels, (std::vector<Pixel>{{51, 102, 153, 204}, {51, 102, 153, 204}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

} // namespace
} // namespace gles::test
