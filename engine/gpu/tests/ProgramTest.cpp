/*
 * Loads small GLSL programs from a bundle written to a temporary directory and checks what the
 * load and the bridge report. TestProgram is both the program and the binder it hands to
 * Program::load, so its hooks supply the declarations. The fixture writes the shader files and
 * points the main bundle at them before a test body runs; the tests then compare results with GL's
 * own state.
 */
#include "GPUTestSupport.h"

#include "engine/gpu/GLProgramBridge.h"
#include "engine/gpu/Program.h"
#include "platform/gl/GL.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace gpu::test {
namespace {

const char kVertex[] = "attribute vec2 xy;\nvoid main() { gl_Position = vec4(xy, 0.0, 1.0); }\n";
// Both uniforms feed the output colour, so the linker keeps them and glGetUniformLocation can find
// them.
const char kFragment[] = "precision highp float;\nuniform float level;\nuniform sampler2D image;\n"
                         "void main() { gl_FragColor = texture2D(image, vec2(0.5)) * level; }\n";

// A program over the files of a bundle made for the test.
class TestProgram : public Program, public Program::Binder {
public:
    explicit TestProgram(std::string fragment, bool accept = true) : fragment_(std::move(fragment)), accept_(accept) {}
    bool load(RenderContext& context) override
    {
        return Program::load(context, "test.bundle/p.vsh", "test.bundle/" + fragment_, *this);
    }
    // Returning false makes the load fail even when both shader files are good.
    bool preprocess(std::string&, std::string&) override { return accept_; }
    void bindAttributes() override
    {
        // A linker would hardly pick index 3 for a lone attribute, so finding it later shows that
        // the declaration took effect.
        static const ProgramBridge::AttributeDesc attributes[] = {{"xy", ProgramBridge::Type::Vec2, 3, 0}};
        bridge()->declareAttributes(attributes, 1);
    }
    void getUniforms() override
    {
        // No shader uses absent, so it is declared without having a location in the linked
        // program.
        static const ProgramBridge::UniformDesc uniforms[] = {{"level", ProgramBridge::Type::Float},
                                                              {"absent", ProgramBridge::Type::Float}};
        bridge()->declareFSUniforms(uniforms, 2);
    }

private:
    std::string fragment_;
    bool accept_;
};

class ProgramTest : public GPUTest {
protected:
    void SetUp() override
    {
        // The base goes first because it sets the main bundle path too; run last, it would undo
        // the path set below.
        GPUTest::SetUp();
        const std::filesystem::path root = std::filesystem::path(testing::TempDir()) /
                                           ("program-resources-" + std::to_string(::getpid())); // tests run in parallel
        std::filesystem::create_directories(root / "test.bundle");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a load reads them.
        std::ofstream(root / "test.bundle/p.vsh") << kVertex;
        std::ofstream(root / "test.bundle/good.fsh") << kFragment;
        std::ofstream(root / "test.bundle/broken.fsh") << "void main() { this is not GLSL }";
        ns::Bundle::setMainBundlePath(root.string());
    }
};

TEST_F(ProgramTest, LoadFailuresLeaveTheProgramUnloaded)
{
    struct Case {
        const char* fragment;
        bool accept, loads;
    };
    // In turn: no such file, a compile error, a refused preprocess, and a load that works.
    for (const Case& c : {Case{"missing.fsh", true, false}, Case{"broken.fsh", true, false},
                          Case{"good.fsh", false, false}, Case{"good.fsh", true, true}}) {
        SCOPED_TRACE(c.fragment);
        TestProgram program(c.fragment, c.accept);
        EXPECT_EQ(program.load(*context), c.loads);
        EXPECT_EQ(program.bridge() != nullptr, c.loads);
        EXPECT_EQ(program.renderContext() != nullptr, c.loads);
        EXPECT_EQ(program.use(), c.loads);
        program.destroy();
    }
}

TEST_F(ProgramTest, BridgeSetsDeclaredUniformsAndBindsSamplers)
{
    TestProgram program("good.fsh");
    ASSERT_TRUE(program.load(*context));
    ASSERT_TRUE(program.use());
    auto* bridge = dynamic_cast<GLProgramBridge*>(program.bridge().get());
    ASSERT_TRUE(bridge);
    GLint location = glGetAttribLocation(bridge->program(), "xy");
    EXPECT_EQ(location, 3) << "attributes get their declared index";

    EXPECT_TRUE(bridge->setUniform1f("level", 0.25f));
    EXPECT_TRUE(bridge->setUniform1f("absent", 1.0f)) << "dropped by the linker: ignored";
    EXPECT_TRUE(bridge->setUniform1f("never declared", 1.0f));
    GLfloat level = 0;
    glGetUniformfv(bridge->program(), glGetUniformLocation(bridge->program(), "level"), &level);
    EXPECT_EQ(level, 0.25f);

    // A sampler never declared gets a binding on unit 0; its uniform is set once it is declared.
    std::shared_ptr<Texture> texture = context->createTexture(1, 1, nullptr);
    bridge->declareTexture("image", 2);
    bridge->setTexture("image", texture.get());
    GLint unit = -1;
    glGetUniformiv(bridge->program(), glGetUniformLocation(bridge->program(), "image"), &unit);
    // A sampler uniform starts at 0 after linking, so 2 can only come from the declared unit.
    EXPECT_EQ(unit, 2);
    bridge->setTexture("other", texture.get());
    bridge->setup();
    GLint bound = 0;
    // Texture bindings are kept per unit, so unit 2 must be active before the query.
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture->textureId());
    bridge->cleanup();
    program.destroy();
    EXPECT_FALSE(program.bridge());
    Texture::destroy(texture);
}

} // namespace
} // namespace gpu::test
