/*
 * Gives GL tests a context of their own and small helpers to make, clear, draw and read back
 * textures. The helpers need a current context and report trouble as non-fatal test failures, if
 * at all, so a test runs on after one. They do not save the caller's bindings: framebuffers go
 * back to 0, and sampleTexture also changes the viewport, program and active texture unit.
 * Textures from makeTexture belong to the caller.
 */
#pragma once

#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/gl/PixelReadback.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace gles::test {

// A fresh context of its own share group, current on the test's thread for the test's length.
class GLTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests can use the context unchecked.
    void SetUp() override
    {
        context = Context::create();
        ASSERT_TRUE(context);
        ASSERT_TRUE(Context::setCurrentContext(context));
    }
    // Lets go of the thread's hold on the context, so that the fixture's pointer does not leave it
    // current for the next test.
    void TearDown() override { Context::setCurrentContext(nullptr); }

    std::shared_ptr<Context> context;
};

using Pixel = std::array<std::uint8_t, 4>;

// An RGBA8 texture with nearest filtering, filled with `rgba` (tightly packed) or undefined.
inline GLuint makeTexture(int width, int height, const void* rgba = nullptr)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Clears the whole of `texture` to a colour through a framebuffer made for it.
inline void clearTexture(GLuint texture, float r, float g, float b, float a)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(r, g, b, a);
    // Clearing ignores the viewport, so none has to be set for the texture's size.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

// A compile error fails the test and prints the source, yet the shader is still returned for the
// caller to attach and delete.
inline GLuint compileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << source;
    return shader;
}

// Renders `texture` over a width×height target (texture v = 0 on framebuffer row 0, nearest sampling
// of `level`) and reads the target back as RGBA, row 0 first.
inline std::vector<Pixel> sampleTexture(GLuint texture, int width, int height, float level = 0)
{
    // Needs no vertex data: IDs 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1). ID 2, for
    // one, has low bit 0 and 2 >> 1 = 1, so its uv is (0,1) and its position (-1,1). The #version
    // line must come first, so it follows the opening quote directly.
    static const char* vertexSource = R"(#version 300 es
        out vec2 uv;
        void main() {
            vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
            uv = corner;
            gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
        })";
    static const char* fragmentSource = R"(#version 300 es
        precision mediump float;
        uniform sampler2D image;
        uniform float level;
        in vec2 uv;
        out vec4 color;
        void main() { color = textureLod(image, uv, level); })";
    GLuint program = glCreateProgram();
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);

    GLuint target = makeTexture(width, height);
    GLuint framebuffer = 0, vertexArray = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, width, height);
    // A new vertex array has no attributes enabled, so arrays set up by earlier code cannot
    // disturb the draw.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Filters are stored in the texture object itself, so they are saved here and put back after
    // the draw; otherwise sampling would change the texture under test.
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    // Without a mipmap filter GL reads just the base level, whatever `level` says. At level 0
    // plain nearest also works for textures that have no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, level > 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1f(glGetUniformLocation(program, "level"), level);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);

    std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
    EXPECT_TRUE(readPixels(0, 0, width, height, PixelOrder::RGBA, pixels.data(), static_cast<size_t>(width) * 4));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &target);
    // The program is still in use, so GL only marks it and frees it once another one takes its
    // place.
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    return pixels;
}

} // namespace gles::test
