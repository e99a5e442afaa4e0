/*
 * Checks shader building, uniform setting and image composition against the real bundle and a live
 * GL context. Shader reports failures through the log, so tests capture log lines and match their
 * text, then ask GL itself what a uniform or binding holds. Every test starts from the fixture,
 * which makes the context current and selects the bundle. The context is shared, so what one test
 * leaves current or bound is still there for the next.
 */
#include "engine/aql/AquarellBundle.h"
#include "engine/aql/Shader.h"
#include "engine/aql/Surface.h"
#include "AquarellTestSupport.h"
#include "platform/foundation/Log.h"

#include <string>
#include <vector>

namespace {

using aql_test::GLTest;

// Collects log lines for as long as it lives. The member order matters: lines is built before the
// capture that writes to it and destroyed after it. The lambda holds this, so the object must stay
// where it was made.
struct Captured {
    std::vector<std::string> lines;
    ns::LogCapture capture{[this](ns::LogLevel, std::string_view line) { lines.emplace_back(line); }};
    bool contains(const std::string& text) const
    {
        for (const std::string& l : lines) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

class ShaderTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Set again for each test, so a test that changes the name cannot affect the next one.
        AquarellBundle::setBundleName(aql_test::kBundle);
    }
};

TEST_F(ShaderTest, BundleIsFoundByItsName)
{
    EXPECT_TRUE(AquarellBundle::findBundle());
    // The checks here do not abort the test, so the right name is restored below even if one
    // fails.
    AquarellBundle::setBundleName("pelloc-extras.bundle/none.bundle");
    EXPECT_FALSE(AquarellBundle::findBundle());
    AquarellBundle::setBundleName(aql_test::kBundle);
}

TEST_F(ShaderTest, MissingFragmentFileLeavesNoProgramAndSettersSayNotInTheProgram)
{
    Captured log;
    aql::Shader shader("Broken");
    shader.bindAttribLocation(0, "aPosition");
    // The vertex file exists and the missing fragment file is compiled as an empty text, so just
    // the fragment compile and the link may complain.
    shader.compileAndLinkFromFiles("GPGPU.vsh", "NoSuchShader.fsh");
    EXPECT_TRUE(log.contains("Fragment shader compile failed Broken, ERROR: "));
    EXPECT_TRUE(log.contains("Shader link failed Broken, ERROR: "));
    EXPECT_FALSE(log.contains("Vertex shader compile failed"));
    EXPECT_EQ(shader.program(), 0u);
    EXPECT_EQ(shader.linkStatus(), 0);
    // Emptied so that the next check can match only what the setter logs.
    log.lines.clear();
    shader.setUniformFloat("u_Evap", 1.0f);
    EXPECT_TRUE(log.contains("Error: Uniform attribute u_Evap is not in the program Broken"));
}

TEST_F(ShaderTest, SettersCheckTheUniformType)
{
    aql::Shader shader("Prop");
    shader.compileAndLinkFromFiles("GPGPU.vsh", "LBM2-prop.fsh");
    ASSERT_NE(shader.program(), 0u);
    // Uniform setters write to the current program, so it must be in use first.
    shader.use();
    Captured log;
    // A sampler takes an int; a vec2 does not take one float.
    shader.setUniformInt("s_block", 3);
    EXPECT_TRUE(log.lines.empty());
    // Starts at -1 so that a query that wrote nothing could not pass for the expected 3.
    GLint unit = -1;
    glGetUniformiv(shader.program(), glGetUniformLocation(shader.program(), "s_block"), &unit);
    EXPECT_EQ(unit, 3);

    shader.setUniformFloat("u_texel2FragCoord", 0.5f);
    EXPECT_TRUE(log.contains("Error: Uniform attribute u_texel2FragCoord in the program Prop is not of type GL_FLOAT"));
    // Uniforms are 0 after a link. Reading back 0 rather than 0.5 shows that the setter refused,
    // and the -1 start shows that GL did write the value.
    GLfloat value[2] = {-1, -1};
    glGetUniformfv(shader.program(), glGetUniformLocation(shader.program(), "u_texel2FragCoord"), value);
    EXPECT_EQ(value[0], 0.0f);
    log.lines.clear();
    shader.setUniformFloat("u_Evap_b", 1, 2, 3, 4);
    EXPECT_TRUE(log.contains("is not of type GL_FLOAT_VEC4"));
    log.lines.clear();
    // The temporary vector lives until the end of the statement, so the pointer is valid
    // throughout the call.
    shader.setUniformMatrix4f("u_Evap_b", std::vector<float>(16, 0).data());
    EXPECT_TRUE(log.contains("Error: Uniform attribute u_Evap_b in the program Prop is not of type"));
    // A program deleted while current stays the context's: the next test of the program would find it there.
    shader.unuse();
}

TEST_F(ShaderTest, UseRemembersOnlyAnotherProgram)
{
    aql::Shader a("A"), b("B");
    a.compileAndLinkFromFiles("GPGPU.vsh", "LBM1-collide.fsh");
    b.compileAndLinkFromFiles("GPGPU.vsh", "LBM2-velDen.fsh");
    // B is made current directly through GL, as foreign code would do, so that a.use() has another
    // program to remember.
    glUseProgram(b.program());
    a.use();
    a.use(); // already current: still remembers B
    a.unuse();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), b.program());
    // Both shaders go out of scope next, so neither may stay current.
    glUseProgram(0);
}

