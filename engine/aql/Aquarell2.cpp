#include "engine/aql/Aquarell2.h"

#include "engine/aql/IAquarell2.h"
#include "engine/aql/Shader.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <cmath>
#include <initializer_list>
#include <memory>

namespace aql {

float Aquarell2::AQL_SIMULATION_SPATIAL_GRANULARITY = 2.0f;

namespace {

constexpr float kWaterMaxLevel = 4.0f;
// Texture units the programs sample from.
constexpr int kWarmedUnits = 7;

// The programs of the share group they were built in, whose GL names they hold.
struct Programs {
    Shader draw{"DrawShader"};
    Shader stampWater{"StampWaterShader"};
    Shader stampPigment{"StampPigmentShader"};
    Shader collide{"LBM1Shader_collide"};
    Shader prop{"LBM2Shader_prop"};
    Shader velDen{"LBM2Shader_velDen"};
    Shader inkFlow{"InkFlowShader"};
    Shader inkDry{"InkDryShader"};
    Shader paper{"PaperShader"};
    Model quad = Model::QuadModel();
};

// Frees programs without deleting their GL names: those go with their share group (or the process), and once
// the group is gone they may name another's objects.
struct ProgramsDropper {
    void operator()(Programs* p) const
    {
        for (Shader* shader : {&p->draw, &p->stampWater, &p->stampPigment, &p->collide, &p->prop, &p->velDen,
                               &p->inkFlow, &p->inkDry, &p->paper}) {
            shader->forgetNames();
        }
        delete p;
    }
};

// One set for the process, replaced when the watercolour moves to another share group.
std::unique_ptr<Programs, ProgramsDropper>& programsSlot()
{
    static std::unique_ptr<Programs, ProgramsDropper> p(new Programs);
    return p;
}

Programs& programs()
{
    return *programsSlot();
}

const char* const kBrushes[9] = {"brush.png",  "brush1.png", "brush2.png", "brush3.png", "brush4.png",
                                 "brush5.png", "brush6.png", "brush7.png", "brush8.png"};

float evaporationExponent()
{
    return std::log(0.4f) / std::log(0.5f);
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void runPass(Shader& shader, unsigned framebuffer, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    shader.setUniformMatrix4f("u_mvp", kIdentity);
    programs().quad.draw();
}

void runPass(Shader& shader, const Surface& output)
{
    runPass(shader, output.framebuffer, output.width, output.height);
}

// The most targets a pass writes.
constexpr int kMaxTargets = 3;

// A pass that writes several targets at once, through `framebuffer` with them as its colour attachments.
void runPass(Shader& shader, unsigned framebuffer, std::initializer_list<const Surface*> outputs)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum buffers[kMaxTargets] = {};
    int n = 0;
    for (const Surface* output : outputs) {
        buffers[n] = GLenum(GL_COLOR_ATTACHMENT0 + n);
        glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[n], GL_TEXTURE_2D, output->texture, 0);
        ++n;
    }
    for (int i = n; i < kMaxTargets; ++i) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0);
    }
    glDrawBuffers(n, buffers);
    const Surface& first = **outputs.begin();
    runPass(shader, framebuffer, first.width, first.height);
}

// The share group the simulation's GL objects were made in: programs and grid are made again, never deleted,
// when the current context belongs to another one (each test's factory makes a share group of its own).
std::weak_ptr<gles::ShareGroup>& builtIn()
{
    static std::weak_ptr<gles::ShareGroup> group;
    return group;
}

std::shared_ptr<gles::ShareGroup> currentGroup()
{
    const std::shared_ptr<gles::Context> context = gles::Context::currentContext();
    return context ? context->sharegroup() : nullptr;
}

} // namespace

Aquarell2& Aquarell2::singleton()
{
    static Aquarell2* simulation = new Aquarell2;
    return *simulation;
}

