#pragma once

#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace gles::test {

// A fresh context of its own share group, current on the test's thread for the test's length.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = Context::create();
        ASSERT_TRUE(context);
        ASSERT_TRUE(Context::setCurrentContext(context));
    }
    void TearDown() override { Context::setCurrentContext(nullptr); }

    std::shared_ptr<Context> context;
};

using Pixel = std::array<std::uint8_t, 4>;

// An RGBA8 texture with nearest filtering, filled with `rgba` (tightly packed) or undefined.
inline GLuint makeTexture(int width, int height, const void* rgba = nullptr) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Clears the whole of `texture` to a colour through a framebuffer made for it.
inline void clearTexture(GLuint texture, float r, float g, float b, float a) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

} // namespace gles::test
