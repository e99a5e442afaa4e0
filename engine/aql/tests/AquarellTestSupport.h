/*
 * Gives the GL tests a shared context, a fixture that makes it current, and ways to read results
 * back as numbers. Test classes derive from the fixture and call its SetUp before any GL work of
 * their own. Float readback with channel sums serves the simulation's surfaces, while the byte
 * layer stands for the caller's texture that paint dries into.
 */
#pragma once

#include "engine/aql/Aquarell2.h"
#include "engine/aql/IAquarell2.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace aql_test {

inline const char* kBundle = "pelloc-extras.bundle/aquarell.bundle";

// One context for the whole binary: the simulation builds its programs once per share group.
inline std::shared_ptr<gles::Context>& sharedContext()
{
    // Created at the first call and kept until the program exits, so programs and textures outlive
    // a single test.
    static std::shared_ptr<gles::Context> context = gles::Context::create();
    return context;
}

class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bundle names such as kBundle are resolved below this directory, so it has to be set
        // before a test looks for a bundle.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ASSERT_TRUE(sharedContext());
        ASSERT_TRUE(gles::Context::setCurrentContext(sharedContext()));
    }
};

// RGBA floats of a surface, row 0 first.
inline std::vector<float> readFloats(const aql::Surface& surface)
{
    // The caller's framebuffer binding is put back, so a readback can sit between two passes.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    // Four floats per pixel whatever the surface's own format, since the read asks for RGBA.
    std::vector<float> pixels(std::size_t(surface.width) * std::size_t(surface.height) * 4);
    glReadPixels(0, 0, surface.width, surface.height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    return pixels;
}

inline double channelSum(const std::vector<float>& pixels, int channel)
{
    double sum = 0;
    // Channel 2 takes elements 2, 6, 10 and so on. The channel must be 0 to 3.
    for (std::size_t i = std::size_t(channel); i < pixels.size(); i += 4) {
        sum += pixels[i];
    }
    return sum;
}

// An RGBA8 texture of its own, transparent, as a layer to dry into.
struct Layer {
    unsigned texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    // If given, pixels must hold w * h * 4 bytes.
    Layer(int w, int h, const std::vector<std::uint8_t>* pixels = nullptr) : width(w), height(h)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels ? pixels->data() : nullptr);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Storage allocated without data has undefined contents, so transparency has to be written
        // explicitly.
        if (!pixels) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Needs the context still current. Layers are passed by reference, because a copy's destructor
    // would delete the same names.
    ~Layer()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    // Leaves framebuffer 0 bound, unlike readFloats, which restores the binding.
    std::vector<std::uint8_t> read() const
    {
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }
};

} // namespace aql_test