void Aquarell2::init()
{
    const std::shared_ptr<gles::ShareGroup> group = currentGroup();
    if (initialized_ && builtIn().lock() == group) {
        return;
    }
    if (initialized_) {
        // The old names mean nothing here; forget the grid without deleting anything.
        flow_ = block_ = paper_ = disorder_ = checker_ = brush_ = shares_ = keepLift_ = paperUnder_ = Surface();
        targetsFramebuffer_ = stillCells_ = pixelFramebuffer_ = stillPixels_ = 0;
        dist1_ = dist2_ = pigment_ = Slab();
        width_ = height_ = 0;
        brushIndex_ = -1;
        programsSlot().reset(new Programs);
    }
    initialized_ = true;
    builtIn() = group;
    Programs& p = programs();
    for (Shader* s : {&p.draw, &p.stampWater, &p.stampPigment}) {
        s->bindAttribLocation(0, "aPosition");
    }
    p.draw.compileAndLinkFromFiles("GPGPU.vsh", "Draw.fsh");
    p.stampWater.compileAndLinkFromFiles("GPGPU.vsh", "Stamp_water.fsh");
    p.stampPigment.compileAndLinkFromFiles("GPGPU.vsh", "Stamp_pigment.fsh");
    p.collide.compileAndLinkFromFiles("GPGPU.vsh", "LBM1-collide.fsh");
    p.prop.compileAndLinkFromFiles("GPGPU.vsh", "LBM2-prop.fsh");
    p.velDen.compileAndLinkFromFiles("GPGPU.vsh", "LBM2-velDen.fsh");
    p.inkFlow.compileAndLinkFromFiles("GPGPU.vsh", "InkFlow.fsh");
    p.inkDry.compileAndLinkFromFiles("GPGPU.vsh", "InkDry.fsh");
    p.paper.compileAndLinkFromFiles("GPGPU.vsh", "Paper.fsh");
    p.quad = Model::QuadModel();
}