TEST_F(ShaderTest, EveryProgramOfTheBundleLinks)
{
    Captured log;
    for (const char* file : {"Draw.fsh", "Stamp_water.fsh", "Stamp_pigment.fsh", "LBM1-collide.fsh", "LBM2-prop.fsh",
                             "LBM2-velDen.fsh", "InkFlow.fsh", "InkDry.fsh", "Paper.fsh"}) {
        aql::Shader shader(file);
        // Attribute 0 is where Model::draw supplies the quad's corners.
        shader.bindAttribLocation(0, "aPosition");
        shader.compileAndLinkFromFiles("GPGPU.vsh", file);
        EXPECT_NE(shader.program(), 0u) << file;
        EXPECT_TRUE(shader.hasUniform("u_mvp")) << file;
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(ShaderTest, ComposedChannelsComeFromTheNamedImagesAndBytes)
{
    const std::vector<std::string> images = {"fibers.png", "alum_1024x768.png", "felt.png"};
    // Red, blue and alpha each take the first byte of a different image. Image -1 feeds green,
    // which must stay 0 everywhere.
    const std::vector<std::uint8_t> rgba = aql::Surface::composePixelsFromImages(
        GL_RGBA, GL_UNSIGNED_BYTE, images, {{0, 0}, {-1, 0}, {1, 0}, {2, 0}}, 64, 48);
    ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
    // It is enough that each fed channel is non-zero somewhere, since the pictures may have black
    // areas.
    bool red = false, blue = false, alpha = false;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_EQ(rgba[i + 1], 0);
        red |= rgba[i] != 0;
        blue |= rgba[i + 2] != 0;
        alpha |= rgba[i + 3] != 0;
    }
    EXPECT_TRUE(red && blue && alpha);

    // Counts and types follow the format; a missing image reads as zeros; floats are bytes / 255.
    const std::vector<std::uint8_t> floats = aql::Surface::composePixelsFromImages(
        GL_LUMINANCE_ALPHA, GL_FLOAT, {"felt.png", "missing.png"}, {{0, 0}, {1, 0}}, 8, 4);
    // 8 x 4 pixels, two channels, four bytes per float: 256 bytes.
    ASSERT_EQ(floats.size(), 8u * 4u * 2u * 4u);
    const std::vector<std::uint8_t> bytes = aql::Surface::composePixelsFromImages(
        GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, {"felt.png", "missing.png"}, {{0, 0}, {1, 0}}, 8, 4);
    const float* f = reinterpret_cast<const float*>(floats.data());
    // The byte result has one element per channel, so index i names the same value in both arrays.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_FLOAT_EQ(f[i], float(bytes[i]) / 255.0f);
    }
    // Odd elements are the second channel, which comes from the missing image.
    for (std::size_t i = 1; i < bytes.size(); i += 2) {
        EXPECT_EQ(bytes[i], 0);
    }
    const std::vector<std::uint8_t> halves = aql::Surface::composePixelsFromImages(
        GL_RGB, GL_HALF_FLOAT_OES, {"checker.png"}, {{0, 0}, {0, 1}, {0, 2}}, 64, 64);
    ASSERT_EQ(halves.size(), 64u * 64u * 3u * 2u);
    const std::uint16_t* h = reinterpret_cast<const std::uint16_t*>(halves.data());
    // 0x3c00 is 1.0 as a half float: exponent 15, the bias, and mantissa 0. It is what byte 255
    // turns into.
    for (std::size_t i = 0; i < 64u * 64u * 3u; ++i) {
        EXPECT_TRUE(h[i] == 0 || h[i] == 0x3c00) << h[i]; // checker squares are 0 or 255
    }
    // An unsupported format has zero channels, so the result is empty whatever the size.
    EXPECT_TRUE(aql::Surface::composePixelsFromImages(0x1234, GL_UNSIGNED_BYTE, images, {{0, 0}}, 4, 4).empty());
}

TEST_F(ShaderTest, HalfFloatSurfacesAreRenderTargets)
{
    aql::Surface s(8, 8, GL_RGBA, GL_HALF_FLOAT_OES, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // A fixed-point target would clamp the last three values to 0..1. All four are exact in half
    // precision, so no rounding blurs the comparison.
    s.clear(0.25f, 1.5f, -2.0f, 3.0f);
    const std::vector<float> pixels = aql_test::readFloats(s);
    EXPECT_FLOAT_EQ(pixels[0], 0.25f);
    EXPECT_FLOAT_EQ(pixels[1], 1.5f);
    EXPECT_FLOAT_EQ(pixels[2], -2.0f);
    EXPECT_FLOAT_EQ(pixels[3], 3.0f);
    // A surface has no destructor that frees GL names, so the test deletes them. Deleting the
    // framebuffer that clear left bound returns the binding to 0.
    s.release();
}

} // namespace