void Aquarell2::create(int width, int height, int brush)
{
    init();
    destroy();
    width_ = width;
    height_ = height;
    const float g = AQL_SIMULATION_SPATIAL_GRANULARITY;
    const int wc = int(float(width) / g), hc = int(float(height) / g);
    flow_ = Surface(wc, hc, GL_RGBA, GL_HALF_FLOAT_OES, nullptr);
    block_ = Surface(wc, hc, GL_RGBA, GL_HALF_FLOAT_OES, nullptr);
    dist1_ = Slab(wc, hc, GL_RGBA, GL_HALF_FLOAT_OES, nullptr);
    dist2_ = Slab(wc, hc, GL_RGBA, GL_HALF_FLOAT_OES, nullptr);
    pigment_ = Slab(width, height, GL_RGBA, GL_HALF_FLOAT_OES, nullptr);
    // Whole floats, shares, kept share and lift: the transport reads back to the bit what the drying pass reckoned, as
    // if it had reckoned it itself (rounded shares would move the pigment, and so the water, a little differently).
    shares_ = Surface(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, nullptr);
    keepLift_ = Surface(width, height, GL_RG32F, GL_RG, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &targetsFramebuffer_);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGenRenderbuffers(1, &stillPixels_);
    glBindRenderbuffer(GL_RENDERBUFFER, stillPixels_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glGenRenderbuffers(1, &stillCells_);
    glBindRenderbuffer(GL_RENDERBUFFER, stillCells_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, wc, hc);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGenFramebuffers(1, &pixelFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, pixelFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stillPixels_);
    glBindFramebuffer(GL_FRAMEBUFFER, targetsFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stillCells_);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    paper_ = Surface(std::string("paper2.png"));
    paperUnder_ = Surface(width, height, GL_R32F, GL_RED, GL_FLOAT, nullptr);
    checker_ = Surface(std::string("checker.png"));
    const std::vector<std::uint8_t> disorder =
        Surface::composePixelsFromImages(GL_RGBA, GL_UNSIGNED_BYTE, {"fibers.png", "alum_1024x768.png", "felt.png"},
                                         {{0, 0}, {-1, 0}, {1, 0}, {2, 0}}, wc, hc);
    disorder_ = Surface(wc, hc, GL_RGBA, GL_UNSIGNED_BYTE, disorder.empty() ? nullptr : disorder.data());
    brush_ = Surface(512, 512, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    brushIndex_ = -1;
    if (brush >= 0) {
        setBrush(brush);
    }
    warmPrograms();
}

void Aquarell2::warmPrograms()
{
    // Software GL (Mesa's llvmpipe) builds a program's machine code at its first draw, for the formats and
    // filters bound then: seconds for the step's passes, which the first stroke waited out before it showed.
    // Each program draws here once over the grid and a scratch layer of the layer's size and format, clipped to
    // one pixel; the grid is cleared after, and the caller's GL state goes back.
    GLint program = 0, unit = 0, box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint textures[kWarmedUnits] = {};
    for (int i = 0; i < kWarmedUnits; ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[i]);
    }
    {
        // Puts back blending, the framebuffer and the viewport; scissoring is ours to put back.
        const AutoGPUState saved;
        // The paper under each pixel, for the drying pass, whole.
        Programs& p = programs();
        p.paper.use();
        p.paper.setUniformFloat("u_size", float(width_), float(height_));
        p.paper.bindTexture2D(paper_.texture, 0, "s_hxxx", GL_LINEAR, GL_CLAMP_TO_EDGE);
        runPass(p.paper, paperUnder_);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        Surface layer(width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        stampAt(Eigen::Vector2f(0, 0), 0, size);
        simulate(1.0f / 32, layer, false);
        // The step swapped the pigment's buffers; the grid keeps the order it was made with.
        pigment_.swap();
        layer.bindAsTarget();
        draw(buildRectMVP(0, 0, float(width_), float(height_)), false);
        layer.release();
        if (!scissor) {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    clear();
    glScissor(box[0], box[1], box[2], box[3]);
    for (int i = 0; i < kWarmedUnits; ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, GLuint(textures[i]));
    }
    glActiveTexture(GLenum(unit));
    glUseProgram(GLuint(program));
}

void Aquarell2::destroy()
{
    // Only what the grid made for itself; the layer texture is wrapped by the front, never here.
    for (Surface* s : {&flow_, &block_, &paper_, &disorder_, &checker_, &brush_, &shares_, &keepLift_, &paperUnder_}) {
        s->release();
    }
    if (targetsFramebuffer_) {
        glDeleteFramebuffers(1, &targetsFramebuffer_);
        glDeleteRenderbuffers(1, &stillCells_);
        targetsFramebuffer_ = stillCells_ = 0;
    }
    if (pixelFramebuffer_) {
        glDeleteFramebuffers(1, &pixelFramebuffer_);
        glDeleteRenderbuffers(1, &stillPixels_);
        pixelFramebuffer_ = stillPixels_ = 0;
    }
    for (Slab* s : {&dist1_, &dist2_, &pigment_}) {
        s->release();
    }
    width_ = height_ = 0;
}

void Aquarell2::setBrush(int index)
{
    if (index == brushIndex_ || index < 0 || index > 8) {
        return;
    }
    brushIndex_ = index;
    brush_.loadFromImage(kBrushes[index]);
}

void Aquarell2::clear()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    for (const Surface* s :
         {&flow_, &block_, &dist1_.front, &dist1_.back, &dist2_.front, &dist2_.back, &pigment_.front, &pigment_.back}) {
        if (s->framebuffer) {
            s->clear(0, 0, 0, 0);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

void Aquarell2::simulate(float dt, const Surface& target, bool)
{
    if (!width_ || !height_) {
        return;
    }
    Programs& p = programs();
    const float g = AQL_SIMULATION_SPATIAL_GRANULARITY;
    const float evap = 2 * std::pow(evaporation, evaporationExponent()) * dt;
    auto texel = [](const Surface& s) { return std::array<float, 2>{1.0f / float(s.width), 1.0f / float(s.height)}; };
    auto uniformTexel = [&](Shader& s, const Surface& of) {
        const auto t = texel(of);
        s.setUniformFloat("u_texel2FragCoord", t[0], t[1]);
    };

    GLint depthFunc = GL_LESS;
    GLboolean depthMask = GL_TRUE;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST);
    // Depth is written only where the test is on. Collision and the drying pass mark every cell and pixel; the
    // quads of the passes after them lie at depth 0.5 and pass where the mark is 0, leaving those marked 1, which
    // already hold what the pass would write. Software GL then skips the shader for them.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    // 1. Blocking, seeping and collision.
    p.collide.use();
    p.collide.bindTexture2D(flow_.texture, 0, "s_uvfc", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.collide.bindTexture2D(pigment_.front.texture, 1, "s_pppp", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.collide.bindTexture2D(target.texture, 2, "s_qqqq", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.collide.bindTexture2D(disorder_.texture, 3, "s_disorder", GL_NEAREST, GL_CLAMP_TO_EDGE);
    // What streaming writes over: what it streamed a step ago.
    p.collide.bindTexture2D(dist1_.front.texture, 4, "s_streamed1", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.collide.bindTexture2D(dist2_.front.texture, 5, "s_streamed2", GL_NEAREST, GL_CLAMP_TO_EDGE);
    uniformTexel(p.collide, dist1_.front);
    runPass(p.collide, targetsFramebuffer_, {&block_, &dist1_.back, &dist2_.back});
    dist1_.swap();
    dist2_.swap();
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    // 2. Propagation.
    p.prop.use();
    p.prop.bindTexture2D(block_.texture, 0, "s_block", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.prop.bindTexture2D(dist1_.front.texture, 1, "s_dist1", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.prop.bindTexture2D(dist2_.front.texture, 2, "s_dist2", GL_NEAREST, GL_CLAMP_TO_EDGE);
    uniformTexel(p.prop, dist1_.front);
    p.prop.setUniformFloat("u_Evap_b", 10.5f * dt);
    runPass(p.prop, targetsFramebuffer_, {&dist1_.back, &dist2_.back});
    dist1_.swap();
    dist2_.swap();
    // 3. Velocity, density and evaporation.
    p.velDen.use();
    p.velDen.bindTexture2D(block_.texture, 0, "s_block", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.velDen.bindTexture2D(dist1_.front.texture, 1, "s_dist1", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.velDen.bindTexture2D(dist2_.front.texture, 2, "s_dist2", GL_NEAREST, GL_CLAMP_TO_EDGE);
    uniformTexel(p.velDen, dist2_.front);
    p.velDen.setUniformFloat("u_Evap", evap);
    runPass(p.velDen, targetsFramebuffer_, {&flow_});
    pigment_.swap();
    // 4. Pigment settles into the layer where the paper has dried; the shares of the rest that the water carries.
    p.inkDry.use();
    p.inkDry.bindTexture2D(flow_.texture, 0, "s_uvfc", GL_LINEAR, GL_CLAMP_TO_EDGE);
    p.inkDry.bindTexture2D(paperUnder_.texture, 2, "s_paper", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.inkDry.bindTexture2D(pigment_.front.texture, 5, "s_pppp", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.inkDry.setUniformFloat("u_paperWeight", paperWeight);
    p.inkDry.setUniformFloat("u_rewetting", rewetting);
    p.inkDry.setUniformFloat("u_length_scale", g);
    uniformTexel(p.inkDry, pigment_.front);
    // What the transport writes over: the pigment of a step ago.
    p.inkDry.bindTexture2D(pigment_.back.texture, 3, "s_before", GL_NEAREST, GL_CLAMP_TO_EDGE);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    runPass(p.inkDry, pixelFramebuffer_, {&target, &shares_, &keepLift_});
    // The layer stays attached only for the pass: its owner may delete it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // 5. The rest moves with the water.
    p.inkFlow.use();
    p.inkFlow.bindTexture2D(pigment_.front.texture, 5, "s_pppp", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.inkFlow.bindTexture2D(target.texture, 6, "s_qqqq", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.inkFlow.bindTexture2D(shares_.texture, 0, "s_shares", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.inkFlow.bindTexture2D(keepLift_.texture, 1, "s_keepLift", GL_NEAREST, GL_CLAMP_TO_EDGE);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    runPass(p.inkFlow, pixelFramebuffer_, {&pigment_.back});
    glDepthFunc(GLenum(depthFunc));
    glDepthMask(depthMask);
    if (!depthTest) {
        glDisable(GL_DEPTH_TEST);
    }
}

void Aquarell2::draw(const Eigen::Matrix4f& mvp, bool visualise)
{
    Programs& p = programs();
    Shader& s = p.draw;
    s.use();
    const float gain = 1.0f / std::pow(10.0f, 5 * 0.4f - 2);
    s.setUniformFloat("u_drawCenter", 0, 0, 0, 0);
    s.setUniformFloat("u_drawGain", gain, gain, gain, gain);
    s.setUniformFloat("u_paperWeight", paperWeight);
    s.setUniformMatrix4f("u_mvp", mvp.data());
    s.setUniformInt("u_drawWhat", 0);
    s.setUniformInt("u_visualizeWater", visualise ? 1 : 0);
    s.bindTexture2D(pigment_.back.texture, 6, "s_pppp", GL_NEAREST, GL_CLAMP_TO_EDGE);
    s.bindTexture2D(paper_.texture, 0, "s_texture", GL_NEAREST, GL_CLAMP_TO_EDGE);
    s.bindTexture2D(flow_.texture, 1, "s_uvfc", GL_NEAREST, GL_CLAMP_TO_EDGE);
    s.bindTexture2D(checker_.texture, 4, "s_checker", GL_NEAREST, GL_REPEAT);
    p.quad.draw();
}

void Aquarell2::startStroke(const Eigen::Vector2f& point, float)
{
    penPosition_ = point;
    penSize_ = size;
    noStampYet_ = true;
}

void Aquarell2::moveStroke(const Eigen::Vector2f& point, float, NoiseFunction&)
{
    const float a = penSize_, b = size;
    const float average = (diameter(a) + diameter(b)) / 2;
    const float spacing = std::max(average / 40, 1.0f);
    const Eigen::Vector2f start = penPosition_;
    const float d = (point - start).norm();
    if (d < spacing) {
        return;
    }
    noStampYet_ = false;
    const int n = int(d / spacing);
    const float water = waterLevel / (average / spacing);
    for (int i = 0; i < n; ++i) {
        penPosition_ += (point - start) / float(n);
        penSize_ += (b - a) / float(n);
        stampBrush(penPosition_, Eigen::Vector4f(water, 0, 0, 0), penSize_);
    }
    // The last stamp lands on the point itself, whatever the rounding of the steps.
    penPosition_ = point;
    penSize_ = b;
}

void Aquarell2::endStroke(const Eigen::Vector2f& point, float)
{
    if (noStampYet_) {
        stampBrush(point, Eigen::Vector4f(waterLevel, 0, 0, 0), penSize_);
    }
}

Eigen::Matrix4f Aquarell2::buildRectMVP(float x0, float y0, float x1, float y1) const
{
    // Orthographic projection of the pixel rectangle (0, 0)-(W, H), z scaled by -1.
    Eigen::Matrix4f ortho = Eigen::Matrix4f::Identity();
    ortho(0, 0) = 2.0f / float(width_);
    ortho(1, 1) = 2.0f / float(height_);
    ortho(2, 2) = -1;
    ortho(0, 3) = -1;
    ortho(1, 3) = -1;
    // The quad's [-1, 1] square onto the rectangle.
    Eigen::Matrix4f rect = Eigen::Matrix4f::Identity();
    rect(0, 0) = (x1 - x0) / 2;
    rect(1, 1) = (y1 - y0) / 2;
    rect(0, 3) = (x0 + x1) / 2;
    rect(1, 3) = (y0 + y1) / 2;
    return ortho * rect;
}

void Aquarell2::stampBrush(const Eigen::Vector2f& point, const Eigen::Vector4f& stamp, float s)
{
    const float water = stamp[0];
    if (stampLog) {
        stampLog->push_back({point, water, s});
    }
    stampAt(point, water, s);
}

void Aquarell2::stampAt(const Eigen::Vector2f& point, float water, float s)
{
    if (!width_ || !height_) {
        return;
    }
    const float r = diameter(s) / 2;
    const Eigen::Matrix4f mvp = buildRectMVP(point.x() - r, point.y() - r, point.x() + r, point.y() + r);
    Programs& p = programs();
    p.stampPigment.use();
    p.stampPigment.setUniformMatrix4f("u_mvp", mvp.data());
    p.stampPigment.setUniformFloat("u_dw", water);
    p.stampPigment.setUniformFloat("u_rgba", color[0], color[1], color[2], pigmentLevel);
    p.stampPigment.setUniformFloat("AQL_FLOW_WATER_MAX_LEVEL", kWaterMaxLevel);
    pigment_.back.bindAsTarget();
    p.stampPigment.bindTexture2D(brush_.texture, 0, "s_brush", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.stampPigment.bindTexture2D(flow_.texture, 1, "s_uvfc", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.quad.draw();
    p.stampWater.use();
    p.stampWater.setUniformMatrix4f("u_mvp", mvp.data());
    p.stampWater.setUniformFloat("u_dw", water);
    p.stampWater.setUniformFloat("AQL_FLOW_WATER_MAX_LEVEL", kWaterMaxLevel);
    flow_.bindAsTarget();
    p.stampWater.bindTexture2D(brush_.texture, 0, "s_brush", GL_NEAREST, GL_CLAMP_TO_EDGE);
    p.quad.draw();
}

float Aquarell2::dryingTimeUpperBound(float evaporation)
{
    return 4.0f / (2 * std::pow(evaporation, evaporationExponent()) + 0.0001f);
}

} // namespace aql
